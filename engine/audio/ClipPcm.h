#pragma once
// The samples of one clip: interleaved floats in -1..1 at the clip's own rate. The mixer
// resamples them to the device's rate.

#include <cstddef>
#include <vector>

namespace engine {

struct ClipPcm {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0; }
};

}  // namespace engine
