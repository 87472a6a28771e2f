/*
 * Turns a JSON look into RGBA pixels in two steps: parsing checks the fields and fills a
 * ShapeLook, then painting measures a signed distance at the centre of each pixel. That one number
 * decides both the alpha of the soft edge and where the outline gives way to the fill. Distances
 * are in pixels from the image centre, y down; polygons start in a unit square and are scaled once
 * per painting. Parsing stops at the first bad field, and the look may then be partly filled.
 */
#include "engine/render/ShapePainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr int MAX_PIXELS = 2048;

struct P {
    float x = 0;
    float y = 0;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, float s) { return {a.x * s, a.y * s}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Len(P a) { return std::sqrt(Dot(a, a)); }

struct ColorF {
    float r, g, b, a;
};
float Unit(std::uint8_t v) { return static_cast<float>(v) / 255.0f; }
ColorF ToF(Rgba8 c) { return {Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a)}; }
ColorF Mix(ColorF a, ColorF b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Rounds rather than truncates, so a byte taken through Unit and back is unchanged.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Signed distances in texture pixels, negative inside: coverage is then exact to a pixel, which
// gives anti-aliased edges without supersampling.
float BoxDistance(P p, P half) {
    // abs folds the point into one quadrant, and q is how far it lies past each side. With half
    // {10, 5}, the point {13, 9} gives q {3, 4} and distance 5 to the corner; the centre gives q
    // {-10, -5} and distance -5 to the nearer side.
    const P q{std::abs(p.x) - half.x, std::abs(p.y) - half.y};
    const P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Len(outside) + std::min(std::max(q.x, q.y), 0.0f);
}

// Close to the true distance near the edge, which is all coverage needs.
float EllipseDistance(P p, P radii) {
    if (radii.x == radii.y) return Len(p) - radii.x;
    // k0 is 1 on the edge, and k0 / k1 turns the excess into pixels. With radii {4, 2} and p {6,
    // 0}: k0 = 1.5, k1 = 0.375, result 2.
    const float k0 = Len({p.x / radii.x, p.y / radii.y});
    const float k1 = Len({p.x / (radii.x * radii.x), p.y / (radii.y * radii.y)});
    // k1 is zero at the centre, where the formula below would divide zero by zero.
    if (k1 == 0) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1) / k1;
}

