#include "app/ScriptRunner.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/GameHost.h"
#include "app/Dumps.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/ui/Button.h"
#include "engine/core/Camera.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Board.h"
#include "game/board/BoardInvariants.h"
#include "game/board/Tile.h"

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
    if (kind == "swap") return Swap(step, error);
    if (kind == "until") return Until(step, error);
    if (kind == "drag") return Drag(step, error);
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

namespace {

bool CellOf(const nlohmann::json& step, const char* member, int& x, int& y, std::string& error) {
    const auto it = step.find(member);
    if (it == step.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer()) {
        error = std::string("\"") + member + "\" must be a cell [x, y]";
        return false;
    }
    x = (*it)[0].get<int>();
    y = (*it)[1].get<int>();
    return true;
}


engine::InputEvent PointerAt(engine::PointerEvent::Type type, engine::Vec2 screen) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Pointer;
    e.pointer.type = type;
    e.pointer.screen = screen;
    return e;
}

}  // namespace

bool ScriptRunner::Swap(const nlohmann::json& step, std::string& error) {
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    if (!CellOf(step, "from", fromX, fromY, error) || !CellOf(step, "to", toX, toY, error)) return false;
    return SwapCells(fromX, fromY, toX, toY, error);
}

bool ScriptRunner::SwapCells(int fromX, int fromY, int toX, int toY, std::string& error) {
    engine::Engine& engine = m_host.GetEngine();
    const Board* board = engine.FindObjectOfType<Board>();
    if (!board) {
        error = "no active Board";
        return false;
    }
    const engine::Camera* camera = engine.MainCamera();
    if (!camera) {
        error = "no active camera to press through";
        return false;
    }
    // Where a finger would touch each tile, checked against what the engine's pointer finds
    // there, so that a covered or missing tile is an error rather than a swap that never was.
    engine::Vec2 screens[2];
    const int cells[2][2] = {{fromX, fromY}, {toX, toY}};
    for (int i = 0; i < 2; ++i) {
        const auto [x, y] = cells[i];
        const Tile* tile = board->TileAt(x, y);
        if (!tile) {
            const bool inside = x >= 0 && x < board->width && y >= 0 && y < board->height;
            error = inside ? "no tile at " + CellText(x, y) + ": the board is not set up yet"
                           : CellText(x, y) + " is outside the " + std::to_string(board->width) + " x " +
                                 std::to_string(board->height) + " board";
            return false;
        }
        const engine::Vec3 world = tile->GetGameObject().GetTransform().Position();
        screens[i] = camera->WorldToScreen(world);
        if (i == 0) {
            if (const engine::GameObject* ui = engine.Pointer().UiHit(screens[i])) {
                error = "a press on " + CellText(x, y) + " lands on the UI object \"" + ui->Name() + "\"";
                return false;
            }
        }
        if (engine.Pointer().OverlapPoint(camera->ScreenToWorld(screens[i])) != &tile->GetGameObject()) {
            error = "the tile at " + CellText(x, y) + " does not answer the pointer";
            return false;
        }
    }
    engine::Input& input = engine.GetInput();
    input.Queue(PointerAt(engine::PointerEvent::Type::Down, screens[0]));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Move, screens[1]));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Up, screens[1]));
    Frames(1);
    return true;
}

namespace {

bool IsWithin(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (const engine::Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
        if (&t->GetGameObject() == ancestor) return true;
    }
    return false;
}

}  // namespace

bool ScriptRunner::Drag(const nlohmann::json& step, std::string& error) {
    if (!Require(step, "object", &nlohmann::json::is_string, "an object name", error)) return false;
    const auto to = step.find("to");
    if (to == step.end() || !(to->is_array() || *to == "off")) {
        error = "\"to\" must be a cell [x, y] or \"off\"";
        return false;
    }
    engine::Engine& engine = m_host.GetEngine();
    const engine::Camera* camera = engine.MainCamera();
    const Board* board = engine.FindObjectOfType<Board>();
    if (!camera || !board) {
        error = camera ? "no active Board" : "no active camera to drag through";
        return false;
    }
    engine::Vec2 target;
    if (to->is_array()) {
        int x = 0;
        int y = 0;
        if (!CellOf(step, "to", x, y, error)) return false;
        const Tile* tile = board->TileAt(x, y);
        if (!tile) {
            error = "no tile at " + CellText(x, y);
            return false;
        }
        target = camera->WorldToScreen(tile->GetGameObject().GetTransform().Position());
        if (engine.Pointer().OverlapPoint(camera->ScreenToWorld(target)) != &tile->GetGameObject()) {
            error = "the tile at " + CellText(x, y) + " does not answer the pointer";
            return false;
        }
    } else {
        // The first of a few points along the screen's edges where no tile answers.
        const engine::Vec2 candidates[] = {{270, 20}, {20, 20}, {520, 20}, {270, 940}, {20, 940}, {520, 940}};
        bool found = false;
        for (engine::Vec2 c : candidates) {
            if (!engine.Pointer().OverlapPoint(camera->ScreenToWorld(c))) {
                target = c;
                found = true;
                break;
            }
        }
        if (!found) {
            error = "the board covers the whole screen: nowhere to drag off it";
            return false;
        }
    }
    return DragObject(step["object"].get<std::string>(), target, error);
}

bool ScriptRunner::DragObject(const std::string& name, engine::Vec2 to, std::string& error) {
    engine::Engine& engine = m_host.GetEngine();
    engine::GameObject* object = engine.Find(name);
    const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        error = "no active UI object \"" + name + "\"";
        return false;
    }
    const engine::Vec2 from = rect->ScreenCentre();
    const engine::GameObject* hit = engine.Pointer().UiHit(from);
    if (!IsWithin(hit, object)) {
        error = "a press on \"" + name + "\" lands on " + (hit ? "the UI object \"" + hit->Name() + "\"" : "no UI");
        return false;
    }
    engine::Input& input = engine.GetInput();
    input.Queue(PointerAt(engine::PointerEvent::Type::Down, from));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Move, from + (to - from) * 0.5f));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Move, to));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Up, to));
    Frames(1);
    return true;
}

bool ScriptRunner::Until(const nlohmann::json& step, std::string& error) {
    if (!Require(step, "what", &nlohmann::json::is_string, "what to wait for", error)) return false;
    if (step["what"] != "still") {
        error = "\"what\" must be \"still\"";
        return false;
    }
    if (!Require(step, "timeout", &nlohmann::json::is_number, "a number of seconds", error)) return false;
    const double timeout = step["timeout"].get<double>();
    if (timeout < 0) {
        error = "\"timeout\" must not be negative";
        return false;
    }
    return UntilStill(timeout, error);
}

bool ScriptRunner::UntilStill(double timeout, std::string& error) {
    const long limit = std::lround(timeout / engine::HeadlessBackend::FIXED_STEP);
    for (long frame = 0;; ++frame) {
        const Board* board = m_host.GetEngine().FindObjectOfType<Board>();
        if (!board) {
            error = "no active Board";
            return false;
        }
        if (IsBoardStill(*board)) return true;
        if (frame == limit) {
            std::string busy;
            if (board->isRefilling) busy += ", refilling";
            if (board->isSwiping) busy += ", swiping";
            if (!board->IsPlayerInputEnabled()) busy += ", input off";
            std::ostringstream seconds;
            seconds << timeout;
            error = "the board was not still after " + seconds.str() + " s (" + busy.substr(2) + ")";
            return false;
        }
        Frames(1);
    }
}

void ScriptRunner::Print(const nlohmann::ordered_json& j) {
    m_out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    m_out.flush();
}

}  // namespace orbita::app
