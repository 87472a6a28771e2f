#include "app/Dumps.h"

#include <charconv>
#include <cmath>

#include "app/BoardDump.h"
#include "app/GameHost.h"
#include "app/HudDump.h"
#include "app/KeptReplayViewer.h"
#include "engine/audio/AudioSystem.h"
#include "game/services/ServicesServerClient.h"
#include "engine/data/AssetLibrary.h"
#include "engine/render/FontMetrics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAlignNames.h"
#include "engine/ui/Text.h"
#include "game/board/BoardHint.h"
#include "game/board/GamePiece.h"
#include "replay/ReplayFile.h"

namespace orbita::app {

namespace {

// A float prints as the shortest decimal that reads back as the same float (0.1, not
// 0.100000001490116).
double Tidy(float v) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    double d = 0;
    std::from_chars(text, end, d);
    return d;
}

nlohmann::ordered_json Settings(engine::SettingsStore& store) {
    nlohmann::ordered_json all = nlohmann::ordered_json::object();
    for (const auto& e : store.All()) {
        switch (e.kind) {
            case engine::SettingsStore::Kind::Int:
                all[e.key] = {{"int", e.i}};
                break;
            case engine::SettingsStore::Kind::Float:
                all[e.key] = {{"float", Tidy(e.f)}};
                break;
            case engine::SettingsStore::Kind::String:
                // The device's token is a password to the services server: a dump says only that it is there.
                all[e.key] = {{"string", e.key == orbita::ServicesServerClient::TOKEN_KEY ? "(hidden)" : e.s}};
                break;
        }
    }
    return {{"settings", all}};
}

nlohmann::ordered_json Log(engine::Engine& engine) {
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const auto& e : engine.GetLog().TakeNew()) {
        lines.push_back(e.level == engine::LogEntry::Level::Warning ? "warning: " + e.text : e.text);
    }
    return {{"log", lines}};
}

// The sources started since the last such dump, oldest first.
nlohmann::ordered_json Sounds(engine::Engine& engine) {
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    for (const auto& s : engine.GetAudio().TakeStarted()) {
        sounds.push_back({{"clip", s.clip},
                          {"volume", Tidy(s.volume)},
                          {"pitch", Tidy(s.pitch)},
                          {"loop", s.loop},
                          {"muted", s.muted}});
    }
    return {{"sounds", sounds}};
}

// The game-services calls since the last such dump, oldest first, each with what it passed.
nlohmann::ordered_json Services(engine::RecordingGameServices& services) {
    using Kind = engine::GameServicesCall::Kind;
    nlohmann::ordered_json calls = nlohmann::ordered_json::array();
    for (const auto& c : services.TakeNew()) {
        nlohmann::ordered_json call = {{"call", engine::CallName(c.kind)}};
        if (c.kind == Kind::ReportProgress || c.kind == Kind::IncrementAchievement) call["id"] = c.id;
        if (c.kind == Kind::ReportProgress) call["progress"] = c.progress;
        if (c.kind == Kind::IncrementAchievement) call["steps"] = c.steps;
        if (c.kind == Kind::ReportScore) {
            call["score"] = c.score;
            call["leaderboardId"] = c.id;
        }
        calls.push_back(std::move(call));
    }
    return {{"services", calls}};
}

// The notifications scheduled since the last such dump, oldest first, with every parameter.
nlohmann::ordered_json Notifications(engine::RecordingNotifications& notifications) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const auto& n : notifications.TakeNew()) {
        const auto& c = n.smallIconColor;
        all.push_back({{"id", n.id},
                       {"delaySeconds", n.delaySeconds},
                       {"title", n.title},
                       {"message", n.message},
                       {"tickerText", n.tickerText},
                       {"sound", n.sound},
                       {"vibration", n.vibration},
                       {"light", n.light},
                       {"smallIcon", n.smallIcon},
                       {"smallIconColor", {Tidy(c.r), Tidy(c.g), Tidy(c.b), Tidy(c.a)}},
                       {"largeIcon", n.largeIcon}});
    }
    return {{"notifications", all}};
}

nlohmann::ordered_json ComponentNames(const engine::GameObject& o) {
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const auto& c : o.Components()) components.push_back(c->TypeName());
    return components;
}

nlohmann::ordered_json PositionOf(const engine::GameObject& o) {
    const engine::Vec3 p = o.GetTransform().Position();
    return {Tidy(p.x), Tidy(p.y), Tidy(p.z)};
}

nlohmann::ordered_json Object(const engine::GameObject& o) {
    return {{"object",
             {{"name", o.Name()},
              {"active", o.ActiveInHierarchy()},
              {"position", PositionOf(o)},
              {"components", ComponentNames(o)}}}};
}

// A UI element's place is its rectangle on screen [x, y, w, h], y down; other objects have none.
nlohmann::ordered_json ScreenRectOf(const engine::GameObject& o) {
    const auto* rect = o.GetComponent<engine::RectTransform>();
    if (!rect) return nullptr;
    const engine::Rect r = rect->ScreenRect();
    return {Tidy(r.x), Tidy(r.y), Tidy(r.w), Tidy(r.h)};
}

int DepthOf(const engine::GameObject& o) {
    int depth = 0;
    for (const engine::Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) ++depth;
    return depth;
}

// The fonts the backends draw with, read once per run.
const engine::FontMetrics& FontFor(engine::Engine& engine, bool bold) {
    static const std::filesystem::path root = engine.Assets().Root();
    static const engine::FontMetrics regular = engine::FontMetrics::Load(engine::FindFontFile(root, "DejaVuSans.ttf"));
    static const engine::FontMetrics heavy = engine::FontMetrics::Load(engine::FindFontFile(root, "DejaVuSans-Bold.ttf"));
    return bold && heavy.IsLoaded() ? heavy : regular;
}

