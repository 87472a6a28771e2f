#include "game/boosters/ShopWindow.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "game/level/GameManager.h"
#include "game/level/MessageWindow.h"
#include "game/level/RectXformMover.h"
#include "game/level/UIManager.h"
#include "game/lives/LivesManager.h"
#include "game/progress/Prefs.h"

namespace orbita {

engine::SettingsStore& ShopWindow::Store() const { return Prefs::Of(*this); }

void ShopWindow::Start() {
    if (IsDuplicate()) return;
    ShowCoins();
}

void ShopWindow::Show(const engine::Ref<engine::GameObject>& panel, bool state) {
    if (engine::GameObject* o = panel.Get()) o->SetActive(state);
}

void ShopWindow::ShowCoins() {
    if (engine::Text* text = coinText.Get()) text->SetText(std::to_string(Prefs::Get(Store(), keys::COIN_VALUE)));
}

bool ShopWindow::LevelInPlay() {
    if (!GameManager::HasInstance()) return false;
    const GameManager* game = GameManager::Instance();
    return game->CurrentPhase() == GameManager::Phase::Play && !game->IsGameOver();
}

void ShopWindow::ShowWindowsExit(bool state) {
    MessageWindow* window = UIManager::Instance()->messageWindow.Get();
    auto* mover = window ? window->GetGameObject().GetComponent<RectXformMover>() : nullptr;
    if (!mover) return;
    // The window also carries the goal and the result: the confirmation opens only over a level
    // in play, and closing it never sends away a goal or result window.
    const engine::Image* exit = window->backgroundExit.Get();
    const bool showing = exit && exit->GetGameObject().ActiveSelf();
    if (!state) {
        if (showing) StartRoutine(CloseExitRoutine(), "CloseExitRoutine");
        return;
    }
    if (showing || !LevelInPlay()) return;
    mover->MoveOn();
    window->ShowBackgroundInit(false);
    window->ShowCollectionGoal(false);
    window->ShowBackgroundExit(true);
}

engine::Routine ShopWindow::CloseExitRoutine() {
    engine::Ref<MessageWindow> window = UIManager::Instance()->messageWindow;
    if (!window) co_return;
    engine::Ref<RectXformMover> mover = window->GetGameObject().GetComponent<RectXformMover>();
    if (mover) mover->MoveOff();
    while (mover && mover->IsMoving()) co_await engine::NextFrame{};
    // Once it is off screen, so that it neither vanishes on the way out nor lies over the board.
    if (window) window->ShowBackgroundExit(false);
}

void ShopWindow::BuyLives(int price, bool (LivesManager::*allowed)(), void (LivesManager::*give)()) {
    auto& store = Store();
    const int coins = Prefs::Get(store, keys::COIN_VALUE);
    if (coins < price) return;
    LivesManager* lives = LivesManager::Instance();
    if (!lives || !(lives->*allowed)()) return;
    // The store acts first; the coins go only once it has.
    (lives->*give)();
    ShowWindowsLive(false);
    Prefs::Set(store, keys::COIN_VALUE, coins - price);
    ShowCoins();
}

void ShopWindow::FillOneLive() {
    BuyLives(PRICE_ONE_LIVE, &LivesManager::canRefillLives, &LivesManager::refillOneLife);
}

void ShopWindow::InfinityLive() {
    BuyLives(PRICE_INFINITY_LIVE, &LivesManager::canGetUnlimitedLives, &LivesManager::getUnlimitedLives);
}

void ShopWindow::FillAllLive() {
    BuyLives(PRICE_ALL_LIVES, &LivesManager::canRefillLives, &LivesManager::refillAllLives);
}

void ShopWindow::ExtraLive() {
    BuyLives(PRICE_EXTRA_LIVE, &LivesManager::canGetExtraLifeSlot, &LivesManager::getExtraLifeSlot);
}

void ShopWindow::BuyBooster(int price, IntKey usesKey) {
    auto& store = Store();
    const int coins = Prefs::Get(store, keys::COIN_VALUE);
    if (coins < price) {
        ShowWindowsCoin();
        return;
    }
    // A pack replaces what is left rather than adding to it.
    Prefs::Set(store, usesKey, BOOSTER_PACK_USES);
    Prefs::Set(store, keys::COIN_VALUE, coins - price);
    ShowCoins();
}

void ShopWindow::AddBoosterOne() { BuyBooster(PRICE_BOOSTER_ONE, keys::BOOSTER_ONE_VALUE); }
void ShopWindow::AddBoosterTwo() { BuyBooster(PRICE_BOOSTER_TWO, keys::BOOSTER_TWO_VALUE); }
void ShopWindow::AddBoosterThree() { BuyBooster(PRICE_BOOSTER_THREE, keys::BOOSTER_THREE_VALUE); }

void ShopWindow::AddCoinFree() {
    auto& store = Store();
    Prefs::Add(store, keys::COIN_VALUE, FREE_COINS);
    ShowCoins();
}

void ShopWindow::DeleteAllSettings() {
    if (LivesManager::HasInstance()) {
        // Erases every key, then reads the empty store as a new player's.
        LivesManager::Instance()->reset();
    } else {
        Store().DeleteAll();
    }
    ShowCoins();
}

void ShopWindow::Register(engine::ComponentRegistry& registry) {
    registry.Add<ShopWindow>("ShopWindow")
        .Field("shopWindows", &ShopWindow::shopWindows)
        .Field("shopWindowsSpawn", &ShopWindow::shopWindowsSpawn)
        .Field("shopWindowsRay", &ShopWindow::shopWindowsRay)
        .Field("shopWindowsCoin", &ShopWindow::shopWindowsCoin)
        .Field("Settings", &ShopWindow::Settings)
        .Field("showzeroEnergy", &ShopWindow::showzeroEnergy)
        .Field("showWindowsEnergy", &ShopWindow::showWindowsEnergy)
        .Field("showWindowsTutorial", &ShopWindow::showWindowsTutorial)
        .Field("showWindowsSuccess", &ShopWindow::showWindowsSuccess)
        .Field("shopWindowsLive", &ShopWindow::shopWindowsLive)
        .Field("Exit", &ShopWindow::Exit)
        .Field("DeleteAll", &ShopWindow::DeleteAll)
        .Field("coinText", &ShopWindow::coinText)
        .Action("ShowWindows", &ShopWindow::ShowWindows)
        .Action("HideWindows", &ShopWindow::HideWindows)
        .Action("ShowWindowsSpawn", &ShopWindow::ShowWindowsSpawn)
        .Action("HideWindowsSpawn", &ShopWindow::HideWindowsSpawn)
        .Action("ShowWindowsRay", &ShopWindow::ShowWindowsRay)
        .Action("HideWindowsRay", &ShopWindow::HideWindowsRay)
        .Action("ShowWindowsSettings", &ShopWindow::ShowWindowsSettings)
        .Action("HideWindowsSettings", &ShopWindow::HideWindowsSettings)
        .Action("ShowWindowsCoin", &ShopWindow::ShowWindowsCoin)
        .Action("HideWindowsCoin", &ShopWindow::HideWindowsCoin)
        .Action("ShowWindowsEnergy", &ShopWindow::ShowWindowsEnergy)
        .Action("HideWindowsEnergy", &ShopWindow::HideWindowsEnergy)
        .Action("ShowWindowsTutorial", &ShopWindow::ShowWindowsTutorial)
        .Action("HideWindowsTutorial", &ShopWindow::HideWindowsTutorial)
        .Action("ShowWindowsSuccess", &ShopWindow::ShowWindowsSuccess)
        .Action("HideWindowsSuccess", &ShopWindow::HideWindowsSuccess)
        .Action("ShowWindowsDeleteAll", &ShopWindow::ShowWindowsDeleteAll)
        .Action("HideWindowsDeleteAll", &ShopWindow::HideWindowsDeleteAll)
        .Action("ShowWindowsLive", &ShopWindow::ShowWindowsLive)
        .Action("ShowWindowsExit", &ShopWindow::ShowWindowsExit)
        .Action("FillOneLive", &ShopWindow::FillOneLive)
        .Action("InfinityLive", &ShopWindow::InfinityLive)
        .Action("FillAllLive", &ShopWindow::FillAllLive)
        .Action("ExtraLive", &ShopWindow::ExtraLive)
        .Action("AddBoosterOne", &ShopWindow::AddBoosterOne)
        .Action("AddBoosterTwo", &ShopWindow::AddBoosterTwo)
        .Action("AddBoosterThree", &ShopWindow::AddBoosterThree)
        .Action("AddCoinFree", &ShopWindow::AddCoinFree)
        .Action("DeleteAllSettings", &ShopWindow::DeleteAllSettings);
}

}  // namespace orbita
