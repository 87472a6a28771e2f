// Orbita in a browser page: the game host on the web backend, one frame per animation frame.
// The page's script reaches the running game through orbita_query (app/web/index.html).

#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/Dumps.h"
#include "app/GameHost.h"
#include "app/KeptReplayViewer.h"
#include "app/ReplayWatch.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/web/WebBackend.h"
#include "engine/core/Camera.h"
#include "engine/core/FixedStep.h"
#include "engine/platform/LocalStorageArea.h"
#include "engine/platform/StorageServicesRecord.h"
#include "engine/platform/WebBrowserOpener.h"
#include "engine/platform/WebHttpClient.h"
#include "engine/platform/WebNotifications.h"
#include "game/board/Board.h"
#include "game/board/Tile.h"
#include "game/progress/BackHandler.h"
#include "replay/GameEngine.h"
#include "replay/StorageReplayShelf.h"
#include "replay/VerifyReplay.h"

using namespace orbita::app;

namespace {

// clang-format off
EM_JS(double, orbita_url_seed, (), {
    const seed = new URLSearchParams(window.location.search).get("seed");
    const value = seed === null || seed === "" ? NaN : Number(seed);
    return Number.isSafeInteger(value) && value >= 0 && String(value) === seed ? value : -1;
});
EM_JS(int, orbita_url_dev, (), {
    return new URLSearchParams(window.location.search).get("dev") === "1" ? 1 : 0;
});
// The services server's address, or null when the page names none.
EM_JS(char*, orbita_url_services, (), {
    const url = new URLSearchParams(window.location.search).get("services");
    return url === null || url === "" ? 0 : allocateUTF8(url);
});
EM_JS(void, orbita_ready, (), {
    if (Module.onOrbitaReady) Module.onOrbitaReady();
});
// clang-format on

constexpr std::size_t FRAMES_KEPT = 600;
// Of a frame's time, what its own work leaves below this goes to readying the screens ahead.
constexpr double AHEAD_MS = 4;

std::optional<std::string> UrlServices() {
    char* url = orbita_url_services();
    if (!url) return std::nullopt;
    std::string text(url);
    std::free(url);
    return text;
}

struct Page {
    Page(std::uint64_t seed, bool developer)
        : host({.seed = seed,
                .recordPlatform = true,
                .developerMode = developer,
                .servicesRecord = [this] { return std::make_unique<engine::StorageServicesRecord>(storage); },
                .browserOpener = [](engine::Log& log) { return std::make_unique<engine::WebBrowserOpener>(log); },
                .notifications =
                    [](engine::SettingsStore& store, engine::Log& log, const engine::Clock& clock) {
                        auto notifications = std::make_unique<engine::WebNotifications>(store, log, clock);
                        notifications->ShowMissed();
                        return notifications;
                    },
                .servicesUrl = UrlServices(),
                .httpClient = [] { return std::make_unique<engine::WebHttpClient>(); },
                .replayShelf = [this] { return std::make_unique<orbita::replay::StorageReplayShelf>(storage); }}),
          backend(host.GetEngine().Assets(), host.GetEngine().GetLog()) {
        host.GetEngine().GetAudio().SetOutput(backend.Audio());
    }
    // Before the host, whose game service keeps its record in it.
    engine::LocalStorageArea storage;
    GameHost host;
    engine::WebBackend backend;
    engine::DrawList frame;
    // The game steps 1/60 s at a time, as everywhere, so that a play recorded here replays alike.
    engine::FixedStep steps;
    long frames = 0;
    // A replay the game asked to watch, shown instead of the game's frames until it is left.
    std::unique_ptr<ReplayWatch> watch;
    engine::Input watchInput;
    std::deque<std::array<double, 2>> times;  // per frame: its start and the milliseconds it took
};

// Set by main before the loop starts and before the page is told it is ready. Frame and Query use
// it unchecked, so queries belong after that call.
Page* g_page = nullptr;

// What the game asked to watch begins after the frame that asked, on an engine of its own.
void BeginAskedWatch() {
    auto asked = g_page->host.Viewer().TakeAsked();
    if (!asked) return;
    std::string error;
    g_page->watch = ReplayWatch::Open(*asked, true, error);
    if (!g_page->watch) g_page->host.GetEngine().GetLog().Warning("Replay refused: " + error);
}

// One frame of the replay watched; the game waits where it was, and the page's history entry
// is put back after the way back that leaves the replay.
void WatchFrame() {
    auto& page = *g_page;
    page.backend.PollEvents(page.watchInput);
    if (page.watch->Frame(page.watchInput.TakeQueued(), page.backend.FrameSeconds())) {
        page.watch->Draw(page.frame);
    } else {
        page.host.GetEngine().GetLog().Line("Replay: watched for " + std::to_string(page.watch->FramesShown()) +
                                            " frames; back to the game");
        page.watch.reset();
        page.host.GetEngine().BuildDrawList(page.frame);
    }
    page.backend.Present(page.frame);
    // A back while watching leaves the replay, never the page.
    page.backend.AfterFrame(false, [] { return false; });
}

void GameFrame() {
    auto& engine = g_page->host.GetEngine();
    g_page->backend.PollEvents(engine.GetInput());
    const engine::Scene* before = &engine.ActiveScene();
    for (int k = g_page->steps.Take(g_page->backend.FrameSeconds()); k > 0; --k) {
        g_page->host.Step(engine::FixedStep::SECONDS);
    }
    // A frame that built a new scene leaves the last picture up and draws the scene in the next:
    // the build and the new screen's first drawing (its texts into the atlas) are each as long
    // as a slow phone's frame, and together twice that. Only the picture waits; the steps do not.
    if (&engine.ActiveScene() == before) {
        engine.BuildDrawList(g_page->frame);
        g_page->backend.Present(g_page->frame);
    }
    g_page->backend.AfterFrame(engine.GetInput().TakeBackLeaves(),
                               [&engine] { return orbita::BackHandler::BackWouldLeave(engine); });
    BeginAskedWatch();
}

// Sprites of the scenes readied so far are painted first, then the next scene is parsed, so a
// screen change finds its data kept and its sprites made (engine::ScenesAhead).
void ReadyAhead(double begin) {
    auto& engine = g_page->host.GetEngine();
    while (emscripten_get_now() - begin < AHEAD_MS) {
        if (!g_page->backend.PaintAhead(engine.SpritesAhead()) && !engine.PrepareAhead()) return;
    }
}

void Frame() {
    const double begin = emscripten_get_now();
    if (g_page->watch) {
        WatchFrame();
    } else {
        GameFrame();
        ReadyAhead(begin);
    }
    ++g_page->frames;
    g_page->times.push_back({begin, emscripten_get_now() - begin});
    if (g_page->times.size() > FRAMES_KEPT) g_page->times.pop_front();
}

nlohmann::json CssPoint(engine::Vec2 logical) {
    const engine::Vec2 css = g_page->backend.ToCss(logical);
    return {{"css", {css.x, css.y}}, {"logical", {logical.x, logical.y}}};
}

nlohmann::json Query(const nlohmann::json& q) {
    std::string error;
    if (q.contains("dump")) {
        const std::string object = q.value("object", "");
        if (auto dump = DumpOf(g_page->host, q["dump"].get<std::string>(), object, error)) {
            return nlohmann::json::parse(dump->dump());
        }
        return {{"error", error}};
    }
    if (q.contains("tile")) {
        auto& engine = g_page->host.GetEngine();
        const auto* board = engine.FindObjectOfType<orbita::Board>();
        const engine::Camera* camera = engine.MainCamera();
        const auto* tile = board ? board->TileAt(q["tile"][0].get<int>(), q["tile"][1].get<int>()) : nullptr;
        if (!tile || !camera) return {{"error", "no tile there"}};
        return CssPoint(camera->WorldToScreen(tile->GetGameObject().GetTransform().Position()));
    }
    if (q.contains("point")) return CssPoint({q["point"][0].get<float>(), q["point"][1].get<float>()});
    if (q.contains("screen")) {
        const engine::Screen& s = g_page->host.GetEngine().GetInput().GetScreen();
        return {{"screen", {{"height", s.height}, {"safeTop", s.safeTop}, {"safeBottom", s.safeBottom}}},
                {"cssPerLogical", g_page->backend.ToCss({1, 0}).x - g_page->backend.ToCss({0, 0}).x}};
    }
    if (q.contains("load")) {
        // As the runner's load step: a scene at once, for the page's tests to visit every screen.
        const bool loaded = g_page->host.GetEngine().LoadSceneNow(q["load"].get<std::string>());
        return loaded ? nlohmann::json{{"loaded", true}} : nlohmann::json{{"error", "not loaded"}};
    }
    if (q.contains("frames")) {
        nlohmann::json times = nlohmann::json::array();
        for (const auto& t : g_page->times) times.push_back({t[0], t[1]});
        return {{"frames", g_page->frames}, {"kept", g_page->backend.FramesKept()}, {"times", times}};
    }
    if (q.contains("verifyReplay")) {
        // The page's own build of the game plays a replay back, as the server would.
        const auto v =
            orbita::replay::VerifyReplay(q["verifyReplay"].get<std::string>(), orbita::replay::DefaultAssetsDir());
        return {{"ok", v.ok},
                {"error", v.error},
                {"level", v.level},
                {"won", v.won},
                {"score", v.score},
                {"stars", v.stars},
                {"partedFrame", v.partedFrame}};
    }
    if (q.contains("watching")) {
        const auto& watch = g_page->watch;
        nlohmann::json answer{{"watching", watch != nullptr}, {"frame", watch ? watch->ReplayFrame() : 0}};
        if (const auto exit = watch ? watch->ExitRect() : std::nullopt) {
            answer["exit"] = CssPoint({exit->x + exit->w / 2, exit->y + exit->h / 2})["css"];
        }
        return answer;
    }
    if (q.contains("keptReplay")) {
        const auto text = g_page->host.Replays().LastPlay(q["keptReplay"].get<std::string>());
        return text ? nlohmann::json{{"replay", *text}} : nlohmann::json{{"error", "no replay kept"}};
    }
    return {{"error", "unknown query"}};
}

}  // namespace

