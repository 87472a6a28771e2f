#pragma once
// Paints the procedural sprite looks of assets/sprites/*.json (a shape, a colour, an optional
// outline and shading) into RGBA pixels. No SDL here, so it can be checked on its own.
//
//   ShapeLook look;
//   std::string error;
//   if (ParseShapeLook(desc.look, look, error)) PaintedImage img = PaintShape(look);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Rgba8 {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
};

struct ShapeLook {
    enum class Shape { Rect, RoundedRect, Circle, Diamond, Triangle, Hexagon, Star, Ring };
    Shape shape = Shape::Rect;
    Rgba8 color;                    // white by default, so the tint alone colours it
    std::optional<Rgba8> outline;
    float outlineWidth = 0;         // texture pixels; 0 picks about 3 px per 128 px
    bool gradient = false;
    int width = 128;
    int height = 128;
};

// Straight (not premultiplied) alpha, rows top to bottom, 4 bytes a pixel in R, G, B, A order.
struct PaintedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Rgba8> ParseHexColor(std::string_view text);

// Reads a look with a "shape" key; false with `error` naming the bad field.
bool ParseShapeLook(const nlohmann::json& look, ShapeLook& out, std::string& error);

PaintedImage PaintShape(const ShapeLook& look);

}  // namespace engine
