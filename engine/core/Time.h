#pragma once
// Frame time as the game reads it: scaled time for play, real time for what must run on while
// the game is paused. The engine advances it once per frame.

#include <cstdint>

namespace engine {

class Time {
public:
    // Starts a new frame that lasted `realSeconds`.
    void Advance(double realSeconds);

    float DeltaTime() const { return static_cast<float>(m_delta); }
    float UnscaledDeltaTime() const { return static_cast<float>(m_unscaledDelta); }
    double DeltaSeconds() const { return m_delta; }
    double UnscaledDeltaSeconds() const { return m_unscaledDelta; }
    double TimeSinceStart() const { return m_time; }
    double RealTimeSinceStart() const { return m_realTime; }
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    std::int64_t FrameCount() const { return m_frame; }
    // Sets the times since start where another run's stood, so that the same steps from there
    // add up to the same times (a replay's level, played back on a fresh engine).
    void SetSinceStart(double time, double realTime) {
        m_time = time;
        m_realTime = realTime;
    }

private:
    double m_delta = 0;
    double m_unscaledDelta = 0;
    double m_time = 0;
    double m_realTime = 0;
    float m_timeScale = 1;
    std::int64_t m_frame = 0;
};

}  // namespace engine