// The page asks with a JSON object and gets one back, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orbita_query(const char* json) {
    // Static so that the returned pointer outlives the call; the next query overwrites the text.
    static std::string answer;
    try {
        answer = Query(nlohmann::json::parse(json)).dump();
    } catch (const std::exception& e) {
        answer = nlohmann::json{{"error", e.what()}}.dump();
    }
    return answer.c_str();
}

int main() {
    const double urlSeed = orbita_url_seed();
    // The URL reader gives -1 for a seed that is absent or not a plain whole number, such as 007,
    // and a random one is then drawn. Accepted seeds are at most 2^53 - 1, which a double holds
    // exactly, and 0 counts as given.
    const std::uint64_t seed = urlSeed >= 0 ? static_cast<std::uint64_t>(urlSeed) : std::random_device{}();
    // Lives as long as the page; every frame's writes are committed as it ends.
    g_page = new Page(seed, orbita_url_dev() != 0);
    g_page->host.GetEngine().GetLog().Line("Web: seed " + std::to_string(seed));
    if (!g_page->host.StartScene(std::nullopt, std::nullopt)) {
        g_page->host.GetEngine().GetLog().Warning("Web: the start scene could not be loaded");
        return 1;
    }
    // A rate of 0 ties Frame to the browser's animation frames. The last 0 lets this call return,
    // so the ready call below is reached, and the loop goes on after main has ended.
    emscripten_set_main_loop(Frame, 0, 0);
    orbita_ready();
    return 0;
}