// A text's widest line as the backends draw it, in screen pixels.
double TextWidthOf(engine::Engine& engine, const engine::Text& text) {
    const auto* rect = text.GetGameObject().GetComponent<engine::RectTransform>();
    const float size = text.fontSize * (rect ? std::abs(rect->ScreenScale().y) : 1.0f);
    return Tidy(FontFor(engine, text.bold).TextWidth(text.text, size));
}

// Every active object, parents before their children, the active scene's before the kept ones.
nlohmann::ordered_json Objects(engine::Engine& engine) {
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const engine::Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        scene->VisitHierarchy([&](engine::GameObject& o) {
            if (!o.ActiveInHierarchy() || o.IsDestroyed()) return;
            const engine::Transform* parent = o.GetTransform().Parent();
            objects.push_back({{"name", o.Name()},
                               {"tag", o.Tag()},
                               {"scene", scene->Name()},
                               {"depth", DepthOf(o)},
                               {"parent", parent ? nlohmann::ordered_json(parent->GetGameObject().Name()) : nullptr},
                               {"position", PositionOf(o)},
                               {"rect", ScreenRectOf(o)},
                               {"components", ComponentNames(o)}});
            if (const auto* text = o.GetComponent<engine::Text>()) {
                objects.back()["textWidth"] = TextWidthOf(engine, *text);
                objects.back()["textAlign"] = std::string(engine::EnumNames(text->alignment)[static_cast<std::size_t>(text->alignment)]);
            }
        });
    }
    return {{"objects", objects}};
}

nlohmann::ordered_json SelectedCell(const BoardHint& hint) {
    const GamePiece* piece = hint.SelectedPiece();
    if (!piece) return nullptr;
    return nlohmann::ordered_json::array({piece->xIndex, piece->yIndex});
}

// The hint as the player sees it: the two cells of the swap that pulses (from the drag's first
// cell), or null while none does, how much they are grown now, how long the board has waited
// for a press, and the cell of the piece a first tap selected (null while none is).
std::optional<nlohmann::ordered_json> Hint(engine::Engine& engine, std::string& error) {
    const BoardHint* hint = engine.FindObjectOfType<BoardHint>();
    if (!hint) {
        error = "no active BoardHint in scene \"" + engine.ActiveScene().Name() + "\"";
        return std::nullopt;
    }
    nlohmann::ordered_json cells = nullptr;
    if (const auto& move = hint->Shown()) {
        cells = nlohmann::ordered_json::array({{move->fromX, move->fromY}, {move->toX, move->toY}});
    }
    return nlohmann::ordered_json{{"hint",
                                   {{"cells", cells},
                                    {"scale", Tidy(hint->PulseFactor())},
                                    {"idleSeconds", std::round(hint->IdleSeconds() * 1000) / 1000},
                                    {"selected", SelectedCell(*hint)}}}};
}

}  // namespace
// The replays the game asked to watch since the last such dump, oldest first: the level and
// score their file records, and the file's text.
nlohmann::ordered_json Watched(KeptReplayViewer& viewer) {
    auto all = nlohmann::ordered_json::array();
    while (auto text = viewer.TakeAsked()) {
        std::string error;
        const auto replay = replay::ReplayFile::Read(*text, error);
        nlohmann::ordered_json one;
        one["level"] = replay ? nlohmann::ordered_json(replay->level) : nlohmann::ordered_json();
        one["score"] = replay ? nlohmann::ordered_json(replay->result.score) : nlohmann::ordered_json();
        one["replay"] = *text;
        all.push_back(std::move(one));
    }
    return {{"watched", all}};
}

std::optional<nlohmann::ordered_json> DumpOf(GameHost& host, const std::string& what, const std::string& object,
                                             std::string& error) {
    auto& engine = host.GetEngine();
    if (what == "settings") return Settings(host.Store());
    if (what == "scene") {
        return nlohmann::ordered_json{
            {"scene", {{"name", engine.ActiveScene().Name()}, {"buildIndex", engine.ActiveScene().BuildIndex()}}}};
    }
    if (what == "log") return Log(engine);
    if (what == "sounds") return Sounds(engine);
    if (what == "services") {
        if (engine::RecordingGameServices* services = host.RecordedServices()) return Services(*services);
        error = "the game services record nothing on the desktop";
        return std::nullopt;
    }
    if (what == "watched") return Watched(host.Viewer());
    if (what == "notifications") {
        if (engine::RecordingNotifications* notifications = host.RecordedNotifications()) {
            return Notifications(*notifications);
        }
        error = "the notifications are shown, not recorded, on the desktop and in the page";
        return std::nullopt;
    }
    if (what == "board") return DumpBoard(engine, error);
    if (what == "objects") return Objects(engine);
    if (what == "hud") return DumpHud(engine, error);
    if (what == "hint") return Hint(engine, error);
    if (what == "text" || what == "object") {
        // Dumps also show switched-off objects (a hidden counter reads "active": false).
        engine::GameObject* o = engine.FindIncludingInactive(object);
        if (!o) {
            error = "no object \"" + object + "\"";
            return std::nullopt;
        }
        if (what == "object") return Object(*o);
        auto* text = o->GetComponent<engine::Text>();
        if (!text) {
            error = "object \"" + object + "\" has no Text";
            return std::nullopt;
        }
        return nlohmann::ordered_json{
            {"text", {{"object", object}, {"value", text->GetText()}, {"active", text->IsActiveAndEnabled()}}}};
    }
    error = "unknown dump \"" + what + "\"";
    return std::nullopt;
}

}  // namespace orbita::app
