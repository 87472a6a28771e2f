/*
 * Reads coins and booster uses from the settings store on each call and keeps no copy, so whatever
 * changes a stored value must also call the matching Show method to bring the texts up to date.
 * Both kinds of purchase check first, then give, then write the reduced coin count, then refresh
 * the display and play the sound. Lives go through LivesManager, which has its own say on whether
 * they may be given, while booster uses are written straight to their keys. The exit confirmation
 * is no panel of this class: it is reached through the UI manager's message window and moved by
 * that window's RectXformMover.
 */
#include "game/boosters/ShopWindow.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "game/audio/SoundManager.h"
#include "game/level/GameManager.h"
#include "game/level/MessageWindow.h"
#include "game/level/RectXformMover.h"
#include "game/level/UIManager.h"
#include "game/lives/LivesManager.h"
#include "game/progress/Prefs.h"

namespace orbita {

engine::SettingsStore& ShopWindow::Store() const { return Prefs::Of(*this); }

void ShopWindow::Start() {
    // A duplicate instance must not write to the texts. Prices are constants, so this is their
    // only write; coins and counts are written again after each change.
    if (IsDuplicate()) return;
    ShowCoins();
    ShowBoosterCounts();
    ShowBoosterPrices();
}

void ShopWindow::Show(const engine::Ref<engine::GameObject>& panel, bool state) {
    // A panel the scene leaves unset is skipped, so a scene needs to wire only the panels it has.
    if (engine::GameObject* o = panel.Get()) o->SetActive(state);
}

void ShopWindow::ShowWindows() {
    // Emptied before the panel comes on, so that an earlier refusal is not seen again.
    SayRefused("");
    Show(shopWindows, true);
}

void ShopWindow::SayRefused(std::string_view why) {
    if (engine::Text* text = refusalText.Get()) text->SetText(std::string(why));
}

void ShopWindow::ShowCoins() {
    const std::string coins = std::to_string(Prefs::Get(Store(), keys::COIN_VALUE));
    for (const auto* ref : {&coinText, &panelCoinText}) {
        if (engine::Text* text = ref->Get()) text->SetText(coins);
    }
}

namespace {
// Both tables run in the order one, two, three, as the scene's lists do, so index 0 is kind 1.
// ShowWindowsBooster also takes its highest kind from the length of this one.
constexpr IntKey BOOSTER_KEYS[] = {keys::BOOSTER_ONE_VALUE, keys::BOOSTER_TWO_VALUE, keys::BOOSTER_THREE_VALUE};
constexpr int BOOSTER_PRICES[] = {ShopWindow::PRICE_BOOSTER_ONE, ShopWindow::PRICE_BOOSTER_TWO,
                                  ShopWindow::PRICE_BOOSTER_THREE};
}  // namespace

void ShopWindow::ShowBoosterCounts() {
    // Stops at the shorter of the two lists: with two texts only kinds one and two are shown, and
    // a fourth text would be left as it is.
    for (size_t i = 0; i < boosterCountTexts.size() && i < std::size(BOOSTER_KEYS); ++i) {
        if (engine::Text* text = boosterCountTexts[i].Get()) {
            text->SetText(std::to_string(Prefs::Get(Store(), BOOSTER_KEYS[i])));
        }
    }
}

void ShopWindow::ShowBoosterPrices() {
    for (size_t i = 0; i < boosterPriceTexts.size() && i < std::size(BOOSTER_PRICES); ++i) {
        if (engine::Text* text = boosterPriceTexts[i].Get()) text->SetText(std::to_string(BOOSTER_PRICES[i]));
    }
}

void ShopWindow::PlayPurchase() {
    SoundManager* sound = SoundManager::Instance();
    if (sound && purchaseSound) sound->PlayClipAtPoint(purchaseSound, {0, 0, 0}, sound->fxVolume, false, true);
}

void ShopWindow::ShowWindowsBooster(int kind) {
    // The kind comes from a scene action and counts from 1; 0 or 4 returns before any panel or
    // text changes.
    if (kind < 1 || kind > static_cast<int>(std::size(BOOSTER_KEYS))) return;
    // Sets every offer, not just the chosen one, so the offer of an earlier opening goes off: kind
    // 2 turns index 1 on and indices 0 and 2 off.
    for (size_t i = 0; i < boosterOffers.size(); ++i) Show(boosterOffers[i], static_cast<int>(i) + 1 == kind);
    ShowCoins();
    ShowBoosterCounts();
    ShowWindows();
}

// Narrower than LevelExit's check of the same name: the Settle phase does not count here, nor does
// Play once the game is over.
bool ShopWindow::LevelInPlay() {
    if (!GameManager::HasInstance()) return false;
    const GameManager* game = GameManager::Instance();
    return game->CurrentPhase() == GameManager::Phase::Play && !game->IsGameOver();
}

// Goes by the active flag and not by the position, so it stays true while the window slides out,
// until CloseExitRoutine clears the flag.
bool ShopWindow::ExitShowing() const {
    MessageWindow* window = UIManager::Instance()->messageWindow.Get();
    const engine::Image* exit = window ? window->backgroundExit.Get() : nullptr;
    return exit && exit->GetGameObject().ActiveSelf();
}

void ShopWindow::ShowWindowsExit(bool state) {
    MessageWindow* window = UIManager::Instance()->messageWindow.Get();
    auto* mover = window ? window->GetGameObject().GetComponent<RectXformMover>() : nullptr;
    if (!mover) return;
    // The window also carries the goal and the result: the confirmation opens only over a level
    // in play, and closing it never sends away a goal or result window.
    const bool showing = ExitShowing();
    if (!state) {
        if (showing) StartRoutine(CloseExitRoutine(), "CloseExitRoutine");
        return;
    }
    if (showing || !LevelInPlay()) return;
    // The window is shared, so its other contents are switched off before the confirmation comes
    // on.
    mover->MoveOn();
    window->ShowBackgroundInit(false);
    window->ShowCollectionGoal(false);
    window->ShowBackgroundExit(true);
}

// Window and mover are held as Ref and tested again after the waits, since either may be gone by a
// later frame. Without a mover the confirmation is hidden at once.
engine::Routine ShopWindow::CloseExitRoutine() {
    engine::Ref<MessageWindow> window = UIManager::Instance()->messageWindow;
    if (!window) co_return;
    engine::Ref<RectXformMover> mover = window->GetGameObject().GetComponent<RectXformMover>();
    if (mover) mover->MoveOff();
    while (mover && mover->IsMoving()) co_await engine::NextFrame{};
    // Once it is off screen, so that it neither vanishes on the way out nor lies over the board.
    if (window) window->ShowBackgroundExit(false);
}

// The two member pointers pair a lives operation with the check that guards it. Coins are read
// once, so `give` must not change them: 200 coins at a price of 150 are written back as 50,
// whatever happened in between. Too few coins end the purchase silently, without the coin window
// that BuyBooster opens.
void ShopWindow::BuyLives(int price, bool (LivesManager::*allowed)(), void (LivesManager::*give)()) {
    auto& store = Store();
    const int coins = Prefs::Get(store, keys::COIN_VALUE);
    if (coins < price) return;
    LivesManager* lives = LivesManager::Instance();
    if (!lives || !(lives->*allowed)()) return;
    // The store acts first; the coins go only once it has.
    (lives->*give)();
    // Reached only by a completed purchase; a refused one leaves the lives panel open.
    ShowWindowsLive(false);
    Prefs::Set(store, keys::COIN_VALUE, coins - price);
    ShowCoins();
    PlayPurchase();
}

void ShopWindow::FillOneLive() {
    BuyLives(PRICE_ONE_LIVE, &LivesManager::canRefillLives, &LivesManager::refillOneLife);
}

void ShopWindow::InfinityLive() {
    BuyLives(PRICE_INFINITY_LIVE, &LivesManager::canGetUnlimitedLives, &LivesManager::getUnlimitedLives);
}

// Shares its permission with FillOneLive, and the price is the same however many lives are
// missing.
void ShopWindow::FillAllLive() {
    BuyLives(PRICE_ALL_LIVES, &LivesManager::canRefillLives, &LivesManager::refillAllLives);
}

void ShopWindow::ExtraLive() {
    BuyLives(PRICE_EXTRA_LIVE, &LivesManager::canGetExtraLifeSlot, &LivesManager::getExtraLifeSlot);
}

void ShopWindow::BuyBooster(int price, IntKey usesKey) {
    auto& store = Store();
    // A pack sets the uses to 3: with 3 held it would take the coins and give nothing.
    if (Prefs::Get(store, usesKey) >= BOOSTER_PACK_USES) {
        // Tested before the coins, so a player with full uses and no coins gets this text and not
        // the coin window.
        SayRefused(TEXT_PACK_REFUSED);
        return;
    }
    const int coins = Prefs::Get(store, keys::COIN_VALUE);
    if (coins < price) {
        // The purchase is not resumed after the coin window; the player has to press again.
        ShowWindowsCoin();
        return;
    }
    // A pack replaces what is left rather than adding to it.
    Prefs::Set(store, usesKey, BOOSTER_PACK_USES);
    // With 2 uses and 100 coins, a pack at 75 leaves 3 uses and 25 coins.
    Prefs::Set(store, keys::COIN_VALUE, coins - price);
    SayRefused("");
    ShowCoins();
    ShowBoosterCounts();
    PlayPurchase();
}

// Each pair of price and key must match the same position in the tables above, or a panel would
// show one booster's price or count and sell another.
void ShopWindow::AddBoosterOne() { BuyBooster(PRICE_BOOSTER_ONE, keys::BOOSTER_ONE_VALUE); }
void ShopWindow::AddBoosterTwo() { BuyBooster(PRICE_BOOSTER_TWO, keys::BOOSTER_TWO_VALUE); }
void ShopWindow::AddBoosterThree() { BuyBooster(PRICE_BOOSTER_THREE, keys::BOOSTER_THREE_VALUE); }

void ShopWindow::AddCoinFree() {
    auto& store = Store();
    // No limit is applied here, so the cap on coins rests on Prefs::Add.
    Prefs::Add(store, keys::COIN_VALUE, FREE_COINS);
    ShowCoins();
}

void ShopWindow::DeleteAllSettings() {
    // A scene without a lives store has no held lives to start anew, so there erasing the keys is
    // enough.
    if (LivesManager::HasInstance()) {
        // Erases every key, then reads the empty store as a new player's.
        LivesManager::Instance()->reset();
    } else {
        Store().DeleteAll();
    }
    // Needed after either branch, as the texts still show the erased values. Prices are not stored
    // and stay valid.
    ShowCoins();
    ShowBoosterCounts();
}

void ShopWindow::Register(engine::ComponentRegistry& registry) {
    // Scenes refer to these strings, so renaming one breaks the scenes that use it.
    // ShowWindowsLive and ShowWindowsExit take a bool and ShowWindowsBooster an int; the other
    // actions take no argument.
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
        .Field("panelCoinText", &ShopWindow::panelCoinText)
        .Field("refusalText", &ShopWindow::refusalText)
        .Field("boosterCountTexts", &ShopWindow::boosterCountTexts)
        .Field("boosterPriceTexts", &ShopWindow::boosterPriceTexts)
        .Field("boosterOffers", &ShopWindow::boosterOffers)
        .Field("purchaseSound", &ShopWindow::purchaseSound)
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
        .Action("ShowWindowsBooster", &ShopWindow::ShowWindowsBooster)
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