// Keeps the smallest squared distance to an edge and takes one square root at the end. The sign
// flips at each edge that a horizontal line from p crosses on one side, so an odd count means
// inside, for the concave star too. `v` must not be empty: v[0] is read at once.
float PolygonDistance(P p, const std::vector<P>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float sign = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const P e = v[j] - v[i];
        const P w = p - v[i];
        // The nearest point of the edge: clamping makes a point beyond either end measure to that
        // vertex. Two equal neighbouring vertices would divide by zero.
        const P b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        // One end is tested with >= and the other with <, so a vertex exactly at p's height is not
        // counted for both of its edges.
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// Outline in the unit square [-1, 1]², y down; scaled per axis to the texture.
std::vector<P> UnitPolygon(ShapeLook::Shape shape) {
    using S = ShapeLook::Shape;
    const float s3 = std::sqrt(3.0f) / 2;
    switch (shape) {
        case S::Diamond: return {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        case S::Triangle: return {{0, -s3}, {1, s3}, {-1, s3}};
        case S::Hexagon: return {{0, -1}, {s3, -0.5f}, {s3, 0.5f}, {0, 1}, {-s3, 0.5f}, {-s3, -0.5f}};
        case S::Star: {
            std::vector<P> v;
            // Ten points, 36 degrees apart from the top, alternate between the tips (radius 1) and
            // the notches (0.5).
            for (int i = 0; i < 10; ++i) {
                const float r = i % 2 == 0 ? 1.0f : 0.5f;
                const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 5;
                v.push_back({r * std::sin(a), -r * std::cos(a)});
            }
            // A regular star's bottom points sit above the square's edge; centre it vertically.
            const float shift = (1 - std::cos(std::numbers::pi_v<float> / 5)) / 2;
            // The tips at the bottom lie at y = 0.809, so the shift is about 0.095 and the star
            // then spans -0.905 to 0.905.
            for (auto& q : v) q.y += shift;
            return v;
        }
        default: return {};
    }
}

// Does the per-shape work once, so that Distance can run for each pixel. It keeps a reference to
// the look, which must outlive it.
class ShapeField {
public:
    explicit ShapeField(const ShapeLook& look) : m_look(look), m_half(HalfSize(look)) {
        for (const P& u : UnitPolygon(look.shape)) m_polygon.push_back({u.x * m_half.x, u.y * m_half.y});
    }

    float Distance(P p) const {
        using S = ShapeLook::Shape;
        const float minHalf = std::min(m_half.x, m_half.y);
        switch (m_look.shape) {
            case S::Rect: return BoxDistance(p, m_half);
            case S::RoundedRect: {
                // The box is shrunk by r and the distance lowered by r, which grows it back with
                // round corners. At 128 x 128 the half size is 63 and r is 18.9.
                const float r = minHalf * 0.3f;
                return BoxDistance(p, {m_half.x - r, m_half.y - r}) - r;
            }
            case S::Circle: return EllipseDistance(p, m_half);
            case S::Ring: {
                const float thickness = std::max(2.0f, minHalf * 0.22f);
                // Folds the distance around the middle of the band, so both rims become edges. At
                // 128 x 128 the thickness is 13.86: the result is zero at the outer rim and again
                // 13.86 pixels further in.
                return std::abs(EllipseDistance(p, m_half) + thickness / 2) - thickness / 2;
            }
            default: return PolygonDistance(p, m_polygon);
        }
    }

private:
    // One pixel of margin leaves room for the soft edge; a plain rect fills its texture so that
    // tiles butt together.
    static P HalfSize(const ShapeLook& look) {
        const float margin = look.shape == ShapeLook::Shape::Rect ? 0.0f : 1.0f;
        // The floor matters for tiny textures: a width of 1 would give 0.5 - 1 = -0.5, and a width
        // of 2 a radius of zero to divide by.
        return {std::max(static_cast<float>(look.width) / 2 - margin, 0.5f),
                std::max(static_cast<float>(look.height) / 2 - margin, 0.5f)};
    }

    const ShapeLook& m_look;
    P m_half;
    std::vector<P> m_polygon;
};

// Lighter at the top, darker at the bottom: pieces read as rounded rather than flat.
ColorF Shade(ColorF c, float t) {
    constexpr float STRENGTH = 0.28f;
    // t runs from 0 at the top to 1 at the bottom: 28% towards white at 0, unchanged at 0.5,
    // scaled by 0.72 at 1. Alpha is kept.
    if (t < 0.5f) return Mix(c, {1, 1, 1, c.a}, STRENGTH * (1 - 2 * t));
    const float k = 1 - STRENGTH * (2 * t - 1);
    return {c.r * k, c.g * k, c.b * k, c.a};
}

std::optional<ShapeLook::Shape> ShapeNamed(std::string_view name) {
    using S = ShapeLook::Shape;
    static constexpr std::array<std::pair<std::string_view, S>, 8> NAMES{{
        {"rect", S::Rect},
        {"roundedRect", S::RoundedRect},
        {"circle", S::Circle},
        {"diamond", S::Diamond},
        {"triangle", S::Triangle},
        {"hexagon", S::Hexagon},
        {"star", S::Star},
        {"ring", S::Ring},
    }};
    for (const auto& [n, s] : NAMES) {
        if (n == name) return s;
    }
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const nlohmann::json& look, const char* key, std::optional<Rgba8>& out, std::string& error) {
    // A missing key is no error and leaves `out` as it was, so the caller's default stands.
    if (!look.contains(key)) return true;
    const auto& v = look[key];
    out = v.is_string() ? ParseHexColor(v.get<std::string>()) : std::nullopt;
    if (!out) error = std::string("\"") + key + "\" must be \"#RRGGBB\" or \"#RRGGBBAA\", not " + v.dump();
    return out.has_value();
}

}  // namespace

std::optional<Rgba8> ParseHexColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
    // Runs three times for 7 characters and four for 9; without the fourth pair alpha stays 255.
    // "#FF8000" gives 255, 128, 0, 255.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgba8{bytes[0], bytes[1], bytes[2], bytes[3]};
}

