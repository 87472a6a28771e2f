/*
 * Runs a script of JSON lines against the game, one step to a line, and stops at the first that
 * fails. RunStep picks a handler by the "step" member; the handler reads and checks its fields,
 * acts, and puts any failure in `error`, which Run prints with the line's number. Touches and
 * platform events go into the engine's input queue and take effect when Frames steps the host, so
 * handlers that queue something step afterwards. Taps, swaps and drags first ask the engine's
 * pointer what lies at the point, so a touch that would miss its target fails with a reason.
 */
#include "app/ScriptRunner.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <typeindex>

#include "app/Autoplay.h"
#include "app/Dumps.h"
#include "app/GameHost.h"
#include "app/JsonLine.h"
#include "app/StepFields.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Camera.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Board.h"
#include "game/board/BoardInvariants.h"
#include "game/board/Tile.h"
#include "replay/ReplayText.h"

namespace orbita::app {

// A non-empty `error` is what stops the script, not the value RunStep returns, so a handler that
// fails has to set it.
bool ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        // Blank lines are skipped after being counted, so the number in an error matches the line
        // in the script. The "\r" covers files with Windows line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string error;
        // The false turns exceptions off: text that does not parse comes back as a discarded
        // value, tested below.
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

// The handlers here step the game through this one loop, so the hook runs after every frame they
// cause, whichever step asked for it.
void ScriptRunner::Frames(long n) {
    for (long i = 0; i < n; ++i) {
        m_host.Step(engine::HeadlessBackend::FIXED_STEP);
        if (m_afterFrame) m_afterFrame();
    }
}

// Handlers return false with `error` set. The families that share a handler (the three set kinds,
// the three clock kinds) pass `kind` on, and that handler tells them apart.
bool ScriptRunner::RunStep(const nlohmann::json& step, std::string& error) {
    if (!step.contains("step") || !step["step"].is_string()) {
        error = "no \"step\"";
        return false;
    }
    const std::string kind = step["step"].get<std::string>();
    auto& store = m_host.Store();
    if (kind == "load") return Load(step, error);
    if (kind == "frames") {
        std::int64_t n = 0;
        if (!ReadInteger(step, "n", "a whole number from 0", {0, MAX_RUN_FRAMES}, n, error)) return false;
        Frames(static_cast<long>(n));
        return true;
    }
    if (kind == "seconds") {
        double s = 0;
        if (!ReadNumber(step, "s", "a number", {0, MAX_RUN_SECONDS}, s, error)) return false;
        // Rounded and not cut, so a quotient such as 29.9999 gives 30 frames instead of 29.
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
    if (kind == "tap") return Tap(step, error);
    if (kind == "until") return Until(step, error);
    if (kind == "awaitServer") {
        double timeout = 0;
        if (!ReadNumber(step, "timeout", "a number of seconds", {0, MAX_RUN_SECONDS}, timeout, error)) return false;
        return UntilServicesIdle(timeout, error);
    }
    if (kind == "submitReplay") return SubmitReplay(step, error);
    if (kind == "ranking") return Ranking(step, error);
    if (kind == "drag") return Drag(step, error);
    if (kind == "autoplay") return PlayOn(step, error);
    if (kind == "back") {
        Back();
        return true;
    }
    if (kind == "screen") return Resize(step, error);
    if (kind == "hide" || kind == "show") {
        QueueAppEvent(kind == "hide" ? engine::InputEvent::Type::Hidden : engine::InputEvent::Type::Shown);
        Frames(1);
        return true;
    }
    error = "unknown step \"" + kind + "\"";
    return false;
}

// As the platform delivers them: into the input queue, taken in the next frame's input step.
void ScriptRunner::QueueAppEvent(engine::InputEvent::Type type) {
    // This only queues; the caller has to step a frame before the event has any effect.
    engine::InputEvent e;
    e.type = type;
    m_host.GetEngine().GetInput().Queue(e);
}

// A viewport of width × height (any unit) with the safe insets in the same unit, as the page
// reports a rotation: the screen changes in the next frame's input step.
bool ScriptRunner::Resize(const nlohmann::json& step, std::string& error) {
    double size[4] = {0, 0, 0, 0};
    const char* members[4] = {"width", "height", "safeTop", "safeBottom"};
    for (int i = 0; i < 4; ++i) {
        // The two insets may be left out and then stay 0; width and height are required.
        if (i >= 2 && !step.contains(members[i])) continue;
        // Width and height start at 1, which keeps a zero side out of the aspect; an inset may be
        // 0.
        if (!ReadNumber(step, members[i], "a number from 0 to 100000", {i < 2 ? 1.0 : 0.0, 100000}, size[i], error))
            return false;
    }
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Resize;
    e.screen = engine::Screen::ForViewport(size[0], size[1], size[2], size[3]);
    m_host.GetEngine().GetInput().Queue(e);
    Frames(1);
    // To a ten-thousandth of a pixel, not the float's widened digits.
    const auto shown = [](float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; };
    // Prints the logical screen worked out from the viewport, not the numbers the script gave, so
    // a script can see what its size became.
    Print({{"screen",
            {{"height", shown(e.screen.height)},
             {"safeTop", shown(e.screen.safeTop)},
             {"safeBottom", shown(e.screen.safeBottom)}}}});
    return true;
}

void ScriptRunner::Back() {
    // The answer is read after the frame, because the scene gets its chance to handle the event in
    // that frame.
    QueueAppEvent(engine::InputEvent::Type::Back);
    Frames(1);
    // What a page or the desktop would do next: leave the game, or stay on what the scene did.
    Print({{"back", {{"leaves", m_host.GetEngine().GetInput().TakeBackLeaves()}}}});
}

bool ScriptRunner::Load(const nlohmann::json& step, std::string& error) {
    auto& engine = m_host.GetEngine();
    const bool byName = step.contains("scene");
    // The two flags are equal when both members are present or both are missing, and either case
    // is an error; `byName` then tells which message fits.
    if (byName == step.contains("buildIndex")) {
        error = byName ? "load takes \"scene\" or \"buildIndex\", not both" : "load needs \"scene\" or \"buildIndex\"";
        return false;
    }
    bool loaded = false;
    std::string what;
    if (byName) {
        std::string scene;
        if (!ReadText(step, "scene", "a scene name", scene, error)) return false;
        what = "scene \"" + scene + "\"";
        // Through the host, so that a level loaded here is recorded from its first frame on.
        loaded = m_host.StartScene(scene, std::nullopt);
    } else {
        // The upper bound is that of a 32-bit int, so the cast below cannot change the index.
        std::int64_t index = 0;
        if (!ReadInteger(step, "buildIndex", "a whole number from 0", {0, INT32_MAX}, index, error)) return false;
        what = "build index " + std::to_string(index);
        loaded = m_host.StartScene(std::nullopt, static_cast<int>(index));
    }
    // The reason comes from the newest log entry, so a start that fails has to log its cause last.
    if (!loaded) error = what + " not loaded: " + engine.GetLog().Entries().back().text;
    return loaded;
}

bool ScriptRunner::Click(const nlohmann::json& step, std::string& error) {
    std::string name;
    if (!ReadText(step, "object", "an object name", name, error)) return false;
    engine::GameObject* o = m_host.GetEngine().Find(name);
    // Asked before the tap, since TapObject accepts any UI object with a rectangle and would tap a
    // plain label without complaint.
    if (!o || !o->GetComponent<engine::Button>()) {
        error = "no active object \"" + name + "\" with a Button";
        return false;
    }
    // Through the pointer, as a finger would: the play's replay then holds the tap.
    return TapObject(name, error);
}

namespace {

// The one active object that carries a component of `type`, for a call that names no object.
engine::Component* OnlyComponentOfType(const engine::Engine& engine, const std::string& type, std::string& error) {
    // Collects every match instead of stopping at the first: two candidates are as much an error
    // as none, and the message gives the count.
    std::vector<engine::Component*> found;
    engine.ForEachActiveObject([&](engine::GameObject& o) {
        if (engine::Component* c = o.GetComponentByType(type)) found.push_back(c);
    });
    if (found.size() == 1) return found.front();
    error =
        "a call without \"object\" needs one active object with a " + type + ", found " + std::to_string(found.size());
    return nullptr;
}

// Keeps the two failures apart, a missing object and an object without the component, so the
// script's writer knows which name to correct.
engine::Component* ComponentOnObject(const engine::Engine& engine, const std::string& name, const std::string& type,
                                     std::string& error) {
    engine::GameObject* o = engine.Find(name);
    if (!o) {
        error = "no active object \"" + name + "\"";
        return nullptr;
    }
    engine::Component* c = o->GetComponentByType(type);
    if (!c) error = "object \"" + name + "\" has no " + type;
    return c;
}

// A missing "args" and an empty array both leave `arg` as it came, a JSON null from Call. [5]
// gives 5, and [5, 6] is refused.
bool ArgOf(const nlohmann::json& step, nlohmann::json& arg, std::string& error) {
    const auto it = step.find("args");
    if (it == step.end()) return true;
    if (!it->is_array() || it->size() > 1) {
        error = "\"args\" must be an array of at most one value";
        return false;
    }
    if (!it->empty()) arg = it->front();
    return true;
}

}  // namespace

// Invokes the action directly through the registry, with no pointer event and no frame stepped. A
// script that wants to see what follows in later frames has to ask for them.
bool ScriptRunner::Call(const nlohmann::json& step, std::string& error) {
    const bool named = step.contains("object");
    std::string name;
    std::string type;
    std::string action;
    // The fields are read in order and reading stops at the first bad one, so `error` speaks of
    // that one. "object" may be absent but must be valid when given.
    if ((named && !ReadText(step, "object", "an object name", name, error)) ||
        !ReadText(step, "component", "a component type", type, error) ||
        !ReadText(step, "action", "an action name", action, error)) {
        return false;
    }
    nlohmann::json arg;
    if (!ArgOf(step, arg, error)) return false;
    auto& engine = m_host.GetEngine();
    engine::Component* c =
        named ? ComponentOnObject(engine, name, type, error) : OnlyComponentOfType(engine, type, error);
    if (!c) return false;
    return engine.Registry().Invoke(*c, action, arg, error);
}

// RunStep passes only the three set kinds, so the last branch can take setString without testing
// for it. A new kind needs its own branch, or it would be stored as text.
bool ScriptRunner::SetKey(const std::string& kind, const nlohmann::json& step, std::string& error) {
    std::string key;
    if (!ReadText(step, "key", "a key", key, error)) return false;
    auto& store = m_host.Store();
    if (kind == "setInt") {
        std::int64_t v = 0;
        // Read as 64 bits and limited to 32, so 2147483648 is an error and not a wrapped negative
        // number.
        if (!ReadInteger(step, "value", "an integer", {INT32_MIN, INT32_MAX, "must fit in 32 bits"}, v, error)) {
            return false;
        }
        store.SetInt(key, static_cast<int>(v));
    } else if (kind == "setFloat") {
        double v = 0;
        // The limits keep the cast to float within its range: 1e39 is refused, where the largest
        // float is about 3.4e38.
        if (!ReadNumber(step, "value", "a number", {-FLT_MAX, FLT_MAX, "must fit in a 32-bit float"}, v, error)) {
            return false;
        }
        store.SetFloat(key, static_cast<float>(v));
    } else {
        std::string text;
        if (!ReadText(step, "value", "a text", text, error)) return false;
        store.SetString(key, text);
    }
    return true;
}

// Only a host with a fake clock accepts these steps; on the real one they fail before any field is
// read.
bool ScriptRunner::SetClock(const std::string& kind, const nlohmann::json& step, std::string& error) {
    engine::FakeClock* clock = m_host.Fake();
    if (!clock) {
        error = "the clock can only be set in the headless runner";
        return false;
    }
    if (kind == "clock") {
        std::string utc;
        if (!ReadText(step, "utc", "a time like 2027-01-01T10:00:00Z", utc, error)) return false;
        if (!clock->SetUtcIso(utc)) {
            error = "\"utc\" must be a time like 2027-01-01T10:00:00Z";
            return false;
        }
    } else if (kind == "clockAdvance") {
        // The clock would stop at its ends without a word; a step past them is a mistake.
        constexpr auto PER_SECOND = static_cast<double>(engine::Clock::TICKS_PER_SECOND);
        const double now = static_cast<double>(clock->UtcTicks()) / PER_SECOND;
        // The limits are relative to the present time. With the clock 100 seconds after tick zero,
        // "s" may go down to -100, and up to whatever is left before the last tick.
        const Limits<double> span{-now, static_cast<double>(engine::Clock::MAX_TICKS) / PER_SECOND - now,
                                  "must keep the clock within the years 1 to 9999"};
        double s = 0;
        if (!ReadNumber(step, "s", "a number of seconds", span, s, error)) return false;
        clock->Advance(s);
    } else {
        // Real zones lie within 14 hours of UTC; 18 hours is the widest offset time formats allow.
        std::int64_t minutes = 0;
        if (!ReadInteger(step, "offsetMinutes", "an integer", {-18 * 60, 18 * 60, "must be from -1080 to 1080"},
                         minutes, error)) {
            return false;
        }
        clock->SetOffsetMinutes(static_cast<int>(minutes));
    }
    return true;
}

bool ScriptRunner::Dump(const nlohmann::json& step, std::string& error) {
    std::string what;
    if (!ReadText(step, "what", "what to dump", what, error)) return false;
    std::string object;
    // These two kinds need an object; for the others "object" is optional, but one that is given
    // must still be a valid name.
    const bool namesObject = what == "text" || what == "object";
    if ((namesObject || step.contains("object")) && !ReadText(step, "object", "an object name", object, error)) {
        return false;
    }
    auto dumped = DumpOf(m_host, what, object, error);
    if (!dumped) return false;
    Print(*dumped);
    return true;
}

namespace {

engine::InputEvent PointerAt(engine::PointerEvent::Type type, engine::Vec2 screen) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Pointer;
    e.pointer.type = type;
    e.pointer.screen = screen;
    return e;
}

}  // namespace

// Whether the two cells are neighbours is not checked here: the gesture is made and the board
// decides what comes of it.
bool ScriptRunner::Swap(const nlohmann::json& step, std::string& error) {
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    if (!ReadCell(step, "from", fromX, fromY, error) || !ReadCell(step, "to", toX, toY, error)) return false;
    return SwapCells(fromX, fromY, toX, toY, error);
}

namespace {

// Where a finger would touch the tile of cell (x, y), checked against what the engine's pointer
// finds there, so that a covered or missing tile is an error rather than a touch that never was.
// A press (`pressed`) must not land on UI either.
std::optional<engine::Vec2> TilePoint(engine::Engine& engine, int x, int y, bool pressed, std::string& error) {
    const Board* board = engine.FindObjectOfType<Board>();
    if (!board) {
        error = "no active Board";
        return std::nullopt;
    }
    const engine::Camera* camera = engine.MainCamera();
    if (!camera) {
        error = "no active camera to press through";
        return std::nullopt;
    }
    // A null tile covers two cases, told apart for the message. On a board 8 wide, x = 7 without a
    // tile means the board is not set up, while x = 8 lies outside it.
    const Tile* tile = board->TileAt(x, y);
    if (!tile) {
        const bool inside = x >= 0 && x < board->width && y >= 0 && y < board->height;
        error = inside ? "no tile at " + CellText(x, y) + ": the board is not set up yet"
                       : CellText(x, y) + " is outside the " + std::to_string(board->width) + " x " +
                             std::to_string(board->height) + " board";
        return std::nullopt;
    }
    // From the tile's world position to a screen point, as the input queue takes screen points.
    // The test below turns the point back into world space to ask what the pointer finds there.
    const engine::Vec2 screen = camera->WorldToScreen(tile->GetGameObject().GetTransform().Position());
    // Asked for a press alone: the end point of a swap may lie under UI without being refused.
    if (pressed) {
        if (const engine::GameObject* ui = engine.Pointer().UiHit(screen)) {
            error = "a press on " + CellText(x, y) + " lands on the UI object \"" + ui->Name() + "\"";
            return std::nullopt;
        }
    }
    // The very object of this tile has to answer; another tile or a cover over it counts as a
    // failure.
    if (engine.Pointer().OverlapPoint(camera->ScreenToWorld(screen)) != &tile->GetGameObject()) {
        error = "the tile at " + CellText(x, y) + " does not answer the pointer";
        return std::nullopt;
    }
    return screen;
}

}  // namespace

// Both points are found before anything is queued, so a bad target cannot leave a press without
// its release. Press, move and release each get a frame of their own, which lets the game see the
// finger held at the start and then at the target.
bool ScriptRunner::SwapCells(int fromX, int fromY, int toX, int toY, std::string& error) {
    engine::Engine& engine = m_host.GetEngine();
    const std::optional<engine::Vec2> from = TilePoint(engine, fromX, fromY, true, error);
    if (!from) return false;
    const std::optional<engine::Vec2> to = TilePoint(engine, toX, toY, false, error);
    if (!to) return false;
    engine::Input& input = engine.GetInput();
    input.Queue(PointerAt(engine::PointerEvent::Type::Down, *from));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Move, *to));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Up, *to));
    Frames(1);
    return true;
}

