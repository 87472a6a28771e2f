// The game's own board data: the BoardTest scene and the templates it names carry what the
// board's rules read, and every colour looks different in shape as well as tint.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/BoxCollider2D.h"
#include "engine/runtime/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/board/Board.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"
#include "game/board/Tile.h"

using namespace orbita;

// Loads the game's real assets folder instead of a temporary one, so a broken template or scene
// fails here. Each test gets an engine of its own, and the board pointer is good only as long as
// that engine.
class BoardAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sets of types are registered before the scene is loaded, because its data names
        // components by type.
        engine::RegisterUiComponents(e.Registry());
        RegisterGameComponents(e.Registry());
        ASSERT_TRUE(e.LoadSceneNow("BoardTest"));
        board = e.FindObjectOfType<Board>();
        ASSERT_NE(board, nullptr);
    }
    // Makes a live copy, because the checks read components and the reference is used here only
    // for its name.
    engine::GameObject& Copy(const engine::TemplateRef& t) {
        engine::GameObject* o = e.Instantiate(t.name, {});
        EXPECT_NE(o, nullptr) << t.name;
        return *o;
    }

    engine::Engine e{{.assetsDir = ORBITA_ASSETS_DIR, .seed = 1, .echoLog = false}};
    Board* board = nullptr;
};

TEST_F(BoardAssetsTest, SixColoursOfDistinctKindShapeAndTintWithTheirBombs) {
    ASSERT_EQ(board->gamePieceTemplates.size(), 6u);
    // A set drops duplicates, so six templates that leave six entries in each set share no kind,
    // sprite or tint.
    std::set<MatchValue> kinds;
    std::set<int> sprites;
    std::set<std::tuple<float, float, float>> tints;
    for (const auto& t : board->gamePieceTemplates) {
        engine::GameObject& o = Copy(t);
        const auto* piece = o.GetComponent<GamePiece>();
        const auto* look = o.GetComponent<engine::SpriteRenderer>();
        ASSERT_TRUE(piece && look) << t.name;
        EXPECT_FALSE(o.GetComponent<Bomb>() || o.GetComponent<Collectible>()) << t.name;
        kinds.insert(piece->matchValue);
        sprites.insert(look->sprite.id);
        tints.insert({look->color.r, look->color.g, look->color.b});
        // Looks up each colour's bomb by match value in each list, 6 × 3 = 18 lookups. The type
        // check then catches a bomb that sits in the wrong list, such as a column bomb among the
        // row bombs.
        for (auto [list, type] : {std::pair{&board->rowBombTemplates, BombType::Row},
                                  std::pair{&board->columnBombTemplates, BombType::Column},
                                  std::pair{&board->adjacentBombTemplates, BombType::Adjacent}}) {
            const engine::TemplateRef bombTemplate = board->FindGamePieceByMatchValue(*list, piece->matchValue);
            ASSERT_TRUE(bombTemplate) << t.name << " " << ToName(type);
            const auto* bomb = Copy(bombTemplate).GetComponent<Bomb>();
            ASSERT_NE(bomb, nullptr) << bombTemplate.name;
            EXPECT_EQ(bomb->bombType, type) << bombTemplate.name;
        }
    }
    EXPECT_EQ(kinds.size(), 6u);
    EXPECT_EQ(sprites.size(), 6u) << "each colour has its own shape";
    EXPECT_EQ(tints.size(), 6u);
    const auto* colour = Copy(board->colorBombTemplate).GetComponent<Bomb>();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->bombType, BombType::Color);
    EXPECT_FALSE(kinds.contains(colour->matchValue)) << "it matches no colour";
}

TEST_F(BoardAssetsTest, TilesAndCollectibles) {
    for (const auto& t : {board->tileNormalTemplate, board->tileObstacleTemplate}) {
        engine::GameObject& o = Copy(t);
        EXPECT_TRUE(o.GetComponent<Tile>() && o.GetComponent<engine::BoxCollider2D>() &&
                    o.GetComponent<engine::SpriteRenderer>())
            << t.name;
    }
    EXPECT_EQ(Copy(board->tileObstacleTemplate).GetComponent<Tile>()->tileType, TileType::Obstacle);
    // The template's name is built from the value, so TileBreakable1 has to start at 1 and
    // TileBreakable2 at 2.
    for (int value : {1, 2}) {
        const auto* tile = Copy({"TileBreakable" + std::to_string(value)}).GetComponent<Tile>();
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->tileType, TileType::Breakable);
        EXPECT_EQ(tile->breakableValue, value);
        // A tile of value 2 needs at least three sprites, so that index 2 exists as well as 0 and
        // 1.
        ASSERT_GT(static_cast<int>(tile->breakableSprites.size()), value);
        for (const auto& s : tile->breakableSprites) EXPECT_TRUE(s);
    }
    ASSERT_EQ(board->collectibleTemplates.size(), 2u);
    // Counts the collectibles that a bomb does not clear: exactly one of the two, so the board has
    // both sorts.
    int proofAgainstBombs = 0;
    for (const auto& t : board->collectibleTemplates) {
        const auto* c = Copy(t).GetComponent<Collectible>();
        ASSERT_NE(c, nullptr) << t.name;
        proofAgainstBombs += c->clearedByBomb ? 0 : 1;
    }
    EXPECT_EQ(proofAgainstBombs, 1);
}