bool ParseShapeLook(const nlohmann::json& look, ShapeLook& out, std::string& error) {
    // A reused `out` must not carry fields over from an earlier look.
    out = {};
    if (!look.is_object() || !look.contains("shape") || !look["shape"].is_string()) {
        error = "needs \"shape\" (a name) or \"file\"";
        return false;
    }
    const auto name = look["shape"].get<std::string>();
    const auto shape = ShapeNamed(name);
    if (!shape) {
        error = "unknown shape \"" + name +
                "\" (rect, roundedRect, circle, diamond, triangle, hexagon, star or ring)";
        return false;
    }
    out.shape = *shape;
    // Read into an optional first, so that a look without "color" keeps the default white.
    std::optional<Rgba8> color;
    if (!ReadColor(look, "color", color, error) || !ReadColor(look, "outline", out.outline, error)) return false;
    if (color) out.color = *color;
    if (look.contains("gradient")) {
        if (!look["gradient"].is_boolean()) {
            error = "\"gradient\" must be true or false";
            return false;
        }
        out.gradient = look["gradient"].get<bool>();
    }
    if (look.contains("outlineWidth")) {
        const auto& w = look["outlineWidth"];
        if (!w.is_number() || w.get<float>() <= 0) {
            error = "\"outlineWidth\" must be a positive number of pixels";
            return false;
        }
        out.outlineWidth = w.get<float>();
    }
    if (look.contains("pixels")) {
        const auto& px = look["pixels"];
        // The type tests come before get<int>, which throws on a value that is not a number. A
        // size written as 128.0 is refused, since it parses as a float.
        const bool ok = px.is_array() && px.size() == 2 && px[0].is_number_integer() && px[1].is_number_integer() &&
                        px[0].get<int>() >= 1 && px[1].get<int>() >= 1 && px[0].get<int>() <= MAX_PIXELS &&
                        px[1].get<int>() <= MAX_PIXELS;
        if (!ok) {
            error = "\"pixels\" must be [width, height], each 1 to " + std::to_string(MAX_PIXELS);
            return false;
        }
        out.width = px[0].get<int>();
        out.height = px[1].get<int>();
    }
    return true;
}

PaintedImage PaintShape(const ShapeLook& look) {
    PaintedImage img{look.width, look.height, {}};
    img.rgba.resize(static_cast<std::size_t>(look.width) * static_cast<std::size_t>(look.height) * 4);
    const ShapeField field(look);
    const ColorF fill = ToF(look.color);
    const std::optional<ColorF> edge = look.outline ? std::optional<ColorF>(ToF(*look.outline)) : std::nullopt;
    // An unset width scales with the shorter side: 3 pixels at 128, 6 at 256, and 1.5 from 64
    // downwards.
    const float edgeWidth = look.outlineWidth > 0
                                ? look.outlineWidth
                                : std::max(1.5f, static_cast<float>(std::min(look.width, look.height)) * 3.0f / 128);
    const P centre{static_cast<float>(look.width) / 2, static_cast<float>(look.height) / 2};
    std::uint8_t* out = img.rgba.data();
    for (int y = 0; y < look.height; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const ColorF inner = look.gradient ? Shade(fill, py / static_cast<float>(look.height)) : fill;
        for (int x = 0; x < look.width; ++x) {
            const P p = P{static_cast<float>(x) + 0.5f, py} - centre;
            // Alpha below follows from d: full at -0.5 or less, half at 0, none from 0.5 on.
            const float d = field.Distance(p);
            ColorF c = inner;
            // The outline lies inside the shape and blends into the fill over one pixel. With a
            // width of 3, d = -2.5 is all outline, -3 is half and -3.5 is all fill.
            if (edge) c = Mix(*edge, inner, Clamp01(0.5f - (d + edgeWidth)));
            // Fully transparent pixels keep the edge colour, so linear filtering shows no dark fringe.
            *out++ = ToByte(c.r);
            *out++ = ToByte(c.g);
            *out++ = ToByte(c.b);
            *out++ = ToByte(c.a * Clamp01(0.5f - d));
        }
    }
    return img;
}

}  // namespace engine