bool ScriptRunner::Tap(const nlohmann::json& step, std::string& error) {
    int x = 0;
    int y = 0;
    if (!ReadCell(step, "cell", x, y, error)) return false;
    return TapCell(x, y, error);
}

bool ScriptRunner::TapCell(int x, int y, std::string& error) {
    engine::Engine& engine = m_host.GetEngine();
    const std::optional<engine::Vec2> at = TilePoint(engine, x, y, true, error);
    if (!at) return false;
    engine::Input& input = engine.GetInput();
    // Press and release are queued together and taken in the same frame, so a tap costs one frame
    // where a swap costs three.
    input.Queue(PointerAt(engine::PointerEvent::Type::Down, *at));
    input.Queue(PointerAt(engine::PointerEvent::Type::Up, *at));
    Frames(1);
    return true;
}

namespace {

// Climbs from the object to the root and counts the object itself, so a hit on a button's label
// passes for the button. With no object at all the answer is false.
bool IsWithin(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (const engine::Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
        if (&t->GetGameObject() == ancestor) return true;
    }
    return false;
}

}  // namespace

bool ScriptRunner::Drag(const nlohmann::json& step, std::string& error) {
    std::string name;
    if (!ReadText(step, "object", "an object name", name, error)) return false;
    const auto to = step.find("to");
    // Only the shape is checked here, an array or the word "off"; ReadCell checks the array's
    // contents later.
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
        if (!ReadCell(step, "to", x, y, error)) return false;
        const Tile* tile = board->TileAt(x, y);
        if (!tile) {
            error = "no tile at " + CellText(x, y);
            return false;
        }
        target = camera->WorldToScreen(tile->GetGameObject().GetTransform().Position());
        // The same test as in TilePoint, without its check for UI, since the drag ends here and
        // does not begin here.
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
    // The target is settled by now, so DragObject checks only the place where the drag begins.
    return DragObject(name, target, error);
}

