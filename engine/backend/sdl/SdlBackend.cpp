#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <utility>

#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlSpriteCache.h"
#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/data/AssetLibrary.h"
#include "engine/core/Log.h"

// Geometry drawing, and mouse and finger coordinates already mapped to the logical screen.
#if !SDL_VERSION_ATLEAST(2, 0, 18)
#error "Orbita's SDL backend needs SDL 2.0.18 or later"
#endif

namespace engine {

namespace {

constexpr int LOGICAL_W = static_cast<int>(Screen::WIDTH);
constexpr int LOGICAL_H = static_cast<int>(Screen::DESIGN_HEIGHT);
constexpr int TITLE_BAR_ALLOWANCE = 48;  // usable bounds do not count the window's own frame

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

std::optional<Key> KeyFor(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;  // a phone's back button
        case SDLK_PLUS:
        case SDLK_EQUALS:  // + without shift on most layouts
        case SDLK_KP_PLUS:
            return Key::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        default:
            return std::nullopt;
    }
}

// The point where a ray from the centre at `angle` (clockwise from up) leaves a half-size box.
SDL_FPoint BoxEdge(float angle, float hw, float hh) {
    const float dx = std::sin(angle);
    const float dy = -std::cos(angle);
    const float tx = std::abs(dx) > 1e-6f ? hw / std::abs(dx) : std::numeric_limits<float>::infinity();
    const float ty = std::abs(dy) > 1e-6f ? hh / std::abs(dy) : std::numeric_limits<float>::infinity();
    const float t = std::min(tx, ty);
    return {dx * t, dy * t};
}

void QueuePointer(Input& input, const Screen& screen, PointerEvent::Type type, float x, float y) {
    InputEvent e;
    e.type = InputEvent::Type::Pointer;
    e.pointer.type = type;
    // A point on a letterbox bar lands on the nearest screen edge, as in the page: a replay
    // holds no point off the screen.
    e.pointer.screen = {std::clamp(x, 0.0f, Screen::WIDTH), std::clamp(y, 0.0f, screen.height)};
    input.Queue(e);
}

}  // namespace

SdlBackend::SdlBackend(const AssetLibrary& assets, Log& log, const std::string& title, Vec2 viewport)
    : m_assets(assets), m_log(log), m_viewport(viewport) {
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A mouse is a mouse: fingers come from touch screens only, so nothing arrives twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        m_log.Warning(std::string("SDL backend: cannot start SDL video (") + SDL_GetError() + ")");
        return;
    }
    m_sdl = true;
    if (!HasDisplay()) return;
    if (!OpenWindow(title)) return;
    m_image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!m_image) m_log.Warning(std::string("SDL backend: no PNG support (") + IMG_GetError() + ")");
    m_audio = std::make_unique<SdlAudioDevice>(m_assets, m_log);
    m_sprites = std::make_unique<SdlSpriteCache>(m_renderer, m_assets, m_log);
    m_text = std::make_unique<SdlTextCache>(m_renderer, m_assets.Root(), m_log);
}

SdlBackend::~SdlBackend() {
    // Textures belong to the renderer, so they go first.
    m_text.reset();
    m_sprites.reset();
    m_audio.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_image) IMG_Quit();
    if (m_sdl) SDL_Quit();
}

bool SdlBackend::HasDisplay() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // SDL falls back to a window nobody sees when there is no display; only a user who asks
    // for that (screenshots on a server) gets it.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        m_log.Warning("SDL backend: no display to open a window on (SDL_VIDEODRIVER=offscreen runs without one)");
        return false;
    }
    return true;
}

