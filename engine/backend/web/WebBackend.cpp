#include "engine/backend/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/backend/web/WebAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/data/AssetLibrary.h"
#include "engine/render/ShapePainter.h"

namespace engine {

namespace {

// clang-format off
// Which painter orbita_paint_init chose, for the log.
EM_JS(int, orbita_paint_is_webgl2, (), { return Module.orbitaPaint && Module.orbitaPaint.kind === "webgl2" ? 1 : 0; });

// The page's side of the drawing: WebGL 2 (gl_painter.js) or else a Canvas 2D context, the
// sprites as small canvases (with tinted copies made on demand) and the shipped font.
// Coordinates are logical pixels.
EM_JS(void, orbita_paint_init, (), {
    const canvas = document.getElementById("canvas");
    // The part of the window the player sees (a phone's toolbars come and go) and the insets its
    // notch and corners keep, in CSS pixels; the canvas is sized to it here, so the picture and
    // the taps use the same numbers.
    const probe = document.createElement("div");
    probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
        "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
    document.body.appendChild(probe);
    const view = {width: 1, height: 1, top: 0, right: 0, bottom: 0, left: 0};
    const measure = () => {
        const v = window.visualViewport;
        view.width = v ? v.width : window.innerWidth;
        view.height = v ? v.height : window.innerHeight;
        const style = getComputedStyle(probe);
        for (const side of ["top", "right", "bottom", "left"]) view[side] = parseFloat(style["padding-" + side]) || 0;
        if (canvas.style.width !== view.width + "px") canvas.style.width = view.width + "px";
        if (canvas.style.height !== view.height + "px") canvas.style.height = view.height + "px";
    };
    measure();
    window.addEventListener("resize", measure);
    window.addEventListener("orientationchange", measure);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", measure);
    Module.orbitaView = view;
    // The insets change without a resize (a status bar shown, a notch's override in a test).
    Module.orbitaMeasure = measure;
    const font = new FontFace("Orbita Sans", FS.readFile("/assets/fonts/DejaVuSans.ttf"));
    const bold = new FontFace("Orbita Sans", FS.readFile("/assets/fonts/DejaVuSans-Bold.ttf"), {weight: "bold"});
    // A picture drawn before the font arrived is drawn again once it has.
    [font, bold].forEach((f) => {
        document.fonts.add(f);
        f.load().then(() => {
            if (Module.orbitaPaint.fontsChanged) Module.orbitaPaint.fontsChanged();
            Module.orbitaPaint.stale = true;
        });
    });
    // WebGL 2 (gl_painter.js) where the browser has it, unless the address asks for ?canvas=2d.
    const fontCss = "'Orbita Sans', 'DejaVu Sans', sans-serif";
    const wants2d = new URLSearchParams(window.location.search).get("canvas") === "2d";
    const gl = !wants2d && typeof OrbitaGlPainter === "function" ? OrbitaGlPainter(canvas, fontCss) : null;
    if (gl) {
        Module.orbitaPaint = gl;
        return;
    }
    const ctx = canvas.getContext("2d", {alpha: false});
    const images = [null];
    const tinted = new Map();
    let calls = 0;  // canvas draws in the frame, for the page's measures
    const work = {drawCalls: 0, items: 0};  // and since the page opened
    const css = (r, g, b, a) => "rgba(" + r + "," + g + "," + b + "," + (a / 255) + ")";
    // Multiplies a sprite by a colour, as a texture's colour modulation does.
    const tint = (id, r, g, b) => {
        if (r === 255 && g === 255 && b === 255) return images[id];
        const key = id + ":" + r + ":" + g + ":" + b;
        let out = tinted.get(key);
        if (out) return out;
        if (tinted.size > 1024) tinted.clear();
        const src = images[id];
        out = document.createElement("canvas");
        out.width = src.width;
        out.height = src.height;
        const c = out.getContext("2d");
        c.drawImage(src, 0, 0);
        c.globalCompositeOperation = "multiply";
        c.fillStyle = css(r, g, b, 255);
        c.fillRect(0, 0, out.width, out.height);
        c.globalCompositeOperation = "destination-in";
        c.drawImage(src, 0, 0);
        tinted.set(key, out);
        return out;
    };
    // Turns about the rect's centre (counter-clockwise degrees) and clips to the part swept
    // clockwise from 12 o'clock; then the caller draws the rect around (0, 0).
    const place = (x, y, w, h, rotation, fill) => {
        ctx.translate(x + w / 2, y + h / 2);
        if (rotation !== 0) ctx.rotate(-rotation * Math.PI / 180);
        if (fill < 1) {
            const r = Math.hypot(w, h);
            ctx.beginPath();
            ctx.moveTo(0, 0);
            ctx.arc(0, 0, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fill);
            ctx.closePath();
            ctx.clip();
        }
    };
    Module.orbitaPaint = {
        kind: "canvas2d", canvas, ctx, stale: false, drawCalls: () => calls, work: () => Object.assign({}, work),
        image(width, height, pixels) {
            const c = document.createElement("canvas");
            c.width = width;
            c.height = height;
            const data = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(pixels, pixels + width * height * 4)),
                                       width, height);
            c.getContext("2d").putImageData(data, 0, 0);
            images.push(c);
            return images.length - 1;
        },
        begin(width, height, scale, x, y, r, g, b, screenHeight) {
            // A new size clears the canvas and its whole state, so the frame's state is saved after.
            if (canvas.width !== width || canvas.height !== height) {
                canvas.width = width;
                canvas.height = height;
            }
            calls = 2;
            ctx.save();
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.fillStyle = "#000";
            ctx.fillRect(0, 0, width, height);
            ctx.setTransform(scale, 0, 0, scale, x, y);
            ctx.beginPath();
            ctx.rect(0, 0, 540, screenHeight);
            ctx.clip();
            ctx.fillStyle = css(r, g, b, 255);
            ctx.fillRect(0, 0, 540, screenHeight);
            ctx.imageSmoothingEnabled = true;
            ctx.imageSmoothingQuality = "high";
        },
        end() {
            ctx.restore();
            work.drawCalls += calls;
            work.items += calls;
        },
        sprite(id, x, y, w, h, rotation, fill, r, g, b, a) {
            ctx.save();
            place(x, y, w, h, rotation, fill);
            ctx.globalAlpha = a / 255;
            ctx.scale(Math.sign(w), Math.sign(h));
            const aw = Math.abs(w);
            const ah = Math.abs(h);
            ctx.drawImage(tint(id, r, g, b), -aw / 2, -ah / 2, aw, ah);
            ++calls;
            ctx.restore();
        },
        rect(x, y, w, h, rotation, fill, r, g, b, a) {
            ctx.save();
            place(x, y, w, h, rotation, fill);
            ctx.fillStyle = css(r, g, b, a);
            ctx.fillRect(-Math.abs(w) / 2, -Math.abs(h) / 2, Math.abs(w), Math.abs(h));
            ++calls;
            ctx.restore();
        },
        // Lines of DejaVu Sans' height (1.164 em, its ascent 0.928 em), the block centred in the
        // rect, each line aligned in it, as the desktop lays them out.
        text(utf8, x, y, w, h, rotation, size, align, isBold, r, g, b, a) {
            const lines = UTF8ToString(utf8).split("\n");
            const skip = 1.164 * size;
            const top = y + (h - lines.length * skip) / 2;
            ctx.save();
            ctx.translate(x + w / 2, y + h / 2);
            if (rotation !== 0) ctx.rotate(-rotation * Math.PI / 180);
            ctx.translate(-(x + w / 2), -(y + h / 2));
            ctx.font = (isBold ? "bold " : "") + size + "px 'Orbita Sans', 'DejaVu Sans', sans-serif";
            ctx.fillStyle = css(r, g, b, a);
            ctx.textBaseline = "alphabetic";
            ctx.textAlign = ["left", "center", "right"][align];
            const at = [x, x + w / 2, x + w][align];
            lines.forEach((line, i) => ctx.fillText(line, at, top + i * skip + 0.928 * size));
            calls += lines.length;
            ctx.restore();
        },
    };
});

