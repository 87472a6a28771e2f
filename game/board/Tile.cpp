#include "game/board/Tile.h"

#include "engine/core/GameObject.h"
#include "game/board/Board.h"

namespace orbita {

void Tile::Awake() { m_spriteRenderer = GetGameObject().GetComponent<engine::SpriteRenderer>(); }

void Tile::Init(int x, int y, Board* board) {
    xIndex = x;
    yIndex = y;
    m_board = board;
    if (tileType == TileType::Breakable) ShowBreakableSprite();
}

void Tile::ShowBreakableSprite() {
    if (breakableValue < 0 || breakableValue >= static_cast<int>(breakableSprites.size())) return;
    const engine::SpriteRef sprite = breakableSprites[static_cast<std::size_t>(breakableValue)];
    if (sprite && m_spriteRenderer) m_spriteRenderer->sprite = sprite;
}

}  // namespace orbita
