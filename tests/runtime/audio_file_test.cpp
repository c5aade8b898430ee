#include "runtime/audio_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "runtime/serialization.h"
#include "runtime/strings.h"
#include "support/test_program.h"

namespace {

using jsfx::Program;

// ---- a small WAV writer --------------------------------------------------------------

std::string le(uint64_t v, int bytes) {
    std::string s;
    for (int k = 0; k < bytes; ++k)
        s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s;
}

struct Chunk {
    std::string id;
    std::string body;
};

// RIFF/WAVE with every chunk padded to an even size.
std::string riff(const std::vector<Chunk>& chunks) {
    std::string body = "WAVE";
    for (const Chunk& c : chunks) {
        body += c.id + le(c.body.size(), 4) + c.body;
        if (c.body.size() % 2) body.push_back('\0');
    }
    return "RIFF" + le(body.size(), 4) + body;
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

std::string fmt(uint16_t tag, uint32_t channels, uint32_t rate, uint32_t bits, int align = -1) {
    uint32_t block = align >= 0 ? static_cast<uint32_t>(align) : channels * bits / 8;
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(uint64_t{rate} * block, 4) +
           le(block, 2) + le(bits, 2);
}

// WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the real format tag.
std::string fmt_extensible(uint16_t sub_format, uint32_t channels, uint32_t rate, uint32_t bits) {
    const std::string guid_tail = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    return fmt(kExtensible, channels, rate, bits) + le(22, 2) + le(bits, 2) + le(3, 4) +
           le(sub_format, 2) + std::string(guid_tail.data(), 14);
}

// One sample in the file's encoding; PCM values are scaled by 2^(bits-1).
std::string encode(double x, uint16_t tag, int bits) {
    if (tag == kFloat && bits == 32) return le(std::bit_cast<uint32_t>(static_cast<float>(x)), 4);
    if (tag == kFloat) return le(std::bit_cast<uint64_t>(x), 8);
    double scaled = std::ldexp(x, bits - 1);
    double top = std::ldexp(1.0, bits - 1) - 1;
    int64_t v = std::llround(scaled > top ? top : scaled);
    return le(static_cast<uint64_t>(v), bits / 8);
}

std::string wav(uint16_t tag, uint32_t channels, uint32_t rate, int bits,
                const std::vector<double>& samples, std::vector<Chunk> before_data = {}) {
    std::string data;
    for (double x : samples)
        data += encode(x, tag, bits);
    std::vector<Chunk> chunks = {{"fmt ", fmt(tag, channels, rate, static_cast<uint32_t>(bits))}};
    for (Chunk& c : before_data)
        chunks.push_back(std::move(c));
    chunks.push_back({"data", data});
    return riff(chunks);
}

// ---- decoding ------------------------------------------------------------------------

TEST(WavDecode, FormatsDecodeExactly) {
    // Every value is exact in all five encodings, down to one 16-bit step.
    const std::vector<double> samples = {0, 0.5, -0.5, -1, 0.25, -0.125, 0x1p-15, -0x1p-15};
    struct Case {
        uint16_t tag;
        int bits;
    };
    for (Case c :
         {Case{kPcm, 16}, Case{kPcm, 24}, Case{kPcm, 32}, Case{kFloat, 32}, Case{kFloat, 64}}) {
        auto file = jsfx::decode_wav(wav(c.tag, 2, 44100, c.bits, samples));
        ASSERT_TRUE(file) << c.tag << "/" << c.bits;
        EXPECT_EQ(file->channels, 2);
        EXPECT_EQ(file->sample_rate, 44100);
        EXPECT_EQ(file->samples, samples) << c.tag << "/" << c.bits;
        EXPECT_EQ(file->read_pos, 0u);
    }
}

TEST(WavDecode, ValuesAreRoundedToSingle) {
    struct Case {
        uint16_t tag;
        int bits;
        std::string raw;
        double expected;
    };
    const Case cases[] = {
        {kPcm, 32, le(0x7FFFFFFF, 4), 1.0}, // 1 - 2^-31 needs 31 bits
        {kPcm, 32, le(0x80000000u, 4), -1.0},
        {kPcm, 24, le(0x7FFFFF, 3), 8388607.0 / 8388608.0},
        {kPcm, 24, le(0x800000, 3), -1.0}, // sign extension
        {kPcm, 16, le(0x8000, 2), -1.0},
        {kFloat, 64, le(std::bit_cast<uint64_t>(0.1), 8), static_cast<double>(0.1f)},
        {kFloat, 64, le(std::bit_cast<uint64_t>(1e300), 8), INFINITY},
    };
    for (const Case& c : cases) {
        auto file = jsfx::decode_wav(
            riff({{"fmt ", fmt(c.tag, 1, 8000, static_cast<uint32_t>(c.bits))}, {"data", c.raw}}));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->samples.size(), 1u);
        EXPECT_EQ(file->samples[0], c.expected) << c.tag << "/" << c.bits;
    }
}

TEST(WavDecode, ChunkLayouts) {
    const std::vector<double> samples = {0.5, -0.25, 0.125, -1};
    // An odd-sized chunk before the data, padded to even size.
    auto file = jsfx::decode_wav(wav(kPcm, 2, 48000, 16, samples, {{"LIST", "abc"}}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samples, samples);

    // An odd-sized last chunk whose pad byte is missing at the end of the file.
    file = jsfx::decode_wav(wav(kPcm, 2, 48000, 16, samples) + "junk" + le(3, 4) + "xyz");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samples, samples);

    // Extensible header with an IEEE-float sub-format.
    std::string data;
    for (double x : samples)
        data += encode(x, kFloat, 32);
    file = jsfx::decode_wav(riff({{"fmt ", fmt_extensible(kFloat, 2, 96000, 32)}, {"data", data}}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sample_rate, 96000);
    EXPECT_EQ(file->samples, samples);

    // Block align wider than the samples: the padding bytes are skipped.
    std::string padded = encode(0.5, kPcm, 16) + "??" + encode(-0.5, kPcm, 16) + "??";
    file = jsfx::decode_wav(riff({{"fmt ", fmt(kPcm, 1, 8000, 16, 4)}, {"data", padded + "?"}}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samples, (std::vector<double>{0.5, -0.5})); // the odd trailing byte is no frame

    // The last fmt and data chunks win.
    file = jsfx::decode_wav(riff({{"fmt ", fmt(kPcm, 1, 8000, 8)},
                                  {"data", "zz"},
                                  {"fmt ", fmt(kPcm, 1, 8000, 16)},
                                  {"data", encode(0.25, kPcm, 16)}}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samples, (std::vector<double>{0.25}));
}

TEST(WavDecode, RejectsMalformedAndUnsupported) {
    const std::string data(16, '\0');
    const std::string good_fmt = fmt(kPcm, 2, 44100, 16);
    std::string lying_data = riff({{"fmt ", good_fmt}, {"data", data}});
    lying_data[40] = 17; // data chunk size one past the file
    std::string huge_data = riff({{"fmt ", good_fmt}, {"data", data}});
    huge_data.replace(40, 4, le(0xFFFFFFFFu, 4));
    std::string huge_list = riff({{"fmt ", good_fmt}, {"LIST", "ab"}, {"data", data}});
    huge_list.replace(40, 4, le(0xFFFFFFFFu, 4));
    std::string not_wave = riff({{"fmt ", good_fmt}, {"data", data}});
    not_wave.replace(8, 4, "AVI ");

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"8-bit PCM", riff({{"fmt ", fmt(kPcm, 1, 8000, 8)}, {"data", data}})},
        {"24-bit float", riff({{"fmt ", fmt(kFloat, 1, 8000, 24)}, {"data", data}})},
        {"16-bit float", riff({{"fmt ", fmt(kFloat, 1, 8000, 16)}, {"data", data}})},
        {"unknown tag", riff({{"fmt ", fmt(2, 1, 8000, 16)}, {"data", data}})},
        {"no channels", riff({{"fmt ", fmt(kPcm, 0, 8000, 16, 2)}, {"data", data}})},
        {"65 channels", riff({{"fmt ", fmt(kPcm, 65, 8000, 16)}, {"data", data}})},
        {"65535 channels", riff({{"fmt ", fmt(kPcm, 65535, 8000, 16)}, {"data", data}})},
        {"block align below sample size",
         riff({{"fmt ", fmt(kPcm, 2, 8000, 16, 2)}, {"data", data}})},
        {"block align 0", riff({{"fmt ", fmt(kPcm, 1, 8000, 16, 0)}, {"data", data}})},
        {"rate 0", riff({{"fmt ", fmt(kPcm, 1, 0, 16)}, {"data", data}})},
        {"rate beyond 2^31", riff({{"fmt ", fmt(kPcm, 1, 0x80000000u, 16)}, {"data", data}})},
        {"short fmt", riff({{"fmt ", good_fmt.substr(0, 14)}, {"data", data}})},
        {"extensible without its extension",
         riff({{"fmt ", fmt(kExtensible, 1, 8000, 16)}, {"data", data}})},
        {"no data", riff({{"fmt ", good_fmt}, {"LIST", data}})},
        {"no fmt", riff({{"LIST", data}, {"data", data}})},
        {"data past the end", lying_data},
        {"data of 4 GiB", huge_data},
        {"chunk of 4 GiB before data", huge_list},
        {"not WAVE", not_wave},
        {"empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(jsfx::decode_wav(c.bytes)) << c.what;
}

TEST(WavDecode, EveryTruncationFails) {
    // Short enough to cut at every byte; the odd chunk puts a pad byte mid-file.
    const std::string full = wav(kPcm, 2, 44100, 24, {0.5, -0.5, 0.25, -0.25}, {{"LIST", "abc"}});
    ASSERT_TRUE(jsfx::decode_wav(full));
    for (size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(jsfx::decode_wav(full.substr(0, n))) << n;
}

// ---- resampling ----------------------------------------------------------------------

TEST(Resample, SineKeepsFrequencyAndAmplitude) {
    // Going down, a tone above the new Nyquist frequency must be filtered out, not
    // folded back into the band.
    struct Case {
        int32_t from, to;
        double tone_above, tolerance;
    };
    const double freq = 1000, amp = 0.5, pi = std::numbers::pi;
    for (Case c : {Case{44100, 48000, 0, 5e-4}, Case{48000, 22050, 0, 5e-4},
                   Case{48000, 22050, 15000, 2e-3}}) {
        jsfx::AudioFile file;
        file.channels = 1;
        file.sample_rate = c.from;
        for (int i = 0; i < c.from / 2; ++i) {
            double t = static_cast<double>(i) / c.from;
            file.samples.push_back(static_cast<float>(amp * std::sin(2 * pi * freq * t) +
                                                      0.3 * std::sin(2 * pi * c.tone_above * t)));
        }
        file.read_pos = 3;
        ASSERT_TRUE(jsfx::resample(file, c.to));
        EXPECT_EQ(file.sample_rate, c.to);
        EXPECT_EQ(file.read_pos, 0u);
        ASSERT_EQ(file.samples.size(), static_cast<size_t>(c.to / 2));
        double worst = 0;
        for (size_t i = 100; i + 100 < file.samples.size(); ++i) {
            double t = static_cast<double>(i) / c.to;
            worst = std::max(worst, std::fabs(file.samples[i] - amp * std::sin(2 * pi * freq * t)));
        }
        EXPECT_LT(worst, c.tolerance) << c.from << " -> " << c.to << " with " << c.tone_above;
    }
}

TEST(Resample, RefusesWhatItCannotDo) {
    jsfx::AudioFile file;
    file.channels = 2;
    file.sample_rate = 1;
    file.samples.assign(200, 0.25);
    const std::vector<double> before = file.samples;
    for (int32_t rate : {0, -5, 1, 2147483647}) { // 2^31 - 1 would pass the value ceiling
        EXPECT_FALSE(jsfx::resample(file, rate)) << rate;
        EXPECT_EQ(file.sample_rate, 1);
        EXPECT_EQ(file.samples, before);
    }
    jsfx::AudioFile empty;
    empty.channels = 1;
    empty.sample_rate = 8000;
    EXPECT_FALSE(jsfx::resample(empty, 16000));
}

// ---- built-ins -----------------------------------------------------------------------

class AudioBuiltins : public ::testing::Test {
  protected:

    void TearDown() override {
        for (const auto& path : paths_)
            std::filesystem::remove(path);
    }

    // Writes bytes to a fresh temporary file and returns its path.
    std::string write_temp(const std::string& bytes) {
        std::string name = std::string("jsfx_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(paths_.size()) + ".wav";
        std::string path = (std::filesystem::temp_directory_path() / name).string();
        std::FILE* f = jsfx::platform::open_file(path, "wb");
        EXPECT_NE(f, nullptr);
        if (!f) return path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        paths_.push_back(path);
        return path;
    }

    // file_open on a path given through string slot 0.
    double open_path(const std::string& path) {
        *jsfx::write_string(p, 0) = path;
        double handle = 0;
        return jsfx::file_open(p, &handle);
    }
    double open_bytes(const std::string& bytes) { return open_path(write_temp(bytes)); }

    jsfx::test::TestProgram p{64};
    std::vector<std::string> paths_;
};

TEST_F(AudioBuiltins, OpenCloseAndHandleReuse) {
    const std::string file = wav(kPcm, 1, 8000, 16, {0.5});
    EXPECT_EQ(open_bytes(file), 1.0);
    EXPECT_EQ(open_bytes(file), 2.0);
    double h = 1;
    EXPECT_EQ(jsfx::file_close(p, &h), 0.0);
    EXPECT_EQ(jsfx::file_close(p, &h), -1.0);
    EXPECT_EQ(open_bytes(file), 1.0); // the freed handle comes back first
    EXPECT_EQ(open_bytes(file), 3.0);

    for (double bad : {0.0, -1.0, 4.0, 0.99998, 1e10, -1e10, static_cast<double>(NAN)}) {
        double v = bad;
        EXPECT_EQ(jsfx::file_close(p, &v), -1.0) << bad;
    }
    h = 1.999995; // + 1e-5 truncates to 2
    EXPECT_EQ(jsfx::file_close(p, &h), 0.0);
}

TEST_F(AudioBuiltins, OpenFailures) {
    EXPECT_EQ(open_path(""), -1.0);
    EXPECT_EQ(
        open_path((std::filesystem::temp_directory_path() / "jsfx_no_such_file.wav").string()),
        -1.0);
    EXPECT_EQ(open_bytes("RIFF....WAVE but nothing else of use in here at all"), -1.0);
    EXPECT_EQ(open_bytes(wav(kPcm, 1, 8000, 8, {0.5})), -1.0);
    double no_string = 5000;
    EXPECT_EQ(jsfx::file_open(p, &no_string), -1.0);
    EXPECT_TRUE(p.open_files.empty());
}

TEST_F(AudioBuiltins, RiffReportsAndResamples) {
    std::vector<double> samples(2 * 44100, 0.25);
    const double h = open_bytes(wav(kPcm, 2, 44100, 16, samples));
    ASSERT_EQ(h, 1.0);

    double handle = h, nch = 0, srate = 0;
    EXPECT_EQ(jsfx::file_riff(p, &handle, &nch, &srate), 2.0);
    EXPECT_EQ(nch, 2.0);
    EXPECT_EQ(srate, 44100.0);

    nch = 0x72717372; // 'rqsr'
    srate = 48000;
    EXPECT_EQ(jsfx::file_riff(p, &handle, &nch, &srate), 2.0);
    EXPECT_EQ(nch, 2.0);
    EXPECT_EQ(srate, 48000.0);
    EXPECT_EQ(jsfx::audio_file_avail(p, 1), 2.0 * 48000);
    EXPECT_EQ(jsfx::file_avail(p, &handle), 2.0 * 48000);

    double bad = 9;
    nch = 3;
    srate = 4;
    EXPECT_EQ(jsfx::file_riff(p, &bad, &nch, &srate), 0.0);
    EXPECT_EQ(nch, 0.0);
    EXPECT_EQ(srate, 0.0);
}

TEST_F(AudioBuiltins, ReadingThroughSerializationBuiltins) {
    const double h = open_bytes(wav(kFloat, 2, 8000, 32, {0.5, -0.5, 0.25, -0.25, 1, -1}));
    ASSERT_EQ(h, 1.0);
    double handle = h, v = 0, offset = 61, count = 10;
    EXPECT_EQ(jsfx::file_avail(p, &handle), 6.0);
    EXPECT_EQ(jsfx::file_var(p, &handle, &v), 1.0);
    EXPECT_EQ(v, 0.5);
    EXPECT_EQ(jsfx::file_avail(p, &handle), 5.0);

    double negative = -2; // -1 + 1e-4 truncates to 0, a valid offset
    EXPECT_EQ(jsfx::file_mem(p, &handle, &negative, &count), 0.0);
    EXPECT_EQ(jsfx::file_avail(p, &handle), 5.0);

    // 5 values left; 3 fit in memory from 61, the last 2 land in the sink cell.
    EXPECT_EQ(jsfx::file_mem(p, &handle, &offset, &count), 5.0);
    EXPECT_EQ(p.mem[61], -0.5);
    EXPECT_EQ(p.mem[62], 0.25);
    EXPECT_EQ(p.mem[63], -0.25);
    EXPECT_EQ(p.sink, -1.0);
    EXPECT_EQ(jsfx::file_avail(p, &handle), 0.0);
    v = 7;
    EXPECT_EQ(jsfx::file_var(p, &handle, &v), 0.0);
    EXPECT_EQ(v, 7.0);
    EXPECT_EQ(jsfx::file_mem(p, &handle, &offset, &count), 0.0);

    double unopened = 2;
    EXPECT_EQ(jsfx::file_avail(p, &unopened), 0.0);
    EXPECT_EQ(jsfx::file_var(p, &unopened, &v), 0.0);
    EXPECT_EQ(jsfx::file_mem(p, &unopened, &offset, &count), 0.0);
}

} // namespace
