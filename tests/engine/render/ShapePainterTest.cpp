/*
 * Checks the reading of a ShapeLook from JSON and the painting of one into an RGBA image. A look
 * that can't be read must return false with the offending field named in the error text. Painting
 * is judged by the alpha of single pixels.
 */
#include <gtest/gtest.h>

#include "engine/render/ShapePainter.h"

using namespace engine;

namespace {
Rgba8 At(const PaintedImage& img, int x, int y) {
    // Rows follow one another with four bytes a pixel: in an image 64 wide, (32, 32) starts at (32
    // * 64 + 32) * 4 = 8320.
    const auto i = static_cast<std::size_t>((y * img.width + x) * 4);
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}
}  // namespace

TEST(ShapePainterTest, LooksAreReadWithTheirBadFieldNamed) {
    ShapeLook look;
    std::string error;
    ASSERT_TRUE(ParseShapeLook(nlohmann::json::parse(R"({"shape":"circle","color":"#FF8000","pixels":[64,32]})"),
                               look, error));
    EXPECT_EQ(look.shape, ShapeLook::Shape::Circle);
    EXPECT_EQ(look.color.r, 255);
    EXPECT_EQ(look.color.g, 128);
    EXPECT_EQ(look.width, 64);
    EXPECT_EQ(look.height, 32);
    const std::pair<const char*, const char*> bad[] = {
        {R"({"shape":"blob"})", "shape"},
        {R"({"shape":"rect","color":"orange"})", "color"},
        {R"({"shape":"rect","outline":"#12"})", "outline"},
        {R"({"shape":"rect","pixels":[0,10]})", "pixels"},
    };
    for (const auto& [text, field] : bad) {
        // A message left from the case before could otherwise satisfy the search below.
        error.clear();
        EXPECT_FALSE(ParseShapeLook(nlohmann::json::parse(text), look, error)) << text;
        EXPECT_NE(error.find(field), std::string::npos) << text << " -> " << error;
    }
    EXPECT_FALSE(ParseHexColor("#GG0000"));
    // Eight digits carry alpha in the last two; the result must hold a value before it is read.
    EXPECT_EQ(ParseHexColor("#01020304")->a, 4);
}

TEST(ShapePainterTest, CoverageIsFullInsideEmptyOutsideAndSoftOnTheEdge) {
    ShapeLook look;
    look.shape = ShapeLook::Shape::Circle;
    look.width = look.height = 64;
    const PaintedImage img = PaintShape(look);
    ASSERT_EQ(img.rgba.size(), 64u * 64u * 4u);
    EXPECT_EQ(At(img, 32, 32).a, 255);
    EXPECT_EQ(At(img, 0, 0).a, 0) << "a circle leaves its corners empty";
    bool softEdge = false;
    // The middle row from the left border to the centre crosses the edge once, so the test needn't
    // know which pixel is the soft one.
    for (int x = 0; x < 32; ++x) {
        const auto a = At(img, x, 32).a;
        softEdge |= a > 0 && a < 255;
    }
    EXPECT_TRUE(softEdge) << "edges are anti-aliased";
}