bool SdlBackend::OpenWindow(const std::string& title) {
    // The asked shape, drawn at one window pixel per logical pixel.
    const Screen asked = Screen::ForViewport(m_viewport.x, m_viewport.y);
    const float shown = static_cast<float>(Screen::ScaleIn(asked, m_viewport.x, m_viewport.y));
    int w = std::max(1, static_cast<int>(std::lround(m_viewport.x * shown)));
    int h = std::max(1, static_cast<int>(std::lround(m_viewport.y * shown)));
    SDL_Rect usable;
    // An offscreen display's size means nothing; screenshots there keep the logical size.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::string_view(driver) == "offscreen";
    if (!offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const float fit = std::min(static_cast<float>(usable.w) / static_cast<float>(w),
                                   static_cast<float>(usable.h - TITLE_BAR_ALLOWANCE) / static_cast<float>(h));
        if (fit < 1 && fit > 0) {
            w = std::max(1, static_cast<int>(static_cast<float>(w) * fit));
            h = std::max(1, static_cast<int>(static_cast<float>(h) * fit));
        }
    }
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        m_log.Warning(std::string("SDL backend: cannot open a window (") + SDL_GetError() + ")");
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, LOGICAL_W / 4, LOGICAL_H / 4);
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) {
        const std::string why = SDL_GetError();
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
        if (m_renderer) m_log.Line("SDL backend: no accelerated renderer (" + why + "); drawing in software");
    }
    if (!m_renderer) {
        m_log.Warning(std::string("SDL backend: cannot create a renderer (") + SDL_GetError() + ")");
        return false;
    }
    FollowWindowSize();
    SetLogicalHeight(m_screen.height);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_renderer, &info);
    m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0) {
        m_minFrameSeconds = 1.0 / mode.refresh_rate;
    }
    m_log.Line(std::string("SDL backend: ") + info.name + " renderer, window " + std::to_string(w) + "x" +
               std::to_string(h) + (m_vsync ? ", vsync" : ", no vsync: frames paced by the clock"));
    return true;
}

AudioOutput* SdlBackend::Audio() { return m_audio.get(); }

float SdlBackend::OutputScale() const {
    if (!m_renderer) return 1;
    float sx = 0;
    float sy = 0;
    SDL_RenderGetScale(m_renderer, &sx, &sy);
    return sx > 0 ? sx : 1;
}

void SdlBackend::WarnOnce(const std::string& text) {
    if (m_warned.insert(text).second) m_log.Warning("SDL backend: " + text);
}

// The window's shape decides the screen, as a phone's viewport does in the page.
void SdlBackend::FollowWindowSize() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    m_screen = Screen::ForViewport(w, h);
}

// The logical size follows what is drawn: a replay keeps the height it was recorded at.
void SdlBackend::SetLogicalHeight(float height) {
    const int h = static_cast<int>(std::lround(height));
    if (h == m_logicalHeight) return;
    m_logicalHeight = h;
    SDL_RenderSetLogicalSize(m_renderer, LOGICAL_W, h);
}

void SdlBackend::PollEvents(Input& input) {
    if (!m_sdl) return;
    using T = PointerEvent::Type;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: {
                InputEvent quit;
                quit.type = InputEvent::Type::Quit;
                input.Queue(quit);
                break;
            }
            // With a logical size set, SDL reports mouse positions in logical pixels already.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                QueuePointer(input, m_screen, e.type == SDL_MOUSEBUTTONDOWN ? T::Down : T::Up,
                             static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                QueuePointer(input, m_screen, T::Move, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            // Fingers come normalised over the logical screen (SDL removes the letterbox).
            case SDL_FINGERDOWN:
                if (m_finger) break;
                m_finger = e.tfinger.fingerId;
                m_fingerAt = {e.tfinger.x * Screen::WIDTH, e.tfinger.y * m_screen.height};
                QueuePointer(input, m_screen, T::Down, m_fingerAt.x, m_fingerAt.y);
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (m_finger != e.tfinger.fingerId) break;
                if (e.type == SDL_FINGERUP) m_finger.reset();
                m_fingerAt = {e.tfinger.x * Screen::WIDTH, e.tfinger.y * m_screen.height};
                QueuePointer(input, m_screen, e.type == SDL_FINGERUP ? T::Up : T::Move, m_fingerAt.x, m_fingerAt.y);
                break;
            // A lift that happens while the window is away never arrives: end the touch here,
            // or no finger could drive the pointer again.
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseFinger(input);
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowWindowSize();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                ReleaseFinger(input);
                break;
            case SDL_MOUSEWHEEL: {
                InputEvent w;
                w.type = InputEvent::Type::Wheel;
                const float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
                w.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
                input.Queue(w);
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.repeat != 0) break;
                if (auto key = KeyFor(e.key.keysym.sym)) {
                    InputEvent k;
                    k.type = InputEvent::Type::Key;
                    k.key = *key;
                    input.Queue(k);
                    // Escape stays a key and is also the way back, as a phone's back button.
                    if (*key == Key::Escape) {
                        InputEvent back;
                        back.type = InputEvent::Type::Back;
                        input.Queue(back);
                    }
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // Some drivers lose textures here; they are rebuilt on next use.
                if (m_sprites) m_sprites->Clear();
                if (m_text) m_text->Clear();
                break;
            default:
                break;
        }
    }
    if (m_window) input.QueueScreen(m_screen);
}

