// The cost of one frame step with 1,000 objects and 200 running routines; and what objects
// that take no part cost a frame: 100 active ones alone, then beside 900 that are switched off
// (under switched-off parents, as closed windows are) or kept by the template pool.

#include <benchmark/benchmark.h>

#include "bench/GoalReporter.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/TemplatePool.h"
#include "tests/support/TempAssets.h"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0;
    void Update() override { angle += GetEngine().GetTime().DeltaTime(); }
};

engine::Routine Pulse(engine::GameObject* o) {
    for (int i = 0;; ++i) {
        o->GetTransform().SetLocalScale({1 + 0.01f * static_cast<float>(i % 10), 1, 1});
        if (i % 3 == 0) {
            co_await engine::WaitForSeconds{0.05};
        } else {
            co_await engine::NextFrame{};
        }
    }
}

void BM_FrameStep(benchmark::State& state) {
    engine::Engine e({.assetsDir = ORBITA_ASSETS_DIR, .seed = 1, .echoLog = false});
    const auto objects = static_cast<int>(state.range(0));
    const auto routines = static_cast<int>(state.range(1));
    std::vector<engine::GameObject*> all;
    for (int i = 0; i < objects; ++i) {
        auto* o = e.CreateObject("object " + std::to_string(i));
        o->AddComponent<Spinner>();
        all.push_back(o);
    }
    for (int i = 0; i < routines; ++i) {
        auto* o = all[static_cast<std::size_t>(i)];
        o->GetComponent<Spinner>()->StartRoutine(Pulse(o));
    }
    e.Step(1.0 / 60);
    for (auto _ : state) e.Step(1.0 / 60);
    state.counters["objects"] = objects;
    state.counters["routines"] = routines;
}

// 100 active objects with a Spinner and 10 routines; with `idle` set, 900 more beside them: 300
// switched off themselves, 300 below 30 switched-off parents, 300 kept copies of a template.
void BM_ActiveAmongIdle(benchmark::State& state) {
    const bool idle = state.range(0) != 0;
    testing_support::TempDir assets;
    assets.Write("build.json", R"({"scenes":["Empty"]})");
    assets.Write("scenes/Empty.json", R"({"objects":[]})");
    assets.Write("templates/Piece.json", R"({"name":"Piece","components":[{"type":"SpriteRenderer"}],
        "children":[{"name":"Glow","components":[{"type":"ParticleEmitter"}]}]})");
    engine::Engine e({.assetsDir = assets.Path(), .seed = 1, .echoLog = false});
    std::vector<engine::GameObject*> active;
    for (int i = 0; i < 100; ++i) {
        auto* o = e.CreateObject("active " + std::to_string(i));
        o->AddComponent<Spinner>();
        active.push_back(o);
    }
    for (int i = 0; i < 10; ++i) active[static_cast<std::size_t>(i)]->GetComponent<Spinner>()->StartRoutine(Pulse(active[static_cast<std::size_t>(i)]));
    if (idle) {
        for (int i = 0; i < 300; ++i) {
            auto* o = e.CreateObject("off " + std::to_string(i));
            o->AddComponent<Spinner>();
            o->SetActive(false);
        }
        for (int w = 0; w < 30; ++w) {
            auto* window = e.CreateObject("window " + std::to_string(w));
            window->SetActive(false);
            for (int i = 0; i < 9; ++i) e.CreateObject("item", window)->AddComponent<Spinner>();
        }
        // 150 copies of two objects each.
        e.Pool().Prewarm("Piece", 150);
    }
    e.Step(1.0 / 60);
    for (auto _ : state) e.Step(1.0 / 60);
}

}  // namespace

BENCHMARK(BM_FrameStep)->Args({1000, 200})->Args({100, 20})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActiveAmongIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return orbita::bench::RunWithGoals(argc, argv, [](orbita::bench::Goals& g) {
        const double alone = g.Value("BM_ActiveAmongIdle/0", "cpu_time_us");
        const double among = g.Value("BM_ActiveAmongIdle/1", "cpu_time_us");
        g.AtMost("100 active objects beside 900 switched off or kept cost at most 1.2x them alone",
                 alone > 0 && among > 0 ? among / alone : -1.0, 1.2);
    });
}
