/*
 * Shapes a piece's glide from cell to cell and reports changes of its recorded cell, kind and
 * lifetime to its board. Move starts MoveRoutine, which shifts the transform a little each frame
 * and finally hands the piece to Board::PlaceGamePiece. m_isMoving links the two: it is true from
 * the routine's first step until after placement, and Move returns at once while it is set. Init
 * must come first for the board to hear anything, since each report is skipped without a board.
 */
#include "game/board/GamePiece.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"

namespace orbita {

namespace {
constexpr float PI = 3.1415927f;
constexpr float ARRIVAL_DISTANCE = 0.01f;
constexpr float KEY_MOVE_TIME = 0.5f;
}  // namespace

// At t = 0.25 the smooth step gives about 0.156 and the steeper fifth-degree curve about 0.104, so
// the latter starts more gently; both pass 0.5 at the middle.
float GamePiece::Shape(InterpType curve, float t) {
    switch (curve) {
        case InterpType::Linear:
            return t;
        case InterpType::EaseOut:
            return std::sin(t * PI / 2);
        case InterpType::EaseIn:
            return 1 - std::cos(t * PI / 2);
        case InterpType::EmoothStep:
            return t * t * (3 - 2 * t);
        case InterpType::EmootherStep:
            return t * t * t * (t * (6 * t - 15) + 10);
    }
    return t;
}

GamePiece::GamePiece() {
    // Its Update answers the arrow keys only: every piece on a board asks in every frame else.
    SetUpdatesOnKeyFramesOnly();
}

void GamePiece::Update() {
    const engine::Input& input = GetEngine().GetInput();
    const bool right = input.GetKeyDown(engine::Key::Right);
    // Every piece asks every frame, so the place is worked out only when a key is down.
    if (!right && !input.GetKeyDown(engine::Key::Left)) return;
    const engine::Vec3 p = GetGameObject().GetTransform().Position();
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y);
    Move(right ? x + 1 : x - 1, y, KEY_MOVE_TIME);
}

// Switching the object off ends its glide; without this the piece would never move again.
void GamePiece::OnDisable() { m_isMoving = false; }

void GamePiece::Init(Board* board) { m_board = board; }

void GamePiece::SetCoord(int x, int y) {
    const bool moved = x != xIndex || y != yIndex;
    xIndex = x;
    yIndex = y;
    // Told only on a real change, and after both fields are written, because a needless report
    // could cost a kept snapshot a fresh take.
    if (Board* board = m_board.Get(); board && moved) board->NotePieceRecorded(*this);
}

bool GamePiece::IsReusable() const {
    const std::type_info& type = typeid(*this);
    return type == typeid(GamePiece) || type == typeid(Bomb) || type == typeid(Collectible);
}

// Stamps count up from 1, so zero matches no walk. Public fields such as xIndex and matchValue
// keep their old values here.
void GamePiece::ResetForReuse() {
    m_board.Reset();
    m_isMoving = false;
    m_glide = {};
    m_walkStamp = 0;
    m_walkCell = -1;
    m_heldStamp = 0;
}

void GamePiece::OnDestroy() {
    if (Board* board = m_board.Get()) board->NotePieceGone(*this);
}

void GamePiece::Move(int destX, int destY, float timeToMove) {
    if (m_isMoving) return;
    const engine::Vec3 destination{static_cast<float>(destX), static_cast<float>(destY), 0};
    m_glide = StartRoutine(MoveRoutine(destination, timeToMove), "MoveRoutine");
}

engine::Routine GamePiece::MoveRoutine(engine::Vec3 destination, float timeToMove) {
    engine::Transform& transform = GetGameObject().GetTransform();
    // Each step blends from this fixed start, not from the current position, so the curve is
    // applied once. With timeToMove 0.5 and 0.1 elapsed, t is 0.2 and the piece has covered about
    // 6% of the way.
    const engine::Vec3 start = transform.Position();
    bool arrived = false;
    float elapsed = 0;
    m_isMoving = true;
    while (!arrived) {
        // Tested before time advances, so a piece already at its destination is placed without
        // waiting a frame, while one that gets there below is placed a frame later.
        if (engine::Vec3::Distance(transform.Position(), destination) < ARRIVAL_DISTANCE) {
            arrived = true;
            if (Board* board = m_board.Get()) {
                board->PlaceGamePiece(this, static_cast<int>(destination.x), static_cast<int>(destination.y));
            }
            break;
        }
        elapsed += GetEngine().GetTime().DeltaTime();
        // A glide of no time (or no time yet under a zero time scale with no length) jumps.
        const float t = timeToMove > 0 ? std::clamp(elapsed / timeToMove, 0.0f, 1.0f) : 1.0f;
        const float shaped = std::clamp(Shape(interpolation, t), 0.0f, 1.0f);
        transform.SetPosition(engine::Vec3::Lerp(start, destination, shaped));
        co_await engine::NextFrame{};
    }
    m_isMoving = false;
}

void GamePiece::ChangeColor(const GamePiece* pieceToMatch) {
    if (!pieceToMatch) return;
    auto* mine = GetGameObject().GetComponent<engine::SpriteRenderer>();
    const auto* theirs = pieceToMatch->GetGameObject().GetComponent<engine::SpriteRenderer>();
    if (mine && theirs) mine->color = theirs->color;
    matchValue = pieceToMatch->matchValue;
    // Reported after matchValue changes, since the board's snapshot copies the kind from the
    // piece.
    if (Board* board = m_board.Get()) board->NotePieceValue(*this);
}

}  // namespace orbita