bool ScriptRunner::DragObject(const std::string& name, engine::Vec2 to, std::string& error) {
    engine::Engine& engine = m_host.GetEngine();
    engine::GameObject* object = engine.Find(name);
    const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        error = "no active UI object \"" + name + "\"";
        return false;
    }
    // The press goes to the centre, so an object whose centre is covered by other UI cannot be
    // dragged even if its edge is free.
    const engine::Vec2 from = rect->ScreenCentre();
    const engine::GameObject* hit = engine.Pointer().UiHit(from);
    if (!IsWithin(hit, object)) {
        error = "a press on \"" + name + "\" lands on " + (hit ? "the UI object \"" + hit->Name() + "\"" : "no UI");
        return false;
    }
    engine::Input& input = engine.GetInput();
    input.Queue(PointerAt(engine::PointerEvent::Type::Down, from));
    Frames(1);
    // A stop halfway makes the drag pass between its ends: from (100, 200) to (300, 600) it goes
    // by (200, 400). Each of the four events has its own frame.
    input.Queue(PointerAt(engine::PointerEvent::Type::Move, from + (to - from) * 0.5f));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Move, to));
    Frames(1);
    input.Queue(PointerAt(engine::PointerEvent::Type::Up, to));
    Frames(1);
    return true;
}

