/*
 * Lets tests see which hooks the engine calls and in what order. Each hook and action of a probe
 * appends its label and its own name to one journal, which tests compare with the lines they
 * expect. Register makes the probe known to scene data, with fields of many kinds.
 */
#pragma once
// A component that records the hooks it receives, in order, into a shared journal.

#include <string>
#include <vector>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"

namespace probe {

inline std::vector<std::string>& Journal() {
    // One list for the whole test program, shared by all probes and engines; it has to be cleared
    // between tests.
    static std::vector<std::string> journal;
    return journal;
}

class Probe : public engine::Component {
public:
    std::string label = "probe";
    int value = 7;
    float speed = 1.5f;
    bool flag = false;
    engine::Color tint;
    engine::Vec3 offset;
    std::vector<int> list;
    engine::Ref<engine::GameObject> other;
    engine::Ref<Probe> peer;
    engine::TemplateRef copy;
    std::vector<engine::ActionCall> onMark;

    void Awake() override { Journal().push_back(label + ".Awake"); }
    void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void Update() override {
        if (logUpdates) Journal().push_back(label + ".Update");
    }
    void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }
    void Mark(std::string what) { Journal().push_back(label + ".Mark(" + what + ")"); }
    void Ping() { Journal().push_back(label + ".Ping"); }
    // Off by default, so that stepping frames does not bury the other hooks under update lines.
    bool logUpdates = false;

    // Must run on an engine's registry before it loads data naming "Probe"; an unknown type makes
    // the load fail.
    static void Register(engine::ComponentRegistry& r) {
        r.Add<Probe>("Probe")
            .Field("label", &Probe::label)
            .Field("value", &Probe::value)
            .Field("speed", &Probe::speed)
            .Field("flag", &Probe::flag)
            .Field("tint", &Probe::tint)
            .Field("offset", &Probe::offset)
            .Field("list", &Probe::list)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("copy", &Probe::copy)
            .Field("onMark", &Probe::onMark)
            .Field("logUpdates", &Probe::logUpdates)
            .Action("Mark", &Probe::Mark)
            .Action("Ping", &Probe::Ping);
    }
};

}  // namespace probe
