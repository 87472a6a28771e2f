/*
 * Reads and writes 16-bit PCM WAV files in mono or stereo. Both readers rely on ReadLayout, which
 * walks the chunks, checks the format and finds the samples; ReadWavInfo stops there, while
 * ReadWav goes on to turn them into floats. WriteWav puts out a fixed 44-byte header and then the
 * samples. Numbers are built and split byte by byte in little-endian order, so the machine's own
 * byte order does not matter. A failure gives an empty result or false, with a message in `error`
 * that starts with the path; success leaves `error` as it was.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// Each byte is widened before its shift, because a top byte of 128 or more would not fit a signed
// int at bit 24. The bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

struct Layout {
    WavInfo info;
    std::streamoff dataOffset = 0;
};

// Returns at the first data chunk, so chunks after it are not looked at, and a format chunk has to
// come before it.
std::optional<Layout> ReadLayout(std::ifstream& in, const std::filesystem::path& path, std::string& error) {
    const std::string name = path.string();
    if (!in) {
        error = name + ": file not found";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    // Kept to limit the data chunk to what the file really holds.
    const std::streamoff fileSize = in.tellg();
    in.seekg(0);
    std::array<unsigned char, 12> riff{};
    // Bytes 4 to 7, the size given in the RIFF header, are not checked.
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        error = name + ": not a WAV file";
        return std::nullopt;
    }
    Layout layout;
    bool haveFormat = false;
    int blockAlign = 0;
    for (;;) {
        std::array<unsigned char, 8> head{};
        // Running out of chunks ends up here too, since the read of the next header fails at the
        // end of the file.
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
            error = name + ": no data chunk";
            return std::nullopt;
        }
        const std::uint32_t size = U32(head.data() + 4);
        const std::streamoff body = in.tellg();
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 40> fmt{};
            // A plain 16-byte chunk leaves the rest of `fmt` zero, and a longer one is read only
            // up to 40 bytes. The seek at the end of the loop counts from `body`, so it does not
            // matter how much was read.
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt.data()), std::min<std::uint32_t>(size, 40))) {
                error = name + ": damaged format chunk";
                return std::nullopt;
            }
            std::uint16_t format = U16(fmt.data());
            // The extensible form names its real format in the first two bytes of a GUID.
            if (format == FORMAT_EXTENSIBLE && size >= 40) format = U16(fmt.data() + 24);
            const int channels = U16(fmt.data() + 2);
            const auto rate = U32(fmt.data() + 4);
            blockAlign = U16(fmt.data() + 12);
            const int bits = U16(fmt.data() + 14);
            if (format != FORMAT_PCM || bits != 16) {
                error = name + ": only 16-bit PCM is read (format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits)";
                return std::nullopt;
            }
            // The alignment test also guarantees a divisor of 2 or 4 for the frame count below,
            // and samples packed without gaps.
            if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000 || blockAlign != channels * 2) {
                error = name + ": unsupported layout (" + std::to_string(channels) + " channels, " +
                        std::to_string(rate) + " Hz)";
                return std::nullopt;
            }
            layout.info.channels = channels;
            layout.info.rate = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            // Until a format chunk has been read blockAlign is 0, and the division below would
            // fail.
            if (!haveFormat) {
                error = name + ": data before the format chunk";
                return std::nullopt;
            }
            // The stated size can exceed a file that was cut short. With 1000 bytes stated but 402
            // present, a stereo clip gets 402 / 4 = 100 frames and the odd 2 bytes are dropped.
            const std::streamoff available = std::min<std::streamoff>(size, fileSize - body);
            layout.info.frames = static_cast<std::size_t>(available / blockAlign);
            layout.dataOffset = body;
            return layout;
        }
        // Chunks are padded to an even size.
        in.seekg(body + static_cast<std::streamoff>(size) + (size & 1));
    }
}

void PutU32(std::ofstream& out, std::uint32_t v) {
    const std::array<char, 4> b{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                                static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
    out.write(b.data(), b.size());
}
void PutU16(std::ofstream& out, std::uint16_t v) {
    const std::array<char, 2> b{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
    out.write(b.data(), b.size());
}

}  // namespace

// Reads only chunk headers and the format, so it stays cheap however long the clip is.
std::optional<WavInfo> ReadWavInfo(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    auto layout = ReadLayout(in, path, error);
    if (!layout) return std::nullopt;
    return layout->info;
}

std::optional<ClipPcm> ReadWav(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    auto layout = ReadLayout(in, path, error);
    if (!layout) return std::nullopt;
    // Counts single samples, not frames: 100 stereo frames are 200 samples and 400 bytes.
    const std::size_t count = layout->info.frames * static_cast<std::size_t>(layout->info.channels);
    std::vector<unsigned char> bytes(count * 2);
    in.seekg(layout->dataOffset);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = path.string() + ": cannot read the samples";
        return std::nullopt;
    }
    ClipPcm pcm;
    pcm.rate = layout->info.rate;
    pcm.channels = layout->info.channels;
    pcm.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The cast to a signed type restores the sign: the bytes FF FF are 65535 unsigned, but -1
        // as a sample. Dividing by 32768 gives a range from -1 to just under 1.
        pcm.samples[i] = static_cast<float>(static_cast<std::int16_t>(U16(&bytes[2 * i]))) / 32768.0f;
    }
    return pcm;
}

bool WriteWav(const std::filesystem::path& path, const ClipPcm& pcm, std::string& error) {
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0) {
        error = path.string() + ": only mono or stereo clips are written";
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = path.string() + ": cannot write";
        return false;
    }
    const auto channels = static_cast<std::uint16_t>(pcm.channels);
    const auto dataBytes = static_cast<std::uint32_t>(pcm.Frames() * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36. One second of stereo at 44100 Hz has 176400 data bytes, so 176436
    // is written.
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, FORMAT_PCM);
    PutU16(out, channels);
    PutU32(out, static_cast<std::uint32_t>(pcm.rate));
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo at 44100 Hz. ReadLayout
    // rejects a file whose bytes per frame do not match its channels.
    PutU32(out, static_cast<std::uint32_t>(pcm.rate) * channels * 2);
    PutU16(out, static_cast<std::uint16_t>(channels * 2));
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
    // A sample of 1.0 scales to 32768, one more than 16 bits can hold, so it is clamped to 32767.
    // Two bytes per sample keep the chunk even, so it needs no padding byte.
    for (std::size_t i = 0; i < pcm.Frames() * channels; ++i) {
        // The same scale as reading, so that a clip reads back within half a step.
        const long v = std::clamp(std::lround(pcm.samples[i] * 32768.0f), -32768L, 32767L);
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    if (!out) {
        error = path.string() + ": write failed";
        return false;
    }
    return true;
}

}  // namespace engine
