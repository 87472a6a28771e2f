#include "app/ScriptRunner.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "app/GameHost.h"
#include "app/Dumps.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/ui/Button.h"

namespace orbita::app {

namespace {

bool Require(const nlohmann::json& step, const char* member, bool (nlohmann::json::*is)() const noexcept,
             const char* what, std::string& error) {
    if (!step.contains(member) || !(step[member].*is)()) {
        error = std::string("\"") + member + "\" must be " + what;
        return false;
    }
    return true;
}

}  // namespace

bool ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string error;
        const auto step = nlohmann::json::parse(line, nullptr, false);
        if (step.is_discarded() || !step.is_object()) {
            error = "not a JSON object";
        } else {
            RunStep(step, error);
        }
        if (!error.empty()) {
            Print({{"error", "line " + std::to_string(number) + ": " + error}});
            return false;
        }
    }
    return true;
}

void ScriptRunner::Frames(long n) {
    for (long i = 0; i < n; ++i) {
        m_host.Step(engine::HeadlessBackend::FIXED_STEP);
        if (m_afterFrame) m_afterFrame();
    }
}

bool ScriptRunner::RunStep(const nlohmann::json& step, std::string& error) {
    if (!step.contains("step") || !step["step"].is_string()) {
        error = "no \"step\"";
        return false;
    }
    const std::string kind = step["step"].get<std::string>();
    auto& store = m_host.Store();
    if (kind == "load") return Load(step, error);
    if (kind == "frames") {
        if (!Require(step, "n", &nlohmann::json::is_number_unsigned, "a whole number from 0", error)) return false;
        Frames(step["n"].get<long>());
        return true;
    }
    if (kind == "seconds") {
        if (!Require(step, "s", &nlohmann::json::is_number, "a number", error)) return false;
        const double s = step["s"].get<double>();
        if (s < 0) {
            error = "\"s\" must not be negative";
            return false;
        }
        Frames(std::lround(s / engine::HeadlessBackend::FIXED_STEP));
        return true;
    }
    if (kind == "click") return Click(step, error);
    if (kind == "call") return Call(step, error);
    if (kind == "setInt" || kind == "setFloat" || kind == "setString") return SetKey(kind, step, error);
    if (kind == "deleteAll") {
        store.DeleteAll();
        return true;
    }
    if (kind == "clock" || kind == "clockAdvance" || kind == "zone") return SetClock(kind, step, error);
    if (kind == "dump") return Dump(step, error);
    error = "unknown step \"" + kind + "\"";
    return false;
}

bool ScriptRunner::Load(const nlohmann::json& step, std::string& error) {
    auto& engine = m_host.GetEngine();
    bool loaded = false;
    std::string what;
    if (step.contains("scene") && step["scene"].is_string()) {
        what = "scene \"" + step["scene"].get<std::string>() + "\"";
        loaded = engine.LoadSceneNow(step["scene"].get<std::string>());
    } else if (step.contains("buildIndex") && step["buildIndex"].is_number_integer()) {
        what = "build index " + std::to_string(step["buildIndex"].get<int>());
        loaded = engine.LoadSceneNow(step["buildIndex"].get<int>());
    } else {
        error = "load needs \"scene\" or \"buildIndex\"";
        return false;
    }
    if (!loaded) error = what + " not loaded: " + engine.GetLog().Entries().back().text;
    return loaded;
}

bool ScriptRunner::Click(const nlohmann::json& step, std::string& error) {
    if (!Require(step, "object", &nlohmann::json::is_string, "an object name", error)) return false;
    const std::string name = step["object"].get<std::string>();
    engine::GameObject* o = m_host.GetEngine().Find(name);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        error = "no active object \"" + name + "\" with a Button";
        return false;
    }
    // A tap lands in a frame's input step, before that frame's routines run.
    m_host.GetEngine().QueueInputAction([ref = engine::Ref<engine::Button>(button)] {
        if (engine::Button* b = ref.Get()) b->Click();
    });
    Frames(1);
    return true;
}

bool ScriptRunner::Call(const nlohmann::json& step, std::string& error) {
    if (!Require(step, "object", &nlohmann::json::is_string, "an object name", error) ||
        !Require(step, "component", &nlohmann::json::is_string, "a component type", error) ||
        !Require(step, "action", &nlohmann::json::is_string, "an action name", error)) {
        return false;
    }
    auto& engine = m_host.GetEngine();
    const std::string name = step["object"].get<std::string>();
    const std::string type = step["component"].get<std::string>();
    engine::GameObject* o = engine.Find(name);
    if (!o) {
        error = "no active object \"" + name + "\"";
        return false;
    }
    engine::Component* c = o->GetComponentByType(type);
    if (!c) {
        error = "object \"" + name + "\" has no " + type;
        return false;
    }
    nlohmann::json arg;
    if (step.contains("args")) {
        const auto& args = step["args"];
        if (!args.is_array() || args.size() > 1) {
            error = "\"args\" must be an array of at most one value";
            return false;
        }
        if (!args.empty()) arg = args[0];
    }
    return engine.Registry().Invoke(*c, step["action"].get<std::string>(), arg, error);
}

bool ScriptRunner::SetKey(const std::string& kind, const nlohmann::json& step, std::string& error) {
    if (!Require(step, "key", &nlohmann::json::is_string, "a key", error)) return false;
    const std::string key = step["key"].get<std::string>();
    auto& store = m_host.Store();
    if (kind == "setInt") {
        if (!Require(step, "value", &nlohmann::json::is_number_integer, "an integer", error)) return false;
        const auto v = step["value"].get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) {
            error = "\"value\" must fit in 32 bits";
            return false;
        }
        store.SetInt(key, static_cast<int>(v));
    } else if (kind == "setFloat") {
        if (!Require(step, "value", &nlohmann::json::is_number, "a number", error)) return false;
        store.SetFloat(key, step["value"].get<float>());
    } else {
        if (!Require(step, "value", &nlohmann::json::is_string, "a text", error)) return false;
        store.SetString(key, step["value"].get<std::string>());
    }
    return true;
}

bool ScriptRunner::SetClock(const std::string& kind, const nlohmann::json& step, std::string& error) {
    engine::FakeClock* clock = m_host.Fake();
    if (!clock) {
        error = "the clock can only be set in the headless runner";
        return false;
    }
    if (kind == "clock") {
        if (!Require(step, "utc", &nlohmann::json::is_string, "a time like 2027-01-01T10:00:00Z", error)) return false;
        if (!clock->SetUtcIso(step["utc"].get<std::string>())) {
            error = "\"utc\" must be a time like 2027-01-01T10:00:00Z";
            return false;
        }
    } else if (kind == "clockAdvance") {
        if (!Require(step, "s", &nlohmann::json::is_number, "a number of seconds", error)) return false;
        clock->Advance(step["s"].get<double>());
    } else {
        if (!Require(step, "offsetMinutes", &nlohmann::json::is_number_integer, "an integer", error)) return false;
        clock->SetOffsetMinutes(step["offsetMinutes"].get<int>());
    }
    return true;
}

bool ScriptRunner::Dump(const nlohmann::json& step, std::string& error) {
    if (!Require(step, "what", &nlohmann::json::is_string, "what to dump", error)) return false;
    const std::string what = step["what"].get<std::string>();
    const std::string object = step.value("object", std::string());
    auto dumped = DumpOf(m_host, what, object, error);
    if (!dumped) return false;
    Print(*dumped);
    return true;
}

void ScriptRunner::Print(const nlohmann::ordered_json& j) {
    m_out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    m_out.flush();
}

}  // namespace orbita::app
