/*
 * Steps a replay's player at the viewer's speed and draws its picture with a banner on top. Each
 * call to Frame first turns the window's events into flags and a speed, then works out how many
 * fixed steps are due and runs them. The player has an engine of its own, so code that touches it
 * takes an EngineTurn, which ends with its scope. Begin has to succeed before the first Frame;
 * Open does both the parsing and the beginning for callers that hold text.
 */
#include "app/ReplayWatch.h"

#include <algorithm>

#include "engine/core/DrawList.h"
#include "engine/core/EngineTurn.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/RectTransform.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"

namespace orbita::app {

using engine::EngineTurn;

namespace {

// The level's own way out, which a viewer's tap on leaves the replay.
constexpr const char* EXIT_BUTTON = "MapButton";

}  // namespace

ReplayWatch::ReplayWatch(replay::Replay replay, bool leaveAfterEnd) : m_leaveAfterEnd(leaveAfterEnd) {
    // The new engine makes itself current.
    EngineTurn keep(nullptr);
    // Built while `keep` is in scope, so the caller's engine is current again once the constructor
    // returns.
    m_player = std::make_unique<replay::ReplayPlayer>(std::move(replay), replay::DefaultAssetsDir());
}

std::unique_ptr<ReplayWatch> ReplayWatch::Open(const std::string& text, bool leaveAfterEnd, std::string& error) {
    auto replay = replay::ReplayFile::Read(text, error);
    if (!replay) return nullptr;
    auto watch = std::make_unique<ReplayWatch>(std::move(*replay), leaveAfterEnd);
    if (!watch->Begin(error)) return nullptr;
    return watch;
}

// Defined here, where ReplayPlayer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ReplayWatch::~ReplayWatch() = default;

bool ReplayWatch::Begin(std::string& error) {
    EngineTurn turn(&m_player->GetEngine());
    return m_player->Begin(error);
}

bool ReplayWatch::Frame(const std::vector<engine::InputEvent>& events, double seconds) {
    Take(events);
    if (m_left) return false;
    EngineTurn turn(&m_player->GetEngine());
    // The speed scales the elapsed time and leaves the step alone, so the replay's own frames are
    // the same at x8 as at x1.
    const int due = m_steps.Take(seconds * m_speed);
    if (!m_paused && due > 0) PassIdleStretch();
    // While paused the due steps are dropped, and a press of the right arrow gives exactly one.
    for (int k = m_paused ? (m_stepOne ? 1 : 0) : due; k > 0; --k) StepOne();
    ++m_shown;
    // This frame is still drawn, as the call returns true; the next call returns false.
    if (m_leaveAfterEnd && m_afterEnd >= END_FRAMES_SHOWN) m_left = true;
    return true;
}

std::int64_t ReplayWatch::ReplayFrame() const { return m_player->Frame(); }

bool ReplayWatch::Matches() const { return m_player->Matches(); }

engine::Engine& ReplayWatch::GetEngine() { return m_player->GetEngine(); }

void ReplayWatch::Draw(engine::DrawList& list) {
    {
        EngineTurn turn(&m_player->GetEngine());
        m_player->GetEngine().BuildDrawList(list);
    }
    // Added after the picture so that it lies over it; it needs no engine, so the turn has already
    // ended.
    DrawBanner(list);
}

std::string ReplayWatch::BannerText() const {
    std::string text = "Repetición";
    if (m_paused) return text + " (pausa)";
    if (m_speed > 1) text += " x" + std::to_string(static_cast<int>(m_speed));
    // The speed is a power of two between 1/8 and 8, so the casts lose nothing: 0.125 gives 1 /
    // 0.125 = 8, shown as "x1/8".
    if (m_speed < 1) text += " x1/" + std::to_string(static_cast<int>(1 / m_speed));
    return text;
}

void ReplayWatch::DrawBanner(engine::DrawList& list) const {
    // Beside the level's own "‹", over nothing the level shows there: what is watched is no play.
    const engine::Rect banner{180, 178, 180, 48};
    engine::DrawItem back;
    back.kind = engine::DrawItem::Kind::Rect;
    back.rect = banner;
    back.color = {0.05f, 0.07f, 0.2f, 0.85f};
    list.items.push_back(back);
    engine::DrawItem label;
    label.kind = engine::DrawItem::Kind::Text;
    label.rect = banner;
    label.text = BannerText();
    label.fontSize = 22;
    label.bold = true;
    label.color = {1.0f, 0.84f, 0.35f, 1};
    list.items.push_back(std::move(label));
}

void ReplayWatch::StepOne() {
    if (m_player->Ended()) {
        m_player->StepAfterEnd();
        ++m_afterEnd;
    } else {
        m_player->StepFrame();
        // The frame that reaches the end counts as the first of the frames after it.
        if (m_player->Ended()) ++m_afterEnd;
    }
}

// With 120 idle and 30 lead frames, a replay at frame 100 whose next input is at 400 has 300 to
// wait, so it steps on to 370 at once. Idleness is asked again before each step, so the skip stops
// as soon as something moves.
void ReplayWatch::PassIdleStretch() {
    const auto next = m_player->NextInputFrame();
    if (!next || *next - m_player->Frame() <= IDLE_FRAMES || !m_player->IsIdle()) return;
    while (m_player->Frame() < *next - LEAD_FRAMES && m_player->IsIdle() && !m_player->Ended()) m_player->StepFrame();
}

void ReplayWatch::Take(const std::vector<engine::InputEvent>& events) {
    using Type = engine::InputEvent::Type;
    // Cleared on each call, so one key press steps one frame and not one per shown frame.
    m_stepOne = false;
    for (const auto& e : events) {
        if (e.type == Type::Quit || e.type == Type::Back) m_left = true;
        if (e.type == Type::Quit) m_closed = true;
        if (e.type == Type::Pointer && e.pointer.type == engine::PointerEvent::Type::Up) {
            const auto exit = ExitRect();
            // The release decides, wherever the press began.
            if (exit && exit->Contains(e.pointer.screen)) m_left = true;
        }
        if (e.type != Type::Key) continue;
        if (e.key == engine::Key::Space) m_paused = !m_paused;
        if (e.key == engine::Key::Right && m_paused) m_stepOne = true;
        if (e.key == engine::Key::Plus) m_speed = std::min(m_speed * 2, 8.0);
        if (e.key == engine::Key::Minus) m_speed = std::max(m_speed / 2, 0.125);
    }
}

std::optional<engine::Rect> ReplayWatch::ExitRect() {
    EngineTurn turn(&m_player->GetEngine());
    const engine::GameObject* button = m_player->GetEngine().Find(EXIT_BUTTON);
    const auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    return rect->ScreenRect();
}

}  // namespace orbita::app
