#pragma once
// The sound output of the desktop backend. It opens the default device, or SDL's silent dummy
// driver when there is none (a server, a CI box), so that the game never fails for want of
// sound. The device plays silence until the software mixer is plugged into Fill().

#include <cstdint>
#include <string>

namespace engine {

class Log;

class SdlAudioDevice {
public:
    // Needs SDL initialised; writes one log line saying what it opened.
    explicit SdlAudioDevice(Log& log);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const { return m_device != 0; }
    // True when no real device could be opened and sound goes nowhere.
    bool IsDummy() const { return m_dummy; }
    int Frequency() const { return m_frequency; }
    int Channels() const { return m_channels; }

private:
    bool TryOpen(std::string& error);
    // Runs on SDL's audio thread: whatever it reads must be locked with SDL_LockAudioDevice.
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    void Fill(std::uint8_t* stream, int bytes);

    std::uint32_t m_device = 0;
    bool m_subsystem = false;
    bool m_dummy = false;
    int m_frequency = 0;
    int m_channels = 0;
};

}  // namespace engine
