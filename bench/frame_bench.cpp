// The cost of one frame step with 1,000 objects and 200 running routines.

#include <benchmark/benchmark.h>

#include "engine/runtime/Engine.h"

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

}  // namespace

BENCHMARK(BM_FrameStep)->Args({1000, 200})->Args({100, 20})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
