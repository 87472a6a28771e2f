#pragma once
// The browser backend (Emscripten): the page's canvas is the whole visible view, and the logical
// screen follows its aspect (540 wide, 960 to 1260 tall, the safe-area insets passed on), so a
// phone held upright from 9:16 to 9:21 is filled; a wider view (a tablet) is letterboxed at its
// sides, a taller one above and below. Drawn with WebGL 2
// (Canvas 2D where the browser lacks it) at the screen's own pixel density; touch and mouse are the one pointer, the arrows, space,
// Enter and Escape the keys, the page's history the way back (WebPageEvents); sound goes through
// WebAudioOutput. The page's script (app/web/index.html) owns the canvas element "#canvas".
//
// What this backend cannot do, as the desktop's:
// - Place sounds, clip or wrap text (only '\n' breaks lines); a radial fill on a text is
//   ignored.
// - Multi-touch: only the first finger down drives the pointer until it lifts; a touch on a
//   letterbox bar lands on the nearest screen edge.
// And of its own: sprites are the painted looks only (a look from a file is drawn white, with
// a warning), tinted copies are cached per colour.
//
//   WebBackend backend(engine.Assets(), engine.GetLog());
//   // every animation frame:
//   backend.PollEvents(engine.GetInput());
//   engine.Step(backend.FrameSeconds());
//   engine.BuildDrawList(frame);
//   backend.Present(frame);
//   backend.AfterFrame(engine.GetInput().TakeBackLeaves(), [&] { return BackWouldLeave(); });

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/web/WebPageEvents.h"
#include "engine/core/Backend.h"

namespace engine {

class WebAudioOutput;

class WebBackend : public Backend {
public:
    // Canvas pixels per CSS pixel at most. A 3x phone shows the 540-wide screen at 2.2 of its
    // pixels per logical one; at 2 it is 1.4, still sharper than the art, with 44 % of the pixels
    // to fill each drawn frame.
    static constexpr double MAX_PIXEL_RATIO = 2;

    WebBackend(const AssetLibrary& assets, Log& log);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void PollEvents(Input& input) override;
    void Present(const DrawList& frame) override;
    double FrameSeconds() override;
    bool IsHeadless() const override { return false; }
    AudioOutput* Audio() override;

    // From the page's event handlers: a point in CSS pixels of the canvas.
    void OnPointer(PointerEvent::Type type, double cssX, double cssY);
    void OnTouch(PointerEvent::Type type, std::int64_t finger, double cssX, double cssY);
    void OnKey(Key key);
    void OnFocusLost();
    // After each frame: whether back had nowhere to go (the page then leaves through its
    // history), and how to ask whether a back would leave the screen shown; see WebPageEvents.
    void AfterFrame(bool backLeaves, const std::function<bool()>& backWouldLeave) {
        m_page.AfterFrame(backLeaves, backWouldLeave);
    }
    // Where a logical point is on the page, in CSS pixels of the canvas (for the page's tests).
    Vec2 ToCss(Vec2 logical) const;
    // Frames presented without drawing, their picture the same as the last one's.
    long FramesKept() const { return m_framesKept; }
    // Paints the next sprite of `order` not made yet, between frames, so that a screen shows
    // without painting its sprites then; false once every one of them is made.
    bool PaintAhead(const std::vector<SpriteRef>& order);

private:
    struct Letterbox {
        double scale = 1;  // canvas pixels per logical pixel
        double x = 0;      // where the logical screen starts, in canvas pixels
        double y = 0;
        double ratio = 1;  // canvas pixels per CSS pixel
        double height = Screen::DESIGN_HEIGHT;  // of the logical screen drawn
        friend bool operator==(const Letterbox&, const Letterbox&) = default;
    };
    // What the page measures of its window, in CSS pixels.
    struct View {
        double width = 1;
        double height = 1;
        double top = 0;  // safe-area insets
        double right = 0;
        double bottom = 0;
        double left = 0;
        friend bool operator==(const View&, const View&) = default;
    };
    void Measure();
    void Fit(float screenHeight);
    Vec2 ToLogical(double cssX, double cssY) const;
    void Queue(PointerEvent::Type type, Vec2 at);
    int SpriteImage(SpriteRef sprite);
    void WarnOnce(const std::string& text);

    const AssetLibrary& m_assets;
    Log& m_log;
    std::unique_ptr<WebAudioOutput> m_audio;
    WebPageEvents m_page;
    Letterbox m_box;
    View m_view;
    Screen m_screen;  // what the view asks for
    DrawList m_last;  // the frame the canvas shows
    bool m_drawn = false;
    long m_framesKept = 0;
    std::vector<InputEvent> m_pending;
    std::optional<std::int64_t> m_finger;  // the finger that drives the pointer
    Vec2 m_fingerAt;
    bool m_mouseDown = false;
    std::vector<int> m_images;  // per sprite: the page's image id, 0 not made yet
    std::size_t m_paintedAhead = 0;  // how far PaintAhead has come through its order
    double m_lastNow = 0;
    std::set<std::string> m_warned;
};

}  // namespace engine
