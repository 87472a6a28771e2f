#pragma once
// A booster icon of the level HUD. At most one booster is enabled at a time (white; the others
// grey); the enabled one can be dragged over the board, and a drag that ends on a tile runs its
// `boostEvent` there: remove a piece, add time, or turn a piece into a colour bomb. Each kind keeps
// its uses in the settings store; an effect that acts takes one.
//
//   {"type":"Booster","boostEvent":[{"target":"BoosterOne","component":"Booster",
//                                    "action":"RemoveOneGamePiece"}], ...}
//
// Choices of our own:
// - A booster whose kind (the effect in its `boostEvent`) has 0 or fewer stored uses does not drag
//   at all, and its effect never acts: no use is owed for nothing.
// - An effect that finds nothing to act on (no board, no piece on the tile; for added time no timed
//   level, or a clock already at the level's full time) takes no use; the booster stays enabled for
//   another try.
// - A drag ends without effect while the board is busy (refilling, a swap running, input off) or
//   the level is over, as a swap would be refused.
// - While dragged, the icon rides one tile above the finger, so the finger and the icon leave the
//   tile in view, and `targetMark` frames the tile under the finger: the one a release acts on.
// - AddMoveFive sells moves only on a moves level that is over and lost; elsewhere it changes
//   nothing, so a second press cannot start play twice. The game manager runs the resumed play in
//   place of its loop (GameManager::ReturnGame): the end that waited is dropped, so its fade never
//   lands on the resumed play and the level ends, stores and leaves once.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/FieldCodec.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/EngineSlot.h"
#include "game/progress/Keys.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class Board;
class Tile;

class Booster : public engine::Component {
public:
    static constexpr int MOVES_PRICE = 40;

    // The three kinds, named by their effects.
    enum class Kind { One, Two, Three };

    engine::Vec3 m_startPosition;
    // The scene object of the enabled booster, for all boosters of an engine (EngineSlot).
    static engine::Ref<engine::GameObject>& ActiveBooster(
        const engine::EngineCore* engine = engine::EngineCore::Current()) {
        return s_activeBooster.For(engine);
    }
    engine::Ref<engine::Text> instructionsText;
    std::string instructions = "drag over game piece to remove";
    bool isEnabled = false;
    bool isDraggable = true;
    bool isLocked = false;
    std::vector<engine::Ref<engine::CanvasGroup>> canvasGroups;
    std::vector<engine::ActionCall> boostEvent;
    int boostTime = 15;
    // No operation reads it.
    int boostMove = 5;
    int boosterHand = 0;
    int boosterTime = 0;
    int boosterRay = 0;
    engine::Ref<engine::Text> boosterHandCantText;
    engine::Ref<engine::Text> boosterTimeCantText;
    engine::Ref<engine::Text> boosterrayCantText;
    engine::Ref<engine::GameObject> buttonShopMove;
    engine::Ref<engine::GameObject> buttonShopArmor;
    engine::Ref<engine::GameObject> buttonShopColorBoom;
    // A UI frame laid over the tile a release would act on; hidden while no drag points at one.
    engine::Ref<engine::GameObject> targetMark;

    void Awake() override;
    void Start() override;

    void EnableBooster(bool state);
    void ToggleBooster() { EnableBooster(!isEnabled); }
    void ShowBoosterOne() { ShowBooster(Kind::One); }
    void ShowBoosterTwo() { ShowBooster(Kind::Two); }
    void ShowBoosterThree() { ShowBooster(Kind::Three); }
    void BlockedBooster();

    bool WantsPointer() const override { return true; }
    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    // Effects, run as handlers of boostEvent.
    void RemoveOneGamePiece();
    void AddTime();
    void DropColorBomb();
    void AddMove();
    void AddMoveFive();

    // The kind that this icon's boostEvent names; none for an event without an effect.
    std::optional<Kind> KindOfEvent() const;
    Tile* TileTarget() const { return m_tileTarget.Get(); }
    bool IsDragging() const { return m_dragging; }

    static void Register(engine::ComponentRegistry& registry);

private:
    static inline thread_local EngineSlot<engine::GameObject> s_activeBooster;
    // What ties a kind to its key, count field, count text and shop button.
    struct KindParts {
        IntKey key;
        int Booster::*count;
        engine::Ref<engine::Text> Booster::*text;
        engine::Ref<engine::GameObject> Booster::*shopButton;
    };
    static const KindParts& PartsOf(Kind kind);

    void ShowBooster(Kind kind);
    bool MayDrag() const;
    bool BoardIsBusy() const;
    void BlockRaycasts(bool state);
    // The icon above the finger and the mark on the tile under it.
    void FollowFinger(engine::Vec2 finger, float tileOnScreen);
    void MarkTarget(float tileOnScreen);
    // Runs `act` when the kind has a use left; takes the use only when `act` says it acted.
    template <class Act>
    void UseBooster(Kind kind, Act act);
    int StoredUses(Kind kind) const;

    engine::Ref<engine::Image> m_image;
    engine::Ref<engine::RectTransform> m_rectXform;
    engine::Ref<Board> m_board;
    engine::Ref<Tile> m_tileTarget;
    bool m_dragging = false;
    // Whether an effect took a use during the last boostEvent.
    bool m_acted = false;
};

}  // namespace orbita
