#pragma once
// A level scene with a board on a throwaway assets folder: plain tiles, an obstacle, pieces of
// kinds A to F, bombs of kinds A and B, a colour bomb and two collectibles. Boards are laid out
// from rows of letters, top row first, so that a test reads like the board it builds.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/Board.h"
#include "game/board/BoardDeadlock.h"
#include "game/board/BoardShuffler.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"
#include "game/board/GamePiece.h"
#include "game/board/Tile.h"
#include "tests/support/GameFixture.h"

class BoardFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        assets.Write("sprites/test.json", R"({"s0":{"shape":"rect"},"s1":{"shape":"circle"},"s2":{"shape":"star"}})");
        WriteTemplate("Tile", R"({"type":"SpriteRenderer"},{"type":"BoxCollider2D"},{"type":"Tile"})");
        WriteTemplate("Obstacle", R"({"type":"SpriteRenderer"},{"type":"BoxCollider2D"},{"type":"Tile","tileType":"Obstacle"})");
        WriteTemplate("Breakable2", R"({"type":"SpriteRenderer","sprite":"s0"},{"type":"Tile","tileType":"Breakable",
            "breakableValue":2,"breakableSprites":["s0","s1","s2"]})");
        for (const char* kind : {"A", "B", "C", "D", "E", "F"}) {
            WriteTemplate(kind, std::string(R"({"type":"SpriteRenderer"},{"type":"GamePiece","matchValue":")") + kind + "\"}");
        }
        for (const char* kind : {"A", "B"}) {
            for (const char* bomb : {"Row", "Column", "Adjacent"}) {
                WriteTemplate(std::string(bomb) + kind, std::string(R"({"type":"SpriteRenderer"},{"type":"Bomb","matchValue":")") +
                                                            kind + R"(","bombType":")" + bomb + "\"}");
            }
        }
        WriteTemplate("ColorBomb", R"({"type":"SpriteRenderer"},{"type":"Bomb","matchValue":"wild","bombType":"Color"})");
        WriteTemplate("Keeper", R"({"type":"SpriteRenderer"},{"type":"Collectible","matchValue":"Star","clearedByBomb":false})");
        WriteTemplate("Gem", R"({"type":"SpriteRenderer"},{"type":"Collectible","matchValue":"Gems","clearedByBomb":true})");
    }

    // The board with its deadlock tester and shuffler, started. `fields` adds Board fields;
    // `kinds` are the piece templates the fill draws from ('0' for an empty entry). Scene data
    // refuses a board without cells or with fewer than three kinds, which the board itself
    // still copes with, so size and kinds are set in code before the board starts.
    orbita::Board& MakeBoard(int width, int height, const std::string& fields = "", const std::string& kinds = "ABCDEF") {
        assets.Write("scenes/First.json",
                     R"({"objects":[{"name":"Main Camera","tag":"MainCamera","components":[{"type":"Camera"}]},
                        {"name":"Board","components":[{"type":"Board","width":)" +
                         std::to_string(std::clamp(width, 1, 64)) + R"(,"height":)" +
                         std::to_string(std::clamp(height, 1, 64)) +
                         R"(,"tileNormalTemplate":"Tile","gamePieceTemplates":["A","B","C","D","E","F"],
                         "rowBombTemplates":["RowA","RowB"],"columnBombTemplates":["ColumnA","ColumnB"],
                         "adjacentBombTemplates":["AdjacentA","AdjacentB"],"colorBombTemplate":"ColorBomb")" +
                         fields + R"(},{"type":"BoardDeadlock"},{"type":"BoardShuffler"}]}]})");
        MakeEngine();
        EXPECT_TRUE(engine->LoadSceneNow("First")) << engine->GetLog().Entries().back().text;
        board = engine->FindObjectOfType<orbita::Board>();
        board->width = width;
        board->height = height;
        board->gamePieceTemplates.clear();
        for (char k : kinds) board->gamePieceTemplates.push_back({k == '0' ? "" : std::string(1, k)});
        Frames(1);
        return *board;
    }

    // A piece of kind `value` made outside any template, not yet on the board.
    template <class T = orbita::GamePiece>
    T* NewPiece(orbita::MatchValue value) {
        engine::GameObject* o = engine->CreateObject("Piece");
        o->AddComponent<engine::SpriteRenderer>();
        T* piece = o->AddComponent<T>();
        piece->matchValue = value;
        return piece;
    }
    template <class T = orbita::GamePiece>
    T* Put(int x, int y, orbita::MatchValue value) {
        T* piece = NewPiece<T>(value);
        board->MakeGamePiece(&piece->GetGameObject(), x, y, 0, 0);
        return piece;
    }
    orbita::Bomb* PutBomb(int x, int y, orbita::BombType type, orbita::MatchValue value = orbita::MatchValue::A) {
        orbita::Bomb* bomb = Put<orbita::Bomb>(x, y, value);
        bomb->bombType = type;
        return bomb;
    }

    // Letters are kinds ('A' to 'Z'), 'n' is None, 'w' is wild, '.' leaves the cell empty.
    static orbita::MatchValue KindOf(char c) {
        if (c == 'n') return orbita::MatchValue::None;
        if (c == 'w') return orbita::MatchValue::wild;
        return *orbita::FromName<orbita::MatchValue>(std::string(1, c));
    }
    void Lay(const std::vector<std::string>& rowsTopFirst) {
        const int h = static_cast<int>(rowsTopFirst.size());
        for (int row = 0; row < h; ++row) {
            const std::string& text = rowsTopFirst[static_cast<std::size_t>(row)];
            for (int x = 0; x < static_cast<int>(text.size()); ++x) {
                if (text[static_cast<std::size_t>(x)] != '.') Put(x, h - 1 - row, KindOf(text[static_cast<std::size_t>(x)]));
            }
        }
    }

    // Rows of a w × h board: `shape` (top row first) drawn at the lower left over a filler of
    // kinds G to K with no two equal neighbours; ' ' in the shape keeps the filler.
    static std::vector<std::string> ShapeRows(int w, int h, const std::vector<std::string>& shape = {}) {
        std::vector<std::string> rows;
        for (int y = h - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < w; ++x) row += static_cast<char>('G' + (x + 2 * y) % 5);
            rows.push_back(row);
        }
        const int sh = static_cast<int>(shape.size());
        for (int r = 0; r < sh; ++r) {
            const std::string& line = shape[static_cast<std::size_t>(r)];
            for (std::size_t x = 0; x < line.size(); ++x) {
                if (line[x] != ' ') rows[static_cast<std::size_t>(h - sh + r)][x] = line[x];
            }
        }
        return rows;
    }

    // The kinds on the board as rows of letters, top first ('.' for empty, '?' for others).
    std::vector<std::string> Kinds() const {
        std::vector<std::string> rows;
        for (int y = board->AllGamePieces().Height() - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < board->AllGamePieces().Width(); ++x) {
                const orbita::GamePiece* p = board->PieceAt(x, y);
                const std::string_view name = p ? orbita::ToName(p->matchValue) : ".";
                row += name.size() == 1 ? name[0] : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    orbita::Board* board = nullptr;

private:
    void WriteTemplate(const std::string& name, const std::string& components) {
        assets.Write("templates/" + name + ".json", R"({"name":")" + name + R"(","components":[)" + components + "]}");
    }
};

// The cells of a list, for comparing with expected cells.
inline std::vector<std::pair<int, int>> CellsOf(const orbita::PieceList& list) {
    std::vector<std::pair<int, int>> cells;
    for (const auto& p : list) cells.emplace_back(p ? p->xIndex : -1, p ? p->yIndex : -1);
    return cells;
}
using Cells = std::vector<std::pair<int, int>>;
