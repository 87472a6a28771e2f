/*
 * Runs a booster icon that the player drags from the UI onto a board tile, where the drop spends
 * one stored use. The drag handlers move the icon and keep the tile under the pointer; the drop
 * fires boostEvent, whose wired action goes through UseBooster and reports back in m_acted. Uses
 * live in Prefs, and the count fields are working copies of them. ActiveBooster holds the one
 * enabled booster for the engine, shared by all instances. Apart from dragging, AddMoveFive trades
 * coins for moves after a level lost on moves.
 */
#include "game/boosters/Booster.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/PointerDispatcher.h"
#include "game/board/Board.h"
#include "game/board/Tile.h"
#include "game/boosters/ShopWindow.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "game/level/RectXformMover.h"
#include "game/level/UIManager.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {

constexpr engine::Color WHITE{1, 1, 1, 1};
constexpr engine::Color GREY{0.5f, 0.5f, 0.5f, 1};

void SetShown(const engine::Ref<engine::GameObject>& object, bool state) {
    if (engine::GameObject* o = object.Get()) o->SetActive(state);
}

void ShowCount(const engine::Ref<engine::Text>& text, int count) {
    if (engine::Text* t = text.Get()) t->SetText(std::to_string(count));
}

// Places a UI rectangle's centre on a screen point (layout space has y up, the screen y down).
void CentreOn(engine::RectTransform& rect, engine::Vec2 screen) {
    // anchoredPosition is in the parent's units, so the screen offset is divided by the parent's
    // scale and its y negated. At scale 2, a target 10 right and 20 down moves the rectangle by
    // (5, -10).
    const engine::Vec2 scale = rect.ParentRect() ? rect.ParentRect()->ScreenScale() : engine::Vec2{1, 1};
    if (scale.x == 0 || scale.y == 0) return;
    const engine::Vec2 off = screen - rect.ScreenCentre();
    rect.anchoredPosition = rect.anchoredPosition + engine::Vec2{off.x / scale.x, -off.y / scale.y};
}

}  // namespace

// Ties each kind to its key, count field, label and shop button through member pointers, so the
// code for spending and showing is written once. Go by this table when matching a button to a
// kind: buttonShopArmor belongs to One, buttonShopMove to Two.
const Booster::KindParts& Booster::PartsOf(Kind kind) {
    static const KindParts ONE{keys::BOOSTER_ONE_VALUE, &Booster::boosterHand, &Booster::boosterHandCantText,
                               &Booster::buttonShopArmor};
    static const KindParts TWO{keys::BOOSTER_TWO_VALUE, &Booster::boosterTime, &Booster::boosterTimeCantText,
                               &Booster::buttonShopMove};
    static const KindParts THREE{keys::BOOSTER_THREE_VALUE, &Booster::boosterRay, &Booster::boosterrayCantText,
                                 &Booster::buttonShopColorBoom};
    switch (kind) {
        case Kind::One:
            return ONE;
        case Kind::Two:
            return TWO;
        case Kind::Three:
            break;
    }
    return THREE;
}

int Booster::StoredUses(Kind kind) const { return Prefs::Get(Prefs::Of(*this), PartsOf(kind).key); }

void Booster::Awake() {
    m_image = GetGameObject().GetComponent<engine::Image>();
    m_rectXform = GetGameObject().GetComponent<engine::RectTransform>();
    m_board = GetEngine().FindObjectOfType<Board>();
    Prefs::Set(Prefs::Of(*this), keys::BOOSTER_HAND, std::to_string(boosterHand));
}

void Booster::Start() {
    for (Kind kind : {Kind::One, Kind::Two, Kind::Three}) {
        const KindParts& parts = PartsOf(kind);
        const int uses = StoredUses(kind);
        // Shows the stored number without copying it into the count field, which keeps its scene
        // value until ShowBooster or UseBooster loads it.
        ShowCount(this->*parts.text, uses);
        // A kind with no uses keeps its shop button as the scene placed it.
        if (uses > 0) SetShown(this->*parts.shopButton, false);
    }
    EnableBooster(false);
}