EM_JS(void, orbita_paint_begin, (int width, int height, double scale, double x, double y, int r, int g, int b,
                                 double screenHeight), {
    Module.orbitaPaint.begin(width, height, scale, x, y, r, g, b, screenHeight);
});
EM_JS(void, orbita_paint_end, (), { Module.orbitaPaint.end(); });
EM_JS(bool, orbita_paint_take_stale, (), {
    const stale = Module.orbitaPaint.stale;
    Module.orbitaPaint.stale = false;
    return stale;
});
EM_JS(int, orbita_paint_image, (int width, int height, const std::uint8_t* pixels), {
    return Module.orbitaPaint.image(width, height, pixels);
});
EM_JS(void, orbita_paint_sprite, (int id, float x, float y, float w, float h, float rotation, float fill,
                                  int r, int g, int b, int a), {
    Module.orbitaPaint.sprite(id, x, y, w, h, rotation, fill, r, g, b, a);
});
EM_JS(void, orbita_paint_rect, (float x, float y, float w, float h, float rotation, float fill,
                                int r, int g, int b, int a), {
    Module.orbitaPaint.rect(x, y, w, h, rotation, fill, r, g, b, a);
});
EM_JS(void, orbita_paint_text, (const char* text, float x, float y, float w, float h, float rotation, float size,
                                int align, int bold, int r, int g, int b, int a), {
    Module.orbitaPaint.text(text, x, y, w, h, rotation, size, align, bold, r, g, b, a);
});
EM_JS(void, orbita_view, (double* out), {
    Module.orbitaMeasure();
    const v = Module.orbitaView;
    HEAPF64.set([v.width, v.height, v.top, v.right, v.bottom, v.left], out >> 3);
});
// clang-format on

int ToByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

WebBackend* Self(void* data) { return static_cast<WebBackend*>(data); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    if (e->button != 0) return EM_FALSE;
    using T = PointerEvent::Type;
    const T kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? T::Down : type == EMSCRIPTEN_EVENT_MOUSEUP ? T::Up : T::Move;
    Self(data)->OnPointer(kind, e->clientX, e->clientY);
    return EM_TRUE;
}

// Every touch is the page's: no scrolling, no zoom, no mouse events made up from it.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    using T = PointerEvent::Type;
    const T kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? T::Down : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? T::Move : T::Up;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) Self(data)->OnTouch(kind, t.identifier, t.clientX, t.clientY);
    }
    return EM_TRUE;
}

std::optional<Key> KeyFor(std::string_view name) {
    if (name == "ArrowLeft") return Key::Left;
    if (name == "ArrowRight") return Key::Right;
    if (name == "ArrowUp") return Key::Up;
    if (name == "ArrowDown") return Key::Down;
    if (name == " ") return Key::Space;
    if (name == "Enter") return Key::Return;
    if (name == "Escape") return Key::Escape;
    return std::nullopt;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* data) {
    if (e->repeat) return EM_FALSE;
    const std::optional<Key> key = KeyFor(e->key);
    if (!key) return EM_FALSE;  // the browser's own keys (reload, zoom) keep working
    Self(data)->OnKey(*key);
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* data) {
    Self(data)->OnFocusLost();
    return EM_FALSE;
}

EM_BOOL OnHidden(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    if (e->hidden) Self(data)->OnFocusLost();
    return EM_FALSE;
}

}  // namespace

WebBackend::WebBackend(const AssetLibrary& assets, Log& log) : m_assets(assets), m_log(log) {
    orbita_paint_init();
    m_audio = std::make_unique<WebAudioOutput>(assets, log);
    const char* canvas = "#canvas";
    emscripten_set_mousedown_callback(canvas, this, true, OnMouse);
    // Moves and releases off the canvas still belong to a drag that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouse);
    emscripten_set_touchstart_callback(canvas, this, true, ::engine::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, true, ::engine::OnTouch);
    emscripten_set_touchend_callback(canvas, this, true, ::engine::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, true, ::engine::OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, ::engine::OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnBlur);
    emscripten_set_visibilitychange_callback(this, true, OnHidden);
    Measure();
    Fit(Screen::DESIGN_HEIGHT);
    m_log.Line(std::string("Web backend: ") + (orbita_paint_is_webgl2() ? "WebGL 2" : "Canvas 2D") + ", " + std::to_string(static_cast<int>(m_view.width)) + "x" +
               std::to_string(static_cast<int>(m_view.height)) + " CSS pixels at " + std::to_string(m_box.ratio) +
               " pixels each");
}