bool ScriptRunner::PlayOn(const nlohmann::json& step, std::string& error) {
    // "random" when the step names no bot; a name that is given must be one of the two.
    std::string bot = "random";
    if (step.contains("bot") && !ReadText(step, "bot", "\"random\" or \"greedy\"", bot, error)) return false;
    if (bot != "random" && bot != "greedy") {
        error = "\"bot\" must be \"random\" or \"greedy\"";
        return false;
    }
    // The bot takes the frames over while it plays; the script's own hook is back after.
    const auto afterFrame = m_afterFrame;
    int status = 0;
    {
        // The bot plays through this same runner and with the run's own seed. It is destroyed at
        // the end of the block, before the hook is put back, so nothing it does on its way out can
        // replace the script's hook.
        Autoplay player(m_host, *this, m_host.RunSeed(), m_out,
                        bot == "greedy" ? Autoplay::Choice::Greedy : Autoplay::Choice::Random);
        status = player.Run();
    }
    m_afterFrame = afterFrame;
    if (status != 0) error = "the bot could not play the level on (its error is above)";
    return status == 0;
}

bool ScriptRunner::TapObject(const std::string& name, std::string& error) {
    engine::Engine& engine = m_host.GetEngine();
    engine::GameObject* object = engine.Find(name);
    const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        error = "no active UI object \"" + name + "\"";
        return false;
    }
    const engine::Vec2 at = rect->ScreenCentre();
    // Tested before the hit, so an object scrolled or placed off the screen gets a message with
    // its position instead of one about what covers it.
    if (!engine.GetInput().GetScreen().Contains(at)) {
        error = "\"" + name + "\" is off the screen (its centre at " + std::to_string(at.x) + ", " +
                std::to_string(at.y) + "), where no finger can tap it";
        return false;
    }
    const engine::GameObject* hit = engine.Pointer().UiHit(at);
    // The topmost UI at the centre must be the object or a descendant of it; anything else would
    // take the tap in its place.
    if (!IsWithin(hit, object)) {
        error = "a tap on \"" + name + "\" lands on " + (hit ? "the UI object \"" + hit->Name() + "\"" : "no UI");
        return false;
    }
    engine::Input& input = engine.GetInput();
    input.Queue(PointerAt(engine::PointerEvent::Type::Down, at));
    input.Queue(PointerAt(engine::PointerEvent::Type::Up, at));
    Frames(1);
    return true;
}

