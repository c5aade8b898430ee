#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/wav_file.h"
#include "runtime/audio_file.h"
#include "runtime/temp_folder.h"

namespace {

using jsfx::host::Audio;
using jsfx::host::WavEncoding;

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(unsigned v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

TEST(WavFile, Pcm16FileIsByteExact) {
    Audio audio;
    audio.sample_rate = 8000;
    audio.channels = {{0.5, -1.0, 2.0}, {-0.25, 1.0, std::nan("")}};
    const std::string expected = "RIFF" + le32(36 + 12) + "WAVE" + "fmt " + le32(16) + le16(1) +
                                 le16(2) + le32(8000) + le32(8000 * 4) + le16(4) + le16(16) +
                                 "data" + le32(12) +
                                 // 0.5, -0.25 | -1, full scale clipped | over range, NaN
                                 le16(0x4000) + le16(0xE000) + le16(0x8000) + le16(0x7FFF) +
                                 le16(0x7FFF) + le16(0);
    EXPECT_EQ(jsfx::host::encode_wav(audio, WavEncoding::Pcm16), expected);
}

TEST(WavFile, Float32FileCarriesExtensionSizeAndFactChunk) {
    Audio audio;
    audio.sample_rate = 44100;
    audio.channels = {{0.0, 1.0}};
    const std::string expected = "RIFF" + le32(50 + 8) + "WAVE" + "fmt " + le32(18) + le16(3) +
                                 le16(1) + le32(44100) + le32(44100 * 4) + le16(4) + le16(32) +
                                 le16(0) + "fact" + le32(4) + le32(2) + "data" + le32(8) +
                                 le32(0) + le32(0x3F800000);
    EXPECT_EQ(jsfx::host::encode_wav(audio, WavEncoding::Float32), expected);
}

TEST(WavFile, DecoderReadsBackWhatWasEncoded) {
    Audio audio;
    audio.sample_rate = 48000;
    audio.channels = {{0.0, 0.123456789, -0.999, 1.0 / 3.0}, {1.0, -1.0, 0.5, -0.0001}};
    for (WavEncoding encoding : {WavEncoding::Float32, WavEncoding::Pcm16}) {
        SCOPED_TRACE(encoding == WavEncoding::Float32 ? "float32" : "pcm16");
        const auto file = jsfx::decode_wav(jsfx::host::encode_wav(audio, encoding));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->channels, 2);
        EXPECT_EQ(file->sample_rate, 48000);
        ASSERT_EQ(file->samples.size(), 8u);
        for (size_t t = 0; t < 4; ++t) {
            for (size_t c = 0; c < 2; ++c) {
                const double x = audio.channels[c][t];
                const double expected =
                    encoding == WavEncoding::Float32
                        ? static_cast<float>(x)
                        : std::min(std::round(x * 32768.0), 32767.0) / 32768.0;
                EXPECT_EQ(file->samples[t * 2 + c], expected) << "frame " << t << " channel " << c;
            }
        }
    }
}

TEST(WavFile, AudioWithoutAUsableShapeIsRefused) {
    struct Case {
        const char* what;
        Audio audio;
    };
    const Case cases[] = {
        {"no channels", {48000, {}}},
        {"channels of different lengths", {48000, {{0.0, 0.0}, {0.0}}}},
        {"rate 0", {0, {{0.0}}}},
    };
    jsfx::test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(jsfx::host::encode_wav(c.audio, WavEncoding::Float32), "");
        std::string error;
        EXPECT_FALSE(jsfx::host::write_wav(folder.str("x.wav"), c.audio, WavEncoding::Float32, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(WavFile, FilesAreWrittenAndReadBack) {
    jsfx::test::TempFolder folder;
    Audio audio;
    audio.sample_rate = 96000;
    audio.channels = {{0.25, -0.5, 0.75}};
    const std::string path = folder.str("mono.wav");
    ASSERT_TRUE(jsfx::host::write_wav(path, audio, WavEncoding::Float32));
    const auto read = jsfx::host::read_wav(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->sample_rate, 96000);
    EXPECT_EQ(read->channels, audio.channels);

    std::string error;
    EXPECT_FALSE(jsfx::host::read_wav(folder.str("missing.wav"), &error).has_value());
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(jsfx::host::write_wav(folder.str("no/such/folder.wav"), audio,
                                       WavEncoding::Pcm16, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