void SdlBackend::ReleaseFinger(Input& input) {
    if (!m_finger) return;
    m_finger.reset();
    QueuePointer(input, m_screen, PointerEvent::Type::Up, m_fingerAt.x, m_fingerAt.y);
}

double SdlBackend::FrameSeconds() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const std::uint64_t last = std::exchange(m_lastFrameCounter, now);
    if (last == 0) return 1.0 / 60;
    const double seconds = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
    // A long stall (a dragged window, a debugger) must not throw the game far ahead.
    return std::clamp(seconds, 0.0, 0.1);
}

void SdlBackend::Present(const DrawList& frame) {
    if (!m_renderer) return;
    m_lastFrame = frame;
    SetLogicalHeight(frame.screen.height);
    Draw(frame);
    SDL_RenderPresent(m_renderer);
    // A minimised window is not synced by most drivers: the clock keeps it from spinning.
    const bool hidden = (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (m_vsync && !hidden) {
        ProbeVsync();
    } else {
        PaceWithoutVsync();
    }
}

// Some drivers accept vsync and then do not wait (no compositor, a virtual display). If most of
// the first frames come far faster than the display refreshes, the clock takes over.
void SdlBackend::ProbeVsync() {
    constexpr int PROBE_FRAMES = 60;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const std::uint64_t last = std::exchange(m_lastPresent, now);
    if (last == 0 || m_vsyncProbed >= PROBE_FRAMES) return;
    const double seconds = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (seconds < m_minFrameSeconds / 2) ++m_vsyncTooFast;
    if (++m_vsyncProbed == PROBE_FRAMES && m_vsyncTooFast > PROBE_FRAMES / 2) {
        m_vsync = false;
        m_log.Line("SDL backend: vsync does not wait on this display; frames paced by the clock");
    }
}

void SdlBackend::PaceWithoutVsync() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m_lastPresent) / freq;
    if (m_lastPresent != 0 && elapsed < m_minFrameSeconds) {
        SDL_Delay(static_cast<Uint32>((m_minFrameSeconds - elapsed) * 1000));
    }
    m_lastPresent = SDL_GetPerformanceCounter();
}