bool ScriptRunner::Until(const nlohmann::json& step, std::string& error) {
    std::string what;
    if (!ReadText(step, "what", "what to wait for", what, error)) return false;
    // "still" is the one condition there is, and another word is refused before the timeout is
    // read.
    if (what != "still") {
        error = "\"what\" must be \"still\"";
        return false;
    }
    double timeout = 0;
    if (!ReadNumber(step, "timeout", "a number of seconds", {0, MAX_RUN_SECONDS}, timeout, error)) return false;
    return UntilStill(timeout, error);
}

bool ScriptRunner::UntilServicesIdle(double timeout, std::string& error) {
    const orbita::ServicesServerClient* server = m_host.ServicesServer();
    if (!server) {
        error = "no services server (give --services URL)";
        return false;
    }
    // The server answers in real time, however fast the frames run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    // Idleness is asked before the deadline, so a timeout of 0 succeeds when nothing is under way.
    while (!server->Idle()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::ostringstream seconds;
            // The stream prints 2.5 where std::to_string would print 2.500000.
            seconds << timeout;
            error = "the services server had not answered after " + seconds.str() + " s (" +
                    std::to_string(server->QueuedCount()) + " replays waiting)";
            return false;
        }
        // The pause keeps the loop from spinning and limits it to 200 frames a second of real
        // time. The frames still move the game on, so the number stepped here depends on how long
        // the answer takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Frames(1);
    }
    return true;
}

