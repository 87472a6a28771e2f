/*
 * Keeps a grid cell's look in step with its remaining hits and passes pointer events to the board.
 * Init must follow Awake, which finds the renderer that the first breakable sprite is drawn with.
 * Without a board the pointer handlers do nothing.
 */
#include "game/board/Tile.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/board/Board.h"

namespace orbita {

namespace {
constexpr double BREAK_SHOW_DELAY = 0.25;
}

void Tile::Awake() { m_spriteRenderer = GetGameObject().GetComponent<engine::SpriteRenderer>(); }

void Tile::Init(int x, int y, Board* board) {
    xIndex = x;
    yIndex = y;
    m_board = board;
    if (tileType == TileType::Breakable) ShowBreakableSprite();
}

void Tile::ShowBreakableSprite() {
    // A value without a sprite leaves the current look: with three sprites, 0 to 2 can show and 3
    // changes nothing.
    if (breakableValue < 0 || breakableValue >= static_cast<int>(breakableSprites.size())) return;
    const engine::SpriteRef sprite = breakableSprites[static_cast<std::size_t>(breakableValue)];
    if (sprite && m_spriteRenderer) m_spriteRenderer->sprite = sprite;
}

void Tile::BreakTile() {
    if (tileType == TileType::Breakable) StartRoutine(BreakTileRoutine(), "BreakTileRoutine");
}

engine::Routine Tile::BreakTileRoutine() {
    // The value drops before the wait and is read again after it, so the sprite shows whatever
    // value holds by then.
    breakableValue = std::max(breakableValue - 1, 0);
    co_await engine::WaitForSeconds{BREAK_SHOW_DELAY};
    ShowBreakableSprite();
    if (breakableValue == 0) {
        tileType = TileType::Normal;
        if (m_spriteRenderer) m_spriteRenderer->color = normalColor;
    }
}

void Tile::OnPointerDown(const engine::PointerEvent&) {
    if (Board* board = m_board.Get()) board->ClickTile(this);
}

void Tile::OnPointerEnter(const engine::PointerEvent&) {
    if (Board* board = m_board.Get()) board->DragToTile(this);
}

void Tile::OnPointerUp(const engine::PointerEvent&) {
    if (Board* board = m_board.Get()) board->ReleaseTile();
}

}  // namespace orbita
