#pragma once
// Turns the display's frame times into whole steps of 1/60 s, so that the window and the page
// run the game as the headless runner does and a play recorded there plays back the same. A
// display frame runs none, one or a few steps; what is left over waits for the next.
//
//   FixedStep steps;
//   for (int n = steps.Take(backend.FrameSeconds()); n > 0; --n) host.Step(FixedStep::SECONDS);

namespace engine {

class FixedStep {
public:
    static constexpr double SECONDS = 1.0 / 60.0;

    // The steps that `frameSeconds` more of real time make up.
    int Take(double frameSeconds) {
        m_owed += frameSeconds;
        int steps = 0;
        // A hair under a step counts as one: a 60 Hz display's frame times jitter around it.
        while (m_owed >= SECONDS * 0.999) {
            m_owed -= SECONDS;
            ++steps;
        }
        if (m_owed < 0) m_owed = 0;
        return steps;
    }

private:
    double m_owed = 0;
};

}  // namespace engine