// Enabling one booster disables the others first. The recursion stops after one level, since the
// disabling branch calls no other booster.
void Booster::EnableBooster(bool state) {
    isEnabled = state;
    engine::GameObject* self = &GetGameObject();
    if (state) {
        for (Booster* other : GetEngine().FindObjectsOfType<Booster>()) {
            if (other != this) other->EnableBooster(false);
        }
        ActiveBooster(&GetEngine()) = self;
        if (m_image) m_image->color = WHITE;
    } else {
        // Only the booster in the slot may empty it; otherwise disabling an idle one would drop
        // another's active state.
        if (ActiveBooster(&GetEngine()).Get() == self) ActiveBooster(&GetEngine()).Reset();
        if (m_image) m_image->color = GREY;
    }
    if (engine::Text* text = instructionsText.Get()) {
        // The text shows while any booster is active, but only the active one writes its
        // instructions into it.
        text->GetGameObject().SetActive(static_cast<bool>(ActiveBooster(&GetEngine())));
        if (ActiveBooster(&GetEngine()).Get() == self) text->SetText(instructions);
    }
}

// Reads the store only when the count field is 0; a field that is not 0 is shown as it stands.
// With field 0 and 3 stored, the label becomes 3 and the shop button hides; with 0 stored, the
// label reads 0 and the button is left alone.
void Booster::ShowBooster(Kind kind) {
    const KindParts& parts = PartsOf(kind);
    int& count = this->*parts.count;
    if (count == 0) {
        count = StoredUses(kind);
        ShowCount(this->*parts.text, count);
    }
    if (count > 0) {
        SetShown(this->*parts.shopButton, false);
        ShowCount(this->*parts.text, count);
    }
}

void Booster::BlockedBooster() {
    if (boosterHand == 0) isLocked = !isLocked;
}

// Finds the kind from the wired event: the first call on "Booster" naming one of the three actions
// decides. An event with none of them gives nullopt, which MayDrag takes as needing no stored
// uses.
std::optional<Booster::Kind> Booster::KindOfEvent() const {
    for (const auto& call : boostEvent) {
        if (call.component != "Booster") continue;
        if (call.action == "RemoveOneGamePiece") return Kind::One;
        if (call.action == "AddTime") return Kind::Two;
        if (call.action == "DropColorBomb") return Kind::Three;
    }
    return std::nullopt;
}

// ---- Dragging ----

bool Booster::MayDrag() const {
    if (!isEnabled || !isDraggable || isLocked) return false;
    const std::optional<Kind> kind = KindOfEvent();
    return !kind || StoredUses(*kind) > 0;
}

bool Booster::BoardIsBusy() const {
    if (const Board* board = m_board.Get()) {
        if (board->isRefilling || board->isSwiping || !board->IsPlayerInputEnabled()) return true;
    }
    const GameManager* game = GameManager::Instance();
    return game && game->IsGameOver();
}

void Booster::BlockRaycasts(bool state) {
    for (const auto& ref : canvasGroups) {
        if (engine::CanvasGroup* group = ref.Get()) group->blocksRaycasts = state;
    }
}

void Booster::OnBeginDrag(const engine::PointerEvent&) {
    // A refused start leaves m_dragging false, so OnDrag and OnEndDrag ignore the rest of the
    // gesture.
    if (!MayDrag()) return;
    m_dragging = true;
    if (m_rectXform) m_startPosition = {m_rectXform->anchoredPosition.x, m_rectXform->anchoredPosition.y, 0};
    BlockRaycasts(false);
}

void Booster::OnDrag(const engine::PointerEvent& event) {
    if (!m_dragging || !MayDrag()) return;
    const engine::Camera* camera = GetEngine().MainCamera();
    if (!camera) return;
    engine::GameObject* hit = GetEngine().Pointer().OverlapPoint(event.world);
    // Replaced on each move, and null off the tiles, so the drop acts on the tile under the last
    // move handled.
    m_tileTarget = hit ? hit->GetComponent<Tile>() : nullptr;
    // The screen height of one world unit, used as a tile's size. Screen y grows downwards, hence
    // the abs: y 0 at 400 and y 1 at 340 give 60.
    const float tile = std::abs(camera->WorldToScreen({0, 1, 0}).y - camera->WorldToScreen({0, 0, 0}).y);
    FollowFinger(event.screen, tile);
    MarkTarget(tile);
}

