/*
 * Checks image loading, image sizing and blits against a drawing context. A small in-memory PNG
 * encoder builds test pictures, which are registered as numbered files on a TextTestProgram and
 * loaded with gfx_loadimg; the tests then compare slot contents, return values and generation
 * counts. The blit tests fill a 2 x 2 image with a pattern of distinct pixels and check each
 * framebuffer pixel against the sampling the mode bits ask for. Further tests check recording,
 * rotation and overlapping copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/frame_cache.h"
#include "gfx/images.h"
#include "gfx/raster.h"
#include "text_test_program.h"

namespace {

using namespace jsfx;
using raster::make_pixel;
using raster::Pixel;
using test::call;
using test::TextTestProgram;

// --- a minimal PNG writer: 8-bit RGBA or RGB, one IDAT of stored deflate blocks ----------

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    // This is the bitwise, reflected form of the CRC-32 that PNG uses. The mask (0u - (crc & 1u))
    // is all ones when the low bit is set and zero otherwise, so the polynomial is applied only on
    // a set bit. The crc argument lets a sum be continued across buffers.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the value big-endian, most significant byte first, which is the byte order of PNG
// lengths, sizes and checksums.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts only the data, while the CRC covers the four type bytes and the data but
// not the length. That is why the type and data are joined in body before checksumming.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32(body.data(), body.size()));
}

// rgba: width x height pixels, top row first, as (r, g, b, a) bytes.
std::vector<uint8_t> encode_png(int width, int height, const std::vector<uint8_t>& rgba,
                                bool with_alpha = true) {
    // Each scanline starts with filter byte 0. With with_alpha false only three bytes per pixel
    // are copied, but rgba is still read with a stride of 4.
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < (with_alpha ? 4 : 3); ++c)
                raw.push_back(rgba[static_cast<size_t>((y * width + x) * 4 + c)]);
    }
    // A zlib stream: a two-byte header, then stored (uncompressed) deflate blocks, then an
    // Adler-32 checksum.
    std::vector<uint8_t> z = {0x78, 0x01};
    // Stored blocks hold at most 65535 bytes. Each one gets a final-block flag byte, LEN
    // little-endian and NLEN as its complement. The at == 0 test still emits one empty final block
    // for empty data, and the break then ends the loop. For the 3 x 2 RGBA test picture, raw is 2
    // x (1 + 12) = 26 bytes, so one final block with LEN 26.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n)), z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n)), z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + n));
        if (raw.empty()) break;
    }
    // Adler-32 over the uncompressed scanlines, stored big-endian after the blocks.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw)
        a = (a + v) % 65521, b = (b + a) % 65521;
    put32(z, (b << 16) | a);

    // The PNG signature, then IHDR with bit depth 8 and colour type 6 (RGBA) or 2 (RGB), and
    // compression, filter and interlace all 0.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, static_cast<uint8_t>(with_alpha ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// A 3 x 2 picture, every pixel different, with straight alpha from 0 to 255.
const std::vector<uint8_t> kRgba = {
    255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,   //
    10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 255, //
};

// kRgba has rows of 3 pixels of 4 bytes, so the pixel (x, y) starts at (y * 3 + x) * 4. An RGB
// decode has no alpha to compare, so it is expected opaque.
Pixel expected_pixel(int x, int y, bool with_alpha = true) {
    const uint8_t* px = &kRgba[static_cast<size_t>((y * 3 + x) * 4)];
    return make_pixel(px[0], px[1], px[2], with_alpha ? px[3] : 255);
}

// Files 1 to 5 are a valid RGBA PNG, non-PNG bytes, the first half of the valid PNG, an entry with
// no bytes, and an RGB PNG. frame(8, 8) gives the program a context before any load.
class LoadImage : public ::testing::Test {
  protected:
    void SetUp() override {
        png = encode_png(3, 2, kRgba);
        rgb = encode_png(3, 2, kRgba, false);
        // The valid PNG is 94 bytes: 8 signature, 25 IHDR, 49 IDAT and 12 IEND. Keeping the first
        // 47 bytes cuts it inside IDAT.
        truncated.assign(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
        p.set_files({
            {1, "pics/knob.png", png.data(), static_cast<int32_t>(png.size())},
            {2, "pics/text.png", not_png, 16},
            {3, "pics/cut.png", truncated.data(), static_cast<int32_t>(truncated.size())},
            {4, "pics/none.png", nullptr, 0},
            {5, "rgb.png", rgb.data(), static_cast<int32_t>(rgb.size())},
        });
        p.frame(8, 8);
    }
    // gfx_loadimg takes its arguments by pointer, so copies of the values are passed.
    double load(double image, double file) { return gfx_loadimg(p, &image, &file); }
    // Size is asserted first so that a wrong size stops the test before any pixel is read out of
    // range.
    void expect_picture(const raster::Bitmap& bmp, bool with_alpha = true) {
        ASSERT_EQ(bmp.width(), 3);
        ASSERT_EQ(bmp.height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(bmp.at(x, y), expected_pixel(x, y, with_alpha)) << x << "," << y;
    }

    // The 16 bytes include the string terminator, which matches the size of 16 given for file 2.
    const unsigned char not_png[16] = "GIF89a not PNG";
    std::vector<uint8_t> png, rgb, truncated;
    // The tests use these strings as numbers 10000 and 10001. The first, loaded as slot 4, yields
    // file 1's picture by its file name; the second matches no file.
    TextTestProgram p{{std::string_view("elsewhere/knob.png"), "knob.png.bak"}};
};

// Slot 3.7 is truncated to 3, and the return value is the slot used.
TEST_F(LoadImage, DecodesEmbeddedPngByNumberOrName) {
    EXPECT_EQ(load(3.7, 1), 3);
    ASSERT_TRUE(p.ctx.images[3]);
    expect_picture(*p.ctx.images[3]);
    EXPECT_EQ(p.ctx.generation(p.ctx.images[3].get()), 1u);

    // By the file name of a string; into an existing, bottom-up image of another size.
    p.ctx.images[4] = std::make_unique<raster::Bitmap>(5, 5, true);
    EXPECT_EQ(load(4, 10000), 4);
    expect_picture(*p.ctx.images[4]);
    EXPECT_TRUE(p.ctx.images[4]->bottom_up());
    EXPECT_EQ(p.ctx.images[4]->row(0)[0], expected_pixel(0, 0));

    // An RGB file decodes with every pixel opaque.
    EXPECT_EQ(load(5, 5), 5);
    expect_picture(*p.ctx.images[5], false);
}

// Each bad source or slot returns -1 and must leave every slot empty, including the negative slot
// -1 and slot 1024 past the end. A program without a context also fails.
TEST_F(LoadImage, Failures) {
    const struct {
        double image, file;
    } cases[] = {
        {0, 2},     // not PNG
        {0, 3},     // cut short
        {0, 4},     // no bytes
        {0, 9},     // no such number
        {0, 10001}, // no such name
        {0, 5000},  // names no string
        {1024, 1},  // no such slot
        {-1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.image, c.file), -1) << c.image << " " << c.file;
    for (const auto& slot : p.ctx.images)
        EXPECT_FALSE(slot);
    p.gfx_context = nullptr;
    EXPECT_EQ(load(0, 1), -1);
}

// Loading under a recording makes it live and marks it invalidated.
TEST_F(LoadImage, TurnsARecordingLive) {
    p.ctx.recorder = std::make_unique<FrameRecording>();
    EXPECT_EQ(load(0, 1), 0);
    EXPECT_TRUE(p.ctx.recorder->live);
    EXPECT_TRUE(p.ctx.recorder->invalidated); // a loaded image is never trusted as cached
}

TEST(ImageSize, SetAndGet) {
    TextTestProgram p;
    p.frame(4, 4);
    struct Step {
        double image, w, h;
        double result;
        int width, height;
    };
    const Step steps[] = {
        {0, 100, 50, 1, 100, 50},      {0, 100.9, 50.2, 0, 100, 50},
        {0, 0, 10, 1, 0, 0},           {0, 0, 0, 0, 0, 0},
        {0, 10000, 10, 1, 8192, 10},   {0, 5, -3, 1, 0, 0},
        {0, std::nan(""), 5, 0, 0, 0}, {2.9, 0, 0, 1, 0, 0},
        {1024, 5, 5, 0, -1, -1},       {-1, 5, 5, 0, -1, -1},
    };
    for (const Step& s : steps) {
        double image = s.image, w = s.w, h = s.h;
        EXPECT_EQ(gfx_setimgdim(p, &image, &w, &h), s.result) << s.image << " " << s.w;
        double gw = -7, gh = -7;
        // gfx_getimgdim returns its first argument's pointer.
        EXPECT_EQ(gfx_getimgdim(p, &image, &gw, &gh), &image);
        EXPECT_EQ(gw, std::max(s.width, 0)) << s.image << " " << s.w;
        EXPECT_EQ(gh, std::max(s.height, 0)) << s.image << " " << s.w;
    }
    EXPECT_TRUE(p.ctx.images[0]); // 0 x 0 keeps the slot
    EXPECT_TRUE(p.ctx.images[2]);
    EXPECT_FALSE(p.ctx.images[1]);
    // Every call on an existing slot counts as a change, even to the same size.
    EXPECT_EQ(p.ctx.generation(p.ctx.images[0].get()), 6u);

    double image = 1, gw = -7, gh = -7;
    gfx_getimgdim(p, &image, &gw, &gh); // an empty slot
    EXPECT_EQ(gw, 0);
    EXPECT_EQ(gh, 0);
    // Without a context, setting returns 0 and reading writes 0 to both sizes.
    p.gfx_context = nullptr;
    image = 0, gw = gh = -7;
    double w = 5, h = 5;
    EXPECT_EQ(gfx_setimgdim(p, &image, &w, &h), 0);
    gfx_getimgdim(p, &image, &gw, &gh);
    EXPECT_EQ(gw, 0);
    EXPECT_EQ(gh, 0);
}

// --- blits ------------------------------------------------------------------------------

// An opaque picture where every pixel differs.
void fill_pattern(raster::Bitmap& bmp, int alpha = 255) {
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            bmp.at(x, y) = make_pixel(10 + 20 * x, 10 + 20 * y, 99, alpha);
}

// A 24 x 24 frame with a patterned 2 x 2 image in slot 0. The pen sits at fractional (3.7, 4.2) to
// check that blits start at the truncated pixel (3, 4).
class Blit : public ::testing::Test {
  protected:
    void SetUp() override {
        p.frame(24, 24);
        double image = 0, w = 2, h = 2;
        gfx_setimgdim(p, &image, &w, &h);
        src = p.ctx.images[0].get();
        fill_pattern(*src);
        p.gfx_x = 3.7;
        p.gfx_y = 4.2;
    }
    const raster::Bitmap& fb() { return p.ctx.framebuffer; }
    TextTestProgram p;
    raster::Bitmap* src = nullptr;
};

// Scale 2 with nearest sampling gives a 4 x 4 copy where each source pixel covers 2 x 2. For
// example, framebuffer (5, 6) reads src (1, 1), and everything outside stays 0.
TEST_F(Blit, DefaultsDrawTheWholeImageScaledAtThePen) {
    p.gfx_mode = 4; // nearest sampling
    EXPECT_EQ(call(gfx_blit, p, {0, 2, 0}), 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 4 && y < 8;
            ASSERT_EQ(fb().at(x, y), inside ? src->at((x - 3) / 2, (y - 4) / 2) : 0u)
                << x << "," << y;
        }
}

// Each blit scales the 2 x 2 image to 8 x 8 at the origin, over a background refilled with a known
// opaque colour. Pixel (3, 5) lies between source pixel centres, so bilinear sampling must give a
// value unlike any single source pixel.
TEST_F(Blit, ModeBitsChooseFilterAndSourceAlpha) {
    src->at(0, 0) = make_pixel(200, 100, 50, 0); // transparent
    p.gfx_clear = -1;
    auto blit_at = [&](double mode) {
        p.ctx.framebuffer.clear(make_pixel(1, 2, 3, 255));
        p.gfx_mode = mode;
        call(gfx_blit, p, {0, 1, 0, 0, 0, 2, 2, 0, 0, 8, 8});
    };
    blit_at(4); // nearest, source alpha: the transparent pixel leaves the background
    EXPECT_EQ(fb().at(0, 0), make_pixel(1, 2, 3, 255));
    EXPECT_EQ(fb().at(7, 7), src->at(1, 1));
    blit_at(4 | 2); // nearest, no alpha: copied as it is
    EXPECT_EQ(fb().at(0, 0), src->at(0, 0));
    blit_at(2); // bilinear: a blend of neighbours between the pixel centres
    const Pixel mid = fb().at(3, 5);
    EXPECT_NE(mid, src->at(0, 0));
    EXPECT_NE(mid, src->at(0, 1));
    EXPECT_NE(mid, src->at(1, 1));
}

// The full form maps source rectangle (1, 2, 2, 2) onto (10, 11, 6, 2): x is stretched by 3 and y
// kept. For example, x = 13 reads source column 1 + 3 / 3 = 2. The return value is the first
// argument as passed, even when nothing is drawn, except with too few arguments, a missing target
// or no context, which return 0.
TEST_F(Blit, AllArgumentsAndReturnValues) {
    double image = 1, w = 4, h = 4;
    gfx_setimgdim(p, &image, &w, &h);
    raster::Bitmap& big = *p.ctx.images[1];
    fill_pattern(big);
    p.gfx_mode = 4;
    EXPECT_EQ(call(gfx_blit, p, {1.5, 1, 0, 1, 2, 2, 2, 10, 11, 6, 2}), 1.5);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 10 && x < 16 && y >= 11 && y < 13;
            ASSERT_EQ(fb().at(x, y), inside ? big.at(1 + (x - 10) / 3, 2 + (y - 11)) : 0u)
                << x << "," << y;
        }

    EXPECT_EQ(call(gfx_blit, p, {7, 1}), 0);          // too few arguments
    EXPECT_EQ(call(gfx_blit, p, {7, 1, 0}), 7);       // no such image
    EXPECT_EQ(call(gfx_blit, p, {-2.5, 1, 0}), -2.5); // no source
    p.gfx_dest = 9;                                   // no target
    EXPECT_EQ(call(gfx_blit, p, {0, 1, 0}), 0);
    p.gfx_context = nullptr;
    EXPECT_EQ(call(gfx_blit, p, {1, 1, 0}), 0);
}

// A recording that is not live takes blits (drawn later, if at all) but never a resize.
TEST_F(Blit, RecordingTakesBlitsNotResizes) {
    // The blit is only recorded and leaves the framebuffer untouched, whereas the resize takes
    // effect at once and is recorded with its truncated arguments, marking slot 0 as touched.
    p.ctx.recorder = std::make_unique<FrameRecording>();
    const FrameRecording& rec = *p.ctx.recorder;
    EXPECT_EQ(call(gfx_blit, p, {0, 2, 0}), 0);
    EXPECT_FALSE(p.ctx.framebuffer_touched);
    double image = 0, w = 5, h = 6;
    EXPECT_EQ(gfx_setimgdim(p, &image, &w, &h), 1);
    EXPECT_EQ(p.ctx.images[0]->width(), 5);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].kind, kCallBlit);
    EXPECT_EQ(rec.calls[1].kind, kCallSetImgDim);
    EXPECT_EQ(rec.calls[1].args, (std::vector<double>{0, 5, 6}));
    EXPECT_TRUE(rec.images_touched.count(0));
}

TEST_F(Blit, RotationOnlyAboveOneNanoradian) {
    // About a far-away centre even a tiny turn moves the picture: by 1e10 x angle pixels.
    auto blit_turned = [&](double angle) {
        // Each angle is drawn on a fresh program, so the three results don't share a framebuffer.
        // The last two blit arguments place the rotation centre 1e10 pixels away, so 1e-10 radians
        // would move the copy by 1 pixel and 2e-9 by 20, which is why turned.left is at least 4 +
        // 20 - 4.
        TextTestProgram q;
        q.frame(64, 24);
        double image = 0, w = 2, h = 2;
        gfx_setimgdim(q, &image, &w, &h);
        fill_pattern(*q.ctx.images[0]);
        q.gfx_mode = 4;
        call(gfx_blit, q, {0, 1, angle, 0, 0, 2, 2, 4, 4, 8, 8, 0, 1e10});
        return test::ink_of(q.ctx.framebuffer);
    };
    const test::Ink straight = blit_turned(0), tiny = blit_turned(1e-10),
                    turned = blit_turned(2e-9);
    EXPECT_EQ(straight.left, 4);
    EXPECT_EQ(straight.top, 4);
    EXPECT_EQ(straight.pixels, 64);
    EXPECT_EQ(tiny.left, 4); // turned, it would sit a pixel further right
    EXPECT_EQ(tiny.pixels, 64);
    EXPECT_EQ(turned.pixels, 64);
    EXPECT_GE(turned.left, 20);
}

// Copies within one bitmap read the source as it was before the copy, whatever the
// storage order; the framebuffer as a source never uses its (zero) alpha.
TEST_F(Blit, OverlappingCopyReadsTheOldPicture) {
    // The test runs once on the framebuffer and once on a bottom-up 24 x 4 image, each as both
    // source and target. The first 1 x 1 blit makes the target's one-time clear happen before the
    // pattern is laid down, so the clear cannot wipe it. The framebuffer pattern has alpha 0 to
    // show that its alpha is not used.
    for (const bool image_target : {false, true}) {
        raster::Bitmap* bmp = &p.ctx.framebuffer;
        double source = -1;
        if (image_target) {
            p.ctx.images[2] = std::make_unique<raster::Bitmap>(24, 4, true);
            bmp = p.ctx.images[2].get();
            source = 2;
        }
        p.gfx_dest = source;
        p.gfx_mode = 4;
        call(gfx_blit, p, {source, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1}); // touch (clears once)
        fill_pattern(*bmp, image_target ? 255 : 0);
        for (const double shift : {3.0, -3.0}) {
            std::vector<Pixel> old;
            for (int y = 0; y < bmp->height(); ++y)
                old.insert(old.end(), bmp->row(y), bmp->row(y) + bmp->width());
            auto old_at = [&](int x, int y) { return old[static_cast<size_t>(y * 24 + x)]; };
            // Row 1, columns 5 to 16, is copied 3 pixels right and then left, so source and target
            // overlap. With shift 3, x = 8 must hold the old (5, 1), while x = 20 (from 17) stays
            // unchanged.
            call(gfx_blit, p, {source, 1, 0, 5, 1, 12, 1, 5 + shift, 1, 12, 1});
            for (int y = 0; y < bmp->height(); ++y)
                for (int x = 0; x < 24; ++x) {
                    const int from = x - static_cast<int>(shift);
                    const bool inside = y == 1 && from >= 5 && from < 17;
                    ASSERT_EQ(bmp->at(x, y), inside ? old_at(from, 1) : old_at(x, y))
                        << image_target << " " << shift << " " << x << "," << y;
                }
        }
    }
}

} // namespace