WebBackend::~WebBackend() { emscripten_html5_remove_all_event_listeners(); }

AudioOutput* WebBackend::Audio() { return m_audio.get(); }

// The screen the view asks for: 540 wide, as tall as its aspect makes it, with the notch's and
// the home bar's insets; the game lays out on it from the next frame's input step.
void WebBackend::Measure() {
    double v[6];
    orbita_view(v);
    m_view = {.width = v[0], .height = v[1], .top = v[2], .right = v[3], .bottom = v[4], .left = v[5]};
    m_screen = Screen::ForViewport(m_view.width, m_view.height, m_view.top, m_view.bottom);
}

// A screen of that height as large as it fits in the whole view, centred: the screen the view
// asks for fills it; a wider view (a tablet) or a replay of another height is letterboxed. The
// view is the one the frame's input step measured: a measure reads the page's style, so once a
// frame is enough.
void WebBackend::Fit(float screenHeight) {
    m_box.ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, MAX_PIXEL_RATIO);
    m_box.height = screenHeight;
    const double r = m_box.ratio;
    const double w = std::max(1.0, m_view.width * r);
    const double h = std::max(1.0, m_view.height * r);
    m_box.scale = std::min(w / Screen::WIDTH, h / screenHeight);
    // Whole canvas pixels: a screen edge that starts inside a pixel leaves a seam where what
    // lies under a bar at that edge (the map's header) shows through.
    m_box.x = std::round((w - Screen::WIDTH * m_box.scale) / 2);
    m_box.y = std::round((h - screenHeight * m_box.scale) / 2);
}

Vec2 WebBackend::ToLogical(double cssX, double cssY) const {
    const double x = (cssX * m_box.ratio - m_box.x) / m_box.scale;
    const double y = (cssY * m_box.ratio - m_box.y) / m_box.scale;
    // As on the desktop: a point on a letterbox bar lands on the nearest screen edge.
    return {static_cast<float>(std::clamp(x, 0.0, static_cast<double>(Screen::WIDTH))),
            static_cast<float>(std::clamp(y, 0.0, m_box.height))};
}

Vec2 WebBackend::ToCss(Vec2 logical) const {
    return {static_cast<float>((logical.x * m_box.scale + m_box.x) / m_box.ratio),
            static_cast<float>((logical.y * m_box.scale + m_box.y) / m_box.ratio)};
}

void WebBackend::Queue(PointerEvent::Type type, Vec2 at) {
    InputEvent e;
    e.type = InputEvent::Type::Pointer;
    e.pointer.type = type;
    e.pointer.screen = at;
    m_pending.push_back(e);
}

void WebBackend::OnPointer(PointerEvent::Type type, double cssX, double cssY) {
    if (m_finger) return;  // a finger drives the pointer
    if (type == PointerEvent::Type::Down) m_mouseDown = true;
    if (type == PointerEvent::Type::Up) {
        if (!m_mouseDown) return;
        m_mouseDown = false;
    }
    Queue(type, ToLogical(cssX, cssY));
}

void WebBackend::OnTouch(PointerEvent::Type type, std::int64_t finger, double cssX, double cssY) {
    if (type == PointerEvent::Type::Down) {
        if (m_finger || m_mouseDown) return;
        m_finger = finger;
    } else if (m_finger != finger) {
        return;
    }
    if (type == PointerEvent::Type::Up) m_finger.reset();
    m_fingerAt = ToLogical(cssX, cssY);
    Queue(type, m_fingerAt);
}

void WebBackend::OnKey(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = key;
    m_pending.push_back(e);
}

// A lift that happens while the page is away never arrives: end the touch here, or no finger
// could drive the pointer again.
void WebBackend::OnFocusLost() {
    if (!m_finger) return;
    m_finger.reset();
    Queue(PointerEvent::Type::Up, m_fingerAt);
}

void WebBackend::PollEvents(Input& input) {
    // Back from out of sight the first frame counts as one: the engine held its time meanwhile.
    if (m_page.Poll(m_pending)) m_lastNow = 0;
    for (const InputEvent& e : m_pending) input.Queue(e);
    m_pending.clear();
    Measure();
    input.QueueScreen(m_screen);
}