void Booster::FollowFinger(engine::Vec2 finger, float tileOnScreen) {
    engine::RectTransform* rect = m_rectXform.Get();
    if (!rect) return;
    // The icon's lower edge a whole tile above the finger: the tile under it stays in sight.
    const float lift = tileOnScreen + rect->ScreenRect().h / 2;
    // With a tile of 60 and an icon 100 high, lift is 110: the centre sits 110 above the finger
    // and the lower edge 60 above it.
    CentreOn(*rect, {finger.x, finger.y - lift});
}

void Booster::MarkTarget(float tileOnScreen) {
    engine::GameObject* mark = targetMark.Get();
    if (!mark) return;
    const Tile* tile = m_tileTarget.Get();
    mark->SetActive(tile != nullptr);
    auto* rect = mark->GetComponent<engine::RectTransform>();
    if (!tile || !rect) return;
    const engine::Vec3 at = tile->GetGameObject().GetTransform().Position();
    const engine::Vec2 scale = rect->ParentRect() ? rect->ParentRect()->ScreenScale() : engine::Vec2{1, 1};
    if (scale.x != 0 && scale.y != 0) rect->SetSize({tileOnScreen / scale.x, tileOnScreen / scale.y});
    CentreOn(*rect, GetEngine().MainCamera()->WorldToScreen(at));
}

void Booster::OnEndDrag(const engine::PointerEvent&) {
    if (!m_dragging) return;
    m_dragging = false;
    if (m_rectXform) m_rectXform->anchoredPosition = {m_startPosition.x, m_startPosition.y};
    SetShown(targetMark, false);
    // Restored before the checks below, so a drop that does nothing also gives the groups their
    // raycasts back.
    BlockRaycasts(true);
    // Conditions may have changed during the drag, so MayDrag is asked again. A tile is required
    // for every kind, even for AddTime, which does not use it.
    const bool acts = MayDrag() && m_tileTarget && !BoardIsBusy();
    if (!acts) {
        m_tileTarget.Reset();
        return;
    }
    m_acted = false;
    // The actions read m_tileTarget, so it is reset only after they have run.
    engine::InvokeAll(boostEvent, GetEngine().Registry(), GetEngine().GetLog());
    if (KindOfEvent() && !m_acted) {
        // Nothing there to act on: no use went, so the booster waits for another try.
        m_tileTarget.Reset();
        return;
    }
    // Undoes the EnableBooster(true) in UseBooster, so a spent booster ends up disabled.
    EnableBooster(false);
    m_tileTarget.Reset();
    ActiveBooster(&GetEngine()).Reset();
}

// ---- Effects ----

template <class Act>
void Booster::UseBooster(Kind kind, Act act) {
    const KindParts& parts = PartsOf(kind);
    int& count = this->*parts.count;
    // Reloaded from the store, as the field may be out of date. With 1 stored and a successful
    // act, count goes to 0, 0 is saved and the shop button appears.
    count = StoredUses(kind);
    if (count <= 0) return;
    // An act that returns false costs nothing and leaves m_acted unset, by which OnEndDrag knows
    // to keep the booster enabled.
    if (!act()) return;
    m_acted = true;
    count -= 1;
    ShowCount(this->*parts.text, count);
    EnableBooster(true);
    Prefs::Set(Prefs::Of(*this), parts.key, count);
    if (count == 0) SetShown(this->*parts.shopButton, true);
}

void Booster::RemoveOneGamePiece() {
    UseBooster(Kind::One, [this] {
        Board* board = m_board.Get();
        const Tile* tile = m_tileTarget.Get();
        // An empty cell returns false, so a drop there spends no use.
        if (!board || !tile || !board->PieceAt(tile->xIndex, tile->yIndex)) return false;
        board->ClearAndRefillBoard(tile->xIndex, tile->yIndex);
        return true;
    });
}

void Booster::AddTime() {
    UseBooster(Kind::Two, [this] {
        GameManager* game = GameManager::Instance();
        const LevelGoal* goal = game ? game->LevelGoal() : nullptr;
        if (!goal || goal->levelCounter != LevelCounter::Timer) return false;
        // A clock already at the level's full time takes no more.
        const int before = goal->timeLeft;
        game->AddTime(boostTime);
        // goal points at the live level goal, so timeLeft now includes what was added. Going from
        // 50 to 60 spends a use; staying at 60 does not.
        return goal->timeLeft > before;
    });
}