void SdlBackend::Draw(const DrawList& frame) {
    // Clearing ignores the viewport, so this paints the letterbox bars.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    const SDL_Rect screen{0, 0, LOGICAL_W, m_logicalHeight};
    SDL_RenderSetClipRect(m_renderer, &screen);
    const SDL_Color bg = ToSdl(frame.background);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(m_renderer, &screen);
    const float scale = OutputScale();
    for (const DrawItem& item : frame.items) {
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                DrawSprite(item);
                break;
            case DrawItem::Kind::Rect:
                DrawRect(item);
                break;
            case DrawItem::Kind::Text:
                if (item.radialFill < 1) WarnOnce("a radial fill on a text is ignored (\"" + item.text + "\")");
                m_text->Draw(item, scale);
                break;
        }
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void SdlBackend::DrawSprite(const DrawItem& item) {
    SDL_Texture* texture = m_sprites->Get(item.sprite);
    if (!texture || item.radialFill <= 0 || item.rect.w == 0 || item.rect.h == 0) return;
    const SDL_Color tint = ToSdl(item.color);
    if (item.radialFill < 1) {
        // The fan carries the tint in its vertex colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        DrawFan(texture, item, item.radialFill);
        return;
    }
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_FRect dst{item.rect.x, item.rect.y, item.rect.w, item.rect.h};
    int flip = SDL_FLIP_NONE;
    if (dst.w < 0) {
        dst.x += dst.w;
        dst.w = -dst.w;
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (dst.h < 0) {
        dst.y += dst.h;
        dst.h = -dst.h;
        flip |= SDL_FLIP_VERTICAL;
    }
    // SDL turns clockwise; our angles turn counter-clockwise.
    SDL_RenderCopyExF(m_renderer, texture, nullptr, &dst, -item.rotation, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SdlBackend::DrawRect(const DrawItem& item) {
    if (item.radialFill <= 0) return;
    if (item.rotation != 0 || item.radialFill < 1) {
        DrawFan(nullptr, item, std::min(item.radialFill, 1.0f));
        return;
    }
    const SDL_Color c = ToSdl(item.color);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{item.rect.x, item.rect.y, item.rect.w, item.rect.h};
    SDL_RenderFillRectF(m_renderer, &r);
}

void SdlBackend::DrawFan(SDL_Texture* texture, const DrawItem& item, float fill) {
    const float w = item.rect.w;
    const float h = item.rect.h;
    const float hw = std::abs(w) / 2;
    const float hh = std::abs(h) / 2;
    const float end = 2 * std::numbers::pi_v<float> * fill;
    // The fan follows the rect's edge, so it must pass through each corner it sweeps over.
    const float corner = std::atan2(hw, hh);
    const std::array<float, 4> corners{corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                                       2 * std::numbers::pi_v<float> - corner};
    std::array<SDL_FPoint, 7> rim{};
    std::size_t n = 0;
    rim[n++] = BoxEdge(0, hw, hh);
    for (float a : corners) {
        if (a < end) rim[n++] = BoxEdge(a, hw, hh);
    }
    rim[n++] = BoxEdge(end, hw, hh);

    const float radians = item.rotation * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    const SDL_FPoint centre{item.rect.x + w / 2, item.rect.y + h / 2};
    const SDL_Color tint = ToSdl(item.color);
    // Counter-clockwise on a y-down screen; texture coordinates follow the unturned rect.
    auto vertex = [&](SDL_FPoint local) {
        SDL_Vertex v;
        v.position = {centre.x + local.x * cs + local.y * sn, centre.y - local.x * sn + local.y * cs};
        v.color = tint;
        v.tex_coord = {0.5f + local.x / w, 0.5f + local.y / h};
        return v;
    };
    const SDL_Vertex hub = vertex({0, 0});
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // One call per triangle: SDL's software renderer takes some triangle pairs for a rectangle
    // and draws that instead (seen with a fan turned 45°).
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::array<SDL_Vertex, 3> triangle{hub, vertex(rim[i]), vertex(rim[i + 1])};
        SDL_RenderGeometry(m_renderer, texture, triangle.data(), 3, nullptr, 0);
    }
}

bool SdlBackend::SaveScreenshot(const std::filesystem::path& png) {
    if (!m_renderer) {
        m_log.Warning("SDL backend: no window, so no screenshot " + png.string());
        return false;
    }
    Draw(m_lastFrame);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        m_log.Warning("SDL backend: screenshot " + png.string() + ": " + SDL_GetError());
        return false;
    }
    // Reading is limited to the viewport; without the logical size it is the whole window.
    SDL_RenderSetLogicalSize(m_renderer, 0, 0);
    SDL_RenderSetViewport(m_renderer, nullptr);
    SDL_RenderSetScale(m_renderer, 1, 1);
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) == 0;
    std::string error = ok ? "" : SDL_GetError();
    SDL_RenderSetLogicalSize(m_renderer, LOGICAL_W, m_logicalHeight);
    if (ok && IMG_SavePNG(surface, png.string().c_str()) != 0) {
        ok = false;
        error = IMG_GetError();
    }
    SDL_FreeSurface(surface);
    if (!ok) m_log.Warning("SDL backend: screenshot " + png.string() + ": " + error);
    return ok;
}

}  // namespace engine
