/*
 * Drives a particle emitter through loaded scenes and judges it from outside: by its particle
 * count, its playing and alive states, and the draw items it yields. Load puts a test's JSON
 * fields into a small scene with a camera, builds an engine and returns the emitter; Frames then
 * steps that engine, and Drawn collects what would reach the screen. A frame is a sixtieth of a
 * second, which turns lifetimes and rates into exact frame counts. Positions are checked in pixels
 * around the screen centre at 270, 480.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/core/CoreFixture.h"
#include "engine/data/AssetLibrary.h"
#include "engine/fx/ParticleEmitter.h"

using namespace engine;

class ParticleEmitterTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        assets.Write("sprites/fx.json", R"({"dot": {"shape": "circle", "size": [0.5, 0.5]}})");
    }
    // A scene with a camera (96 pixels a unit, world origin at the screen centre) and one
    // emitter object "E" that has `fields`.
    ParticleEmitter& Load(const std::string& fields, const std::string& placement = "") {
        // Both strings are pasted in behind a finished JSON value, so each must be empty or begin
        // with a comma. The orthographicSize of 5 shows 10 units over a screen height of 960
        // pixels, which gives the 96 pixels a unit.
        assets.Write("scenes/First.json", R"({"objects":[
            {"name":"Cam","components":[{"type":"Camera","orthographicSize":5}]},
            {"name":"E")" + placement + R"(,"components":[{"type":"ParticleEmitter")" + fields + "}]}]}");
        // Each call sets up an engine for the rewritten scene, so work with the newly returned
        // reference and drop the one from an earlier call.
        MakeEngine();
        EXPECT_TRUE(engine->LoadSceneNow("First"));
        return *engine->Find("E")->GetComponent<ParticleEmitter>();
    }
    std::vector<DrawItem> Drawn() {
        DrawList list;
        engine->BuildDrawList(list);
        return list.items;
    }
};

TEST_F(ParticleEmitterTest, ParticlesDieOnTheStepTheirLifetimeEnds) {
    const struct {
        const char* lifetime;
        // At 60 steps a second a lifetime of 0.5 takes 30 steps, and 0.01 takes 0.6, rounded up to
        // 1. Even a lifetime of 0 lasts one step, so the burst is there before it goes.
        int steps;
    } cases[] = {{"0.5", 30}, {"0.25", 15}, {"1", 60}, {"0.01", 1}, {"0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifetime);
        auto& e = Load(std::string(R"(,"burstCount":4,"duration":0,"lifetime":)") + c.lifetime);
        EXPECT_EQ(e.ParticleCount(), 4) << "the burst leaves when the emitter comes on";
        Frames(c.steps - 1);
        EXPECT_EQ(e.ParticleCount(), 4);
        EXPECT_TRUE(e.IsAlive());
        Frames(1);
        EXPECT_EQ(e.ParticleCount(), 0);
        EXPECT_FALSE(e.IsAlive());
    }
}

TEST_F(ParticleEmitterTest, RateEmitsForTheDurationAndALoopStartsEachCycleWithItsBurst) {
    // The sums keep burst and rate apart: 30 a second for 60 frames is 30 particles, and a loop
    // adds a burst of 2 as each cycle begins. After 150 looping frames that is two full cycles of
    // 32, then 2 + 15, or 81 in all. The long lifetime and the cap of 500 keep deaths and a full
    // pool out of the count.
    const struct {
        bool loop;
        int frames;
        int count;
        bool playing;
    } cases[] = {
        {false, 30, 2 + 15, true},
        {false, 60, 2 + 30, false},
        {false, 120, 2 + 30, false},
        {true, 60, 2 + 30 + 2, true},
        {true, 150, 2 + 30 + 2 + 30 + 2 + 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loop << " " << c.frames);
        auto& e = Load(std::string(R"(,"burstCount":2,"rate":30,"duration":1,"lifetime":10,"maxParticles":500,)") +
                       R"("loop":)" + (c.loop ? "true" : "false"));
        Frames(c.frames);
        EXPECT_EQ(e.ParticleCount(), c.count);
        EXPECT_EQ(e.IsPlaying(), c.playing);
        EXPECT_TRUE(e.IsAlive());
    }
}

TEST_F(ParticleEmitterTest, PlayStartsOverWithOnlyAFreshBurst) {
    auto& e = Load(R"(,"burstCount":3,"rate":60,"duration":0.5,"lifetime":0.75)");
    // By frame 40 the emission has ended, after 30 frames, while the burst, with 45 frames to
    // live, is still there. That leaves 3 + 30 particles for Play to clear.
    Frames(40);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_GT(e.ParticleCount(), 3);
    e.Play();
    EXPECT_TRUE(e.IsPlaying());
    EXPECT_EQ(e.ParticleCount(), 3) << "live particles go";
    Frames(30);
    EXPECT_EQ(e.ParticleCount(), 3 + 30) << "a whole new cycle";
    Frames(15);
    // 30 + 15 frames make up the burst's 45 steps; the particles of the rate left later and live
    // on.
    EXPECT_EQ(e.ParticleCount(), 30) << "the new burst lives a whole lifetime from the restart";
}

TEST_F(ParticleEmitterTest, StopEndsTheEmissionAndLiveParticlesFlyToTheirEnd) {
    auto& e = Load(R"(,"burstCount":0,"rate":60,"duration":5,"lifetime":0.5)");
    Frames(10);
    ASSERT_EQ(e.ParticleCount(), 10);
    e.Stop();
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(e.IsAlive());
    // That makes 30 frames since the start, yet even the oldest particle is still short of its 30
    // steps, because it left during the first frame and not before it. Ten frames later the
    // youngest is gone too.
    Frames(20);
    EXPECT_EQ(e.ParticleCount(), 10) << "none new, none cut short";
    Frames(10);
    EXPECT_EQ(e.ParticleCount(), 0);
    EXPECT_FALSE(e.IsAlive());
    e.Stop();  // stopping a stopped emitter is harmless
    Frames(1);
    EXPECT_FALSE(e.IsAlive());
}

TEST_F(ParticleEmitterTest, FullPoolSkipsNewParticles) {
    auto& e = Load(R"(,"burstCount":100,"rate":600,"maxParticles":8,"lifetime":10)");
    EXPECT_EQ(e.ParticleCount(), 8);
    // At 600 a second each frame would add 10 particles, and with a lifetime of 10 seconds none
    // leaves to make room.
    Frames(30);
    EXPECT_EQ(e.ParticleCount(), 8);
    auto& none = Load(R"(,"burstCount":5,"maxParticles":0)");
    EXPECT_EQ(none.ParticleCount(), 0);
}

TEST_F(ParticleEmitterTest, SameSeedDrawsTheSameParticlesAndTheGameKeepsItsOwnDraws) {
    const std::string fields = R"(,"burstCount":20,"rate":40,"speed":[1,4],"lifetime":[0.5,1.5],
        "startSize":[0.1,0.4],"spin":[-90,90],"startRotation":[0,360],"radius":0.5,"gravity":3,"drag":0.5)";
    auto run = [&](const std::string& extra) {
        Load(fields + extra);
        Frames(25);
        const auto items = Drawn();
        // Draws once from the engine's own source after the frames, over a range so wide that two
        // equal results are hardly chance.
        return std::make_pair(items, engine->GetRandom().Range(0, 1 << 30));
    };
    const auto [first, nextDraw] = run("");
    const auto [again, nextAgain] = run("");
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].rect, again[i].rect);
        EXPECT_EQ(first[i].rotation, again[i].rotation);
    }
    EXPECT_EQ(nextDraw, nextAgain);
    // Ten times the particles: the engine's source has still given the emitter one draw.
    const auto [more, nextWithMore] = run(R"(,"maxParticles":1000,"burstCount":200)");
    // burstCount stands twice in that JSON, and the test counts on the later one, 200, taking
    // effect. Without proof that more particles were drawn, an equal next draw would say nothing.
    EXPECT_GT(more.size(), first.size());
    EXPECT_EQ(nextWithMore, nextDraw);
}

TEST_F(ParticleEmitterTest, ParticleFadesAndResizesOverItsLifeAndDrawsWithItsMaterial) {
    Load(R"(,"material":"dot","burstCount":1,"speed":0,"lifetime":1,"startSize":1,"endSize":0.5,
        "startColor":[1,0,0,1],"endColor":[0,0,1,0],"sortingOrder":3)",
         R"(,"position":[1,2])");
    auto items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Sprite);
    EXPECT_EQ(items[0].sprite, engine->Assets().FindSprite("dot"));
    EXPECT_FLOAT_EQ(items[0].rect.w, 48) << "the material's half unit at 96 pixels a unit";
    EXPECT_FLOAT_EQ(items[0].rect.x + items[0].rect.w / 2, 270 + 96);
    EXPECT_FLOAT_EQ(items[0].rect.y + items[0].rect.h / 2, 480 - 192);
    // 30 of 60 steps is half the life, so colour and alpha stand at 0.5 and the size factor at
    // 0.75, midway from 1 to 0.5: 36 pixels.
    Frames(30);
    items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].color.r, 0.5f, 1e-4);
    EXPECT_NEAR(items[0].color.b, 0.5f, 1e-4);
    EXPECT_NEAR(items[0].color.a, 0.5f, 1e-4);
    EXPECT_NEAR(items[0].rect.w, 48 * 0.75f, 1e-2);
}

TEST_F(ParticleEmitterTest, WithoutAMaterialParticlesArePlainSquaresOfTheirSize) {
    Load(R"(,"burstCount":1,"speed":0,"startSize":0.25,"endSize":0.25)");
    const auto items = Drawn();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Rect);
    EXPECT_FLOAT_EQ(items[0].rect.w, 24);
    EXPECT_FLOAT_EQ(items[0].rect.h, 24);
}

TEST_F(ParticleEmitterTest, ParticlesFlyAlongTheConeTurnedWithTheObject) {
    // Screen y grows downwards: flying up the world means a smaller screen y.
    const struct {
        float angle;
        float objectRotation;
        float dx, dy;  // screen direction
    } cases[] = {{0, 0, 1, 0}, {90, 0, 0, -1}, {0, 90, 0, -1}, {180, 0, -1, 0}, {90, 180, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << " " << c.objectRotation);
        Load(R"(,"burstCount":1,"speed":2,"spread":0,"lifetime":5,"alignToVelocity":true,"angle":)" +
                 std::to_string(c.angle),
             R"(,"rotation":)" + std::to_string(c.objectRotation));
        Frames(30);  // half a second at 2 units a second: one unit, 96 pixels
        const auto items = Drawn();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(items[0].rect.x + items[0].rect.w / 2 - 270, 96 * c.dx, 0.05);
        EXPECT_NEAR(items[0].rect.y + items[0].rect.h / 2 - 480, 96 * c.dy, 0.05);
        // Angles a full turn apart point the same way. remainder brings the difference into -180
        // to 180, so a drawn -90 against 90 + 180 = 270 gives -360, which becomes 0.
        const float turned = std::remainder(items[0].rotation - (c.angle + c.objectRotation), 360.0f);
        EXPECT_NEAR(turned, 0, 1e-3) << "a streak points where it flies";
    }
}

TEST_F(ParticleEmitterTest, GravityPullsDownAndDragSlowsDown) {
    const struct {
        const char* fields;
        // The bounds leave room for the error of moving in steps: the exact fall is 2 · 1 / 2 = 1,
        // and the exact flight under drag is about 2 · 0.632 = 1.26.
        float below, above;  // world distance flown in one second lies between these
        bool falls;
    } cases[] = {
        {R"(,"speed":0,"gravity":2)", 0.95f, 1.05f, true},                    // about g t² / 2
        {R"(,"speed":2,"spread":0,"angle":0,"drag":1)", 1.1f, 1.35f, false},  // about 2 (1 - 1/e)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        Load(std::string(R"(,"burstCount":1,"lifetime":5)") + c.fields);
        Frames(60);
        const auto items = Drawn();
        ASSERT_EQ(items.size(), 1u);
        const float dx = (items[0].rect.x + items[0].rect.w / 2 - 270) / 96;
        const float dy = (480 - (items[0].rect.y + items[0].rect.h / 2)) / 96;
        const float flown = std::hypot(dx, dy);
        EXPECT_GT(flown, c.below);
        EXPECT_LT(flown, c.above);
        if (c.falls) {
            // flown is a length without a sign, so this check is what tells falling from rising or
            // drifting sideways; dy counts upwards as positive.
            EXPECT_LT(dy, -0.95f);
        }
    }
}

TEST_F(ParticleEmitterTest, SwitchedOffItClearsAndWithPlayOnAwakeItStartsAgainWhenBackOn) {
    auto& e = Load(R"(,"burstCount":5,"lifetime":10)");
    Frames(3);
    e.GetGameObject().SetActive(false);
    EXPECT_FALSE(e.IsAlive());
    EXPECT_TRUE(Drawn().empty());
    e.GetGameObject().SetActive(true);
    EXPECT_TRUE(e.IsPlaying());
    // Exactly 5 means the new burst alone, with nothing left from before the switch.
    EXPECT_EQ(e.ParticleCount(), 5);

    auto& waiting = Load(R"(,"playOnAwake":false,"burstCount":5)");
    Frames(10);
    EXPECT_FALSE(waiting.IsAlive());
    std::string error;
    // Play and Stop are reached by their registered names here, without an argument, and must act
    // as the direct calls do.
    ASSERT_TRUE(engine->Registry().Invoke(waiting, "Play", nullptr, error)) << error;
    EXPECT_EQ(waiting.ParticleCount(), 5);
    ASSERT_TRUE(engine->Registry().Invoke(waiting, "Stop", nullptr, error)) << error;
    EXPECT_FALSE(waiting.IsPlaying());
}

TEST_F(ParticleEmitterTest, ZeroTimeScaleFreezesTheEffect) {
    auto& e = Load(R"(,"burstCount":2,"rate":60,"lifetime":0.5)");
    engine->GetTime().SetTimeScale(0);
    Frames(60);
    // At normal speed 60 frames would emit many more particles and also outlast the half-second
    // lifetime of the burst. A count of 2 says that neither emission nor ageing went on.
    EXPECT_EQ(e.ParticleCount(), 2);
    EXPECT_TRUE(e.IsPlaying());
}

TEST_F(ParticleEmitterTest, OverlayEmitterDrawsWithTheUi) {
    auto& e = Load(R"(,"overlay":true)");
    EXPECT_EQ(e.DrawLayer(), Drawable::Layer::Ui);
    std::vector<const Drawable*> world, ui;
    engine->CollectDrawables(world, ui);
    EXPECT_EQ(std::count(ui.begin(), ui.end(), &e), 1);
    EXPECT_EQ(std::count(world.begin(), world.end(), &e), 0);
}

TEST_F(ParticleEmitterTest, RangesReadAsOneNumberOrAPairAndBadValuesNameTheField) {
    auto& e = Load(R"(,"lifetime":0.3,"speed":[1,3])");
    EXPECT_EQ(e.lifetime, (FloatRange{0.3f, 0.3f}));
    EXPECT_EQ(e.speed, (FloatRange{1, 3}));
    // The bad shapes are a word, a list one short of a pair, a list one too long, and a pair whose
    // second item is no number. Each must refuse the scene and name the field in the log.
    for (const char* bad : {R"("fast")", "[1]", "[1,2,3]", R"([1,"x"])"}) {
        SCOPED_TRACE(bad);
        assets.Write("scenes/First.json", std::string(R"({"objects":[{"name":"E",
            "components":[{"type":"ParticleEmitter","speed":)") + bad + "}]}]}");
        MakeEngine();
        EXPECT_FALSE(engine->LoadSceneNow("First"));
        EXPECT_TRUE(engine->GetLog().Contains("speed"));
    }
}