void Booster::DropColorBomb() {
    UseBooster(Kind::Three, [this] {
        Board* board = m_board.Get();
        const Tile* tile = m_tileTarget.Get();
        if (!board || !tile || !board->PieceAt(tile->xIndex, tile->yIndex)) return false;
        board->MakeColorBombBooster(tile->xIndex, tile->yIndex);
        return true;
    });
}

void Booster::AddMove() {
    if (MessageWindow* window = UIManager::Instance()->messageWindow.Get()) window->ShowMovesGoal(5);
}

void Booster::AddMoveFive() {
    GameManager* game = GameManager::Instance();
    const LevelGoal* goal = game ? game->LevelGoal() : nullptr;
    // All of these must hold, so coins cannot be taken during play, after a win or on a timed
    // level.
    const bool lostOnMoves = goal && goal->levelCounter == LevelCounter::Moves && game->IsGameOver() &&
                             game->CurrentPhase() == GameManager::Phase::End && !game->IsWinner();
    if (!lostOnMoves) return;
    auto& store = Prefs::Of(*this);
    const int coins = Prefs::Get(store, keys::COIN_VALUE);
    // Exactly MOVES_PRICE coins is enough and leaves 0; with fewer, the coin window opens and
    // nothing is charged.
    if (coins < MOVES_PRICE) {
        ShopWindow::Instance()->ShowWindowsCoin();
        return;
    }
    Prefs::Set(store, keys::COIN_VALUE, coins - MOVES_PRICE);
    game->UpdateMovesBooster();
    game->ReturnGame();
    UIManager* ui = UIManager::Instance();
    if (MessageWindow* window = ui->messageWindow.Get()) {
        if (auto* mover = window->GetGameObject().GetComponent<RectXformMover>()) mover->MoveOff();
    }
    if (ScreenFader* fader = ui->screenFader.Get()) fader->FadeOff();
}

void Booster::Register(engine::ComponentRegistry& registry) {
    // Events find these methods by name, and KindOfEvent compares against the same strings.
    // Renaming "Booster" or one of the three use-spending actions here needs the same change
    // there, or the kind is no longer recognised and the stored-use check is skipped.
    registry.Add<Booster>("Booster")
        .Field("m_startPosition", &Booster::m_startPosition)
        .Field("instructionsText", &Booster::instructionsText)
        .Field("instructions", &Booster::instructions)
        .Field("isEnabled", &Booster::isEnabled)
        .Field("isDraggable", &Booster::isDraggable)
        .Field("isLocked", &Booster::isLocked)
        .Field("canvasGroups", &Booster::canvasGroups)
        .Field("boostEvent", &Booster::boostEvent)
        .Field("boostTime", &Booster::boostTime)
        .Field("boostMove", &Booster::boostMove)
        .Field("boosterHand", &Booster::boosterHand)
        .Field("boosterTime", &Booster::boosterTime)
        .Field("boosterRay", &Booster::boosterRay)
        .Field("boosterHandCantText", &Booster::boosterHandCantText)
        .Field("boosterTimeCantText", &Booster::boosterTimeCantText)
        .Field("boosterrayCantText", &Booster::boosterrayCantText)
        .Field("buttonShopMove", &Booster::buttonShopMove)
        .Field("buttonShopArmor", &Booster::buttonShopArmor)
        .Field("buttonShopColorBoom", &Booster::buttonShopColorBoom)
        .Field("targetMark", &Booster::targetMark)
        .Action("EnableBooster", &Booster::EnableBooster)
        .Action("ToggleBooster", &Booster::ToggleBooster)
        .Action("ShowBoosterOne", &Booster::ShowBoosterOne)
        .Action("ShowBoosterTwo", &Booster::ShowBoosterTwo)
        .Action("ShowBoosterThree", &Booster::ShowBoosterThree)
        .Action("BlockedBooster", &Booster::BlockedBooster)
        .Action("RemoveOneGamePiece", &Booster::RemoveOneGamePiece)
        .Action("AddTime", &Booster::AddTime)
        .Action("DropColorBomb", &Booster::DropColorBomb)
        .Action("AddMove", &Booster::AddMove)
        .Action("AddMoveFive", &Booster::AddMoveFive);
}

}  // namespace orbita