double WebBackend::FrameSeconds() {
    const double now = emscripten_get_now();
    const double last = std::exchange(m_lastNow, now);
    if (last == 0) return 1.0 / 60;
    // A tab in the background gets no frames: coming back must not throw the game far ahead.
    return std::clamp((now - last) / 1000.0, 0.0, 0.1);
}

void WebBackend::WarnOnce(const std::string& text) {
    if (m_warned.insert(text).second) m_log.Warning("Web backend: " + text);
}

int WebBackend::SpriteImage(SpriteRef sprite) {
    const SpriteDesc* desc = m_assets.Sprite(sprite);
    if (!desc) return 0;
    const auto index = static_cast<std::size_t>(sprite.id);
    if (index >= m_images.size()) m_images.resize(index + 1, 0);
    if (m_images[index] != 0) return m_images[index];
    ShapeLook look;
    std::string error;
    if (desc->look.is_object() && desc->look.contains("file")) {
        WarnOnce("sprite \"" + desc->name + "\": looks from files are not drawn in the browser; drawn white");
    } else if (!ParseShapeLook(desc->look, look, error)) {
        WarnOnce("sprite \"" + desc->name + "\": " + error + "; drawn white");
        look = ShapeLook{};
    }
    const PaintedImage image = PaintShape(look);
    m_images[index] = orbita_paint_image(image.width, image.height, image.rgba.data());
    return m_images[index];
}

bool WebBackend::PaintAhead(const std::vector<SpriteRef>& order) {
    for (; m_paintedAhead < order.size(); ++m_paintedAhead) {
        const SpriteRef sprite = order[m_paintedAhead];
        const auto index = static_cast<std::size_t>(sprite.id);
        if (index < m_images.size() && m_images[index] != 0) continue;
        SpriteImage(sprite);
        ++m_paintedAhead;
        return true;
    }
    return false;
}

void WebBackend::Present(const DrawList& frame) {
    const Letterbox box = m_box;
    const View view = m_view;
    Fit(frame.screen.height);
    // A still screen (a board at rest, a menu) is not drawn again: the canvas keeps its picture.
    const bool stale = orbita_paint_take_stale();
    if (m_drawn && !stale && frame == m_last && m_box == box && m_view == view) {
        ++m_framesKept;
        return;
    }
    m_drawn = true;
    m_last = frame;
    const double w = std::max(1.0, m_view.width * m_box.ratio);
    const double h = std::max(1.0, m_view.height * m_box.ratio);
    orbita_paint_begin(static_cast<int>(w), static_cast<int>(h), m_box.scale, m_box.x, m_box.y,
                       ToByte(frame.background.r), ToByte(frame.background.g), ToByte(frame.background.b),
                       frame.screen.height);
    for (const DrawItem& item : frame.items) {
        const Rect& r = item.rect;
        const Color& c = item.color;
        if (item.radialFill <= 0) continue;
        const float fill = std::min(item.radialFill, 1.0f);
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                if (r.w == 0 || r.h == 0) break;
                if (const int id = SpriteImage(item.sprite)) {
                    orbita_paint_sprite(id, r.x, r.y, r.w, r.h, item.rotation, fill, ToByte(c.r), ToByte(c.g),
                                        ToByte(c.b), ToByte(c.a));
                }
                break;
            case DrawItem::Kind::Rect:
                orbita_paint_rect(r.x, r.y, r.w, r.h, item.rotation, fill, ToByte(c.r), ToByte(c.g), ToByte(c.b),
                                  ToByte(c.a));
                break;
            case DrawItem::Kind::Text:
                if (item.text.empty()) break;
                if (item.radialFill < 1) WarnOnce("a radial fill on a text is ignored (\"" + item.text + "\")");
                orbita_paint_text(item.text.c_str(), r.x, r.y, r.w, r.h, item.rotation, item.fontSize,
                                  static_cast<int>(item.align), item.bold ? 1 : 0, ToByte(c.r), ToByte(c.g),
                                  ToByte(c.b), ToByte(c.a));
                break;
        }
    }
    orbita_paint_end();
}

}  // namespace engine
