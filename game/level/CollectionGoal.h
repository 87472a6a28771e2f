#pragma once
// One kind of piece that a collected level asks for, and how many of it are still missing.
// A cleared piece counts when it shows the very sprite of the goal's template and has the
// template's matchValue.
//
//   goal->CollectPiece(piece);   // piece: the board's GamePiece, as a pointer or a Ref
//
// Choices of our own:
// - Templates are data, not live objects, so the template's sprite renderer and matchValue are
//   read from its data at scene start: the first SpriteRenderer of its root object, and the
//   first component there with a matchValue (a piece, bomb or collectible), code defaults
//   included. A template without either never counts a piece.
// - A piece without a sprite renderer never counts.

#include <optional>
#include <type_traits>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/common/MatchValue.h"

namespace orbita {

// The sprite renderer of a piece template, as its data gives it.
struct TemplateSprite {
    engine::SpriteRef sprite;
    engine::Color color;
};

class CollectionGoal : public engine::Component {
public:
    engine::TemplateRef templateToCollect;
    // Pieces still to collect; never below 0.
    int numberToCollect = 5;
    int timeSecondsLeft = 3;

    void Start() override;

    // Any piece handle with `matchValue` and GetGameObject(): the board's piece, raw or as a
    // Ref, so that the goal needs no board header. An empty handle is ignored.
    template <class PiecePtr>
    void CollectPiece(const PiecePtr& piece) {
        if constexpr (!std::is_null_pointer_v<PiecePtr>) {
            if (piece) CollectMatching(piece->GetGameObject(), piece->matchValue);
        }
    }
    void NumberToCollect();
    engine::Routine CountdownRoutine();

    // The template's sprite renderer, read from its data now; the panels show it.
    std::optional<TemplateSprite> TemplateSpriteRenderer() const;
    // The same, as found at scene start.
    const std::optional<TemplateSprite>& SpriteRendererAtStart() const { return m_spriteRenderer; }

private:
    void CollectMatching(const engine::GameObject& pieceObject, MatchValue pieceValue);
    std::optional<MatchValue> TemplateMatchValue() const;

    std::optional<TemplateSprite> m_spriteRenderer;
    std::optional<MatchValue> m_templateMatchValue;
};

}  // namespace orbita