// Waits in simulated time, unlike UntilServicesIdle: the timeout becomes a number of frames, and
// the speed of the machine does not matter.
bool ScriptRunner::UntilStill(double timeout, std::string& error) {
    const long limit = std::lround(timeout / engine::HeadlessBackend::FIXED_STEP);
    for (long frame = 0;; ++frame) {
        // Looked up again on every round, because a stepped frame may change the scene and leave
        // an older pointer dangling.
        const Board* board = m_host.GetEngine().FindObjectOfType<Board>();
        if (!board) {
            error = "no active Board";
            return false;
        }
        // Asked before the limit, so the state after the last frame still counts: a limit of 120
        // means 120 steps and 121 looks, and a limit of 0 a single look.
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

// Hands the file's text over and returns without stepping a frame or waiting for an answer;
// "awaitServer" is the step that waits.
bool ScriptRunner::SubmitReplay(const nlohmann::json& step, std::string& error) {
    std::string path;
    if (!ReadText(step, "file", "a replay file", path, error)) return false;
    auto* submitter = m_host.GetEngine().GetService<engine::ReplaySubmitter>();
    if (!submitter) {
        error = "no services server (give --services URL)";
        return false;
    }
    // A fifo named here would wait for a writer; a huge file is no replay.
    auto bytes = replay::ReadReplayText(path, error);
    if (!bytes) return false;
    // Moved, since the text may be long and is not needed here again.
    submitter->SubmitReplay(std::move(*bytes));
    return true;
}

bool ScriptRunner::Ranking(const nlohmann::json& step, std::string& error) {
    std::string board;
    double timeout = 0;
    if (!ReadText(step, "board", "\"total\" or a level's number", board, error) ||
        !ReadNumber(step, "timeout", "a number of seconds", {0, MAX_RUN_SECONDS}, timeout, error)) {
        return false;
    }
    // At most nine digits, so the largest is 999999999, which fits in 32 bits. An empty text, a
    // sign or a space is refused.
    const bool level =
        !board.empty() && board.size() < 10 && board.find_first_not_of("0123456789") == std::string::npos;
    if (board != "total" && !level) {
        error = "\"board\" must be \"total\" or a level's number";
        return false;
    }
    orbita::ServicesServerClient* server = m_host.ServicesServer();
    if (!server) {
        error = "no services server (give --services URL)";
        return false;
    }
    // The order matters: ask for the ranking, wait until the client is idle, then read. Reading
    // earlier could give what was known before this request.
    server->RefreshRanking(board);
    if (!UntilServicesIdle(timeout, error)) return false;
    const auto ranking = server->RankingOf(board);
    auto entry = [](const orbita::ServicesServerClient::Entry& e) {
        nlohmann::ordered_json line{{"rank", e.rank}, {"name", e.name}, {"score", e.score}};
        // Only as the server sent them: an older server's lines print as they always have.
        if (e.attempts) line["attempts"] = *e.attempts;
        if (e.dealt) line["dealt"] = *e.dealt;
        return line;
    };
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& e : ranking.entries) entries.push_back(entry(e));
    // "me" is null when the ranking has no line for the player. An offline ranking is printed with
    // its flag and does not fail the step.
    Print({{"ranking",
            {{"board", board},
             {"entries", entries},
             {"me", ranking.me ? entry(*ranking.me) : nlohmann::ordered_json()},
             {"offline", ranking.offline}}}});
    return true;
}

void ScriptRunner::Print(const nlohmann::ordered_json& j) { PrintJsonLine(m_out, j); }

}  // namespace orbita::app
