#pragma once
// 16-bit PCM WAV files, mono or stereo: read for the clip bank, written by our tools and tests.
// Chunks other than "fmt " and "data" are skipped; a data chunk cut short by the end of the
// file keeps its whole frames.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/ClipPcm.h"

namespace engine {

struct WavInfo {
    int rate = 0;
    int channels = 0;
    std::size_t frames = 0;
    double Seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0; }
};

// The header only, so that a clip's length is known without reading its samples.
std::optional<WavInfo> ReadWavInfo(const std::filesystem::path& path, std::string& error);
std::optional<ClipPcm> ReadWav(const std::filesystem::path& path, std::string& error);
// Samples outside -1..1 are clamped.
bool WriteWav(const std::filesystem::path& path, const ClipPcm& pcm, std::string& error);

}  // namespace engine
