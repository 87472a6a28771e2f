// A display's frame times become whole steps of 1/60 s: none are lost or made up over a run,
// whatever the display's rate or jitter.

#include <gtest/gtest.h>

#include "engine/core/FixedStep.h"

TEST(FixedStep, FrameTimesAddUpToTheStepsTheyMake) {
    struct Case {
        const char* display;
        double frameSeconds;
        double jitter;  // added and taken away on alternate frames
        int frames;
        int steps;
    };
    const Case cases[] = {
        {"60 Hz", 1.0 / 60, 0, 600, 600},    {"60 Hz with jitter", 1.0 / 60, 0.002, 600, 600},
        {"120 Hz", 1.0 / 120, 0, 600, 300},  {"30 Hz", 1.0 / 30, 0, 300, 600},
        {"144 Hz", 1.0 / 144, 0, 1440, 600},
    };
    for (const Case& c : cases) {
        engine::FixedStep steps;
        int total = 0;
        for (int i = 0; i < c.frames; ++i) total += steps.Take(c.frameSeconds + (i % 2 ? -c.jitter : c.jitter));
        EXPECT_NEAR(total, c.steps, 1) << c.display;
    }
}
