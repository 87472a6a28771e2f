#pragma once
// The desktop backend: an SDL2 window whose shape decides the logical screen's height, as a
// phone's viewport does (540 wide, 960 to 1260 tall, letterboxed beyond), and follows it when
// resized; mouse, touch and keys as pointer and key events, and a sound device.
//
// What this backend cannot do:
// - Place sounds: every source plays centred, whatever its position. Without a sound device
//   SDL's dummy driver takes the voices and plays nothing.
// - Mipmaps: a sprite drawn far smaller than its texture shimmers a little; paint looks at
//   about their drawn size ("pixels").
// - Clip or wrap text: a text wider than its rect runs over it; only '\n' breaks lines.
//   A radial fill on a text is ignored, with a warning.
// - Multi-touch: only the first finger down drives the pointer until it lifts. A touch on a
//   letterbox bar lands on the nearest screen edge (SDL clamps it there).
// - Run twice in one process: SDL is started and stopped by the backend.
//
//   SdlBackend backend(engine.Assets(), engine.GetLog());
//   if (!backend.IsOpen()) return 1;
//   while (!engine.GetInput().QuitRequested()) {
//       backend.PollEvents(engine.GetInput());
//       engine.Step(backend.FrameSeconds());
//       engine.BuildDrawList(frame);
//       backend.Present(frame);
//   }

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Backend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlAudioDevice;
class SdlSpriteCache;
class SdlTextCache;

class SdlBackend : public Backend {
public:
    // The window opens with the viewport's shape (540 × 960 by default), smaller on a small display.
    SdlBackend(const AssetLibrary& assets, Log& log, const std::string& title = "Orbita", Vec2 viewport = {540, 960});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // False when SDL could not open a window and renderer (the reason is in the log).
    bool IsOpen() const { return m_renderer != nullptr; }

    void PollEvents(Input& input) override;
    void Present(const DrawList& frame) override;
    double FrameSeconds() override;
    bool IsHeadless() const override { return false; }

    // Writes the last presented frame, letterbox bars included, at the window's pixel size.
    bool SaveScreenshot(const std::filesystem::path& png);
    // Window pixels per logical pixel.
    float OutputScale() const;
    // The software mixer; null when the window could not be opened.
    AudioOutput* Audio() override;

private:
    bool HasDisplay();
    bool OpenWindow(const std::string& title);
    void FollowWindowSize();
    void SetLogicalHeight(float height);
    void ReleaseFinger(Input& input);
    void Draw(const DrawList& frame);
    void DrawSprite(const DrawItem& item);
    void DrawRect(const DrawItem& item);
    // A triangle fan over the part of the item's rect swept clockwise from 12 o'clock.
    void DrawFan(SDL_Texture* texture, const DrawItem& item, float fill);
    void ProbeVsync();
    void PaceWithoutVsync();
    void WarnOnce(const std::string& text);

    const AssetLibrary& m_assets;
    Log& m_log;
    bool m_sdl = false;
    bool m_image = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<SdlAudioDevice> m_audio;
    std::unique_ptr<SdlSpriteCache> m_sprites;
    std::unique_ptr<SdlTextCache> m_text;
    bool m_vsync = false;
    double m_minFrameSeconds = 1.0 / 60;
    std::uint64_t m_lastPresent = 0;
    int m_vsyncProbed = 0;
    int m_vsyncTooFast = 0;
    std::uint64_t m_lastFrameCounter = 0;
    std::optional<std::int64_t> m_finger;  // the finger that drives the pointer
    Vec2 m_fingerAt;                       // where it was last seen
    DrawList m_lastFrame;                  // redrawn for a screenshot: a presented buffer is gone
    std::set<std::string> m_warned;
    Vec2 m_viewport;
    Screen m_screen;  // what the window's shape asks for
    int m_logicalHeight = 0;
};

}  // namespace engine
