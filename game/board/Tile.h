#pragma once
// Tile: one cell of the board's grid. It knows its cell and owning board, what kind of cell it
// is, and how a breakable tile looks at each number of hits it still takes. Its pointer
// handlers feed the board's swap turn.

#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/TileType.h"

namespace orbita {

class Board;

class Tile : public engine::Component {
public:
    int xIndex = 0;
    int yIndex = 0;
    TileType tileType = TileType::Normal;
    int breakableValue = 0;
    // The sprite for each value of `breakableValue`, from 0 up.
    std::vector<engine::SpriteRef> breakableSprites;
    // The colour a breakable tile takes once it is broken through.
    engine::Color normalColor{0, 0, 0, 0};

    void Awake() override;
    void Init(int x, int y, Board* board);

    Board* GetBoard() const { return m_board.Get(); }
    engine::SpriteRenderer* GetSpriteRenderer() const { return m_spriteRenderer.Get(); }
    // Shows breakableSprites[breakableValue] when there is one.
    void ShowBreakableSprite();
    // One hit on a breakable tile; its new look shows 0.25 s later, and at 0 it turns normal.
    void BreakTile();
    engine::Routine BreakTileRoutine();

    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerEnter(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;

private:
    engine::Ref<Board> m_board;
    engine::Ref<engine::SpriteRenderer> m_spriteRenderer;
};

}  // namespace orbita
