#pragma once
// The shop: spends coins on lives from the lives store and on booster uses, gives free coins, opens
// and closes the scene's panels and the level's exit confirmation, and can erase every stored
// value. An exchange the player cannot afford, or that the lives store would refuse, changes
// nothing.
//
//   ShopWindow::Instance()->ShowWindowsCoin();   // the booster's offer when coins are short
//
// Choices of our own:
// - Every exchange, and the scene start, shows the coins in `coinText`, so the shop never shows a
//   count that a purchase has already spent (booster purchases included).
// - Coins added by AddCoinFree stop at the largest 32-bit count instead of wrapping round.
// - `DeleteAll` is the erase confirmation, opened and closed by ShowWindowsDeleteAll and
//   HideWindowsDeleteAll. DeleteAllSettings also starts the scene's lives store anew, which would
//   otherwise keep showing, and write back, the lives it held.
// - The exit confirmation shares the level's message window with the goal and the result: it
//   opens only while the level is in play (the goal window would otherwise be sent off and the
//   level never begin), and ShowWindowsExit(false) sends the window off only while it shows the
//   confirmation, which leaves the window once it is off screen. What leaving costs is the scene's affair: the HUD's
//   give-up button takes a life.
// - A purchase shows: the coins and the uses held (`coinText`, `panelCoinText`,
//   `boosterCountTexts`) change at once, and `purchaseSound` plays.
// - In a level, `shopWindows` is the purchase panel that a booster's "+" opens with its own pack
//   only (ShowWindowsBooster), so that buying never leaves the level.
// - A pack that would not raise the uses (3 or more held) is refused, as a life at the maximum
//   is: no coins taken, and `refusalText` says so. So a second tap on the same pack buys nothing.

#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/ui/Text.h"
#include "game/progress/Keys.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
class SettingsStore;
}  // namespace engine

namespace orbita {

class LivesManager;

class ShopWindow : public Singleton<ShopWindow> {
public:
    static constexpr int PRICE_ONE_LIVE = 150;
    static constexpr int PRICE_INFINITY_LIVE = 250;
    static constexpr int PRICE_ALL_LIVES = 550;
    static constexpr int PRICE_EXTRA_LIVE = 450;
    static constexpr int PRICE_BOOSTER_ONE = 75;
    static constexpr int PRICE_BOOSTER_TWO = 115;
    static constexpr int PRICE_BOOSTER_THREE = 145;
    static constexpr int FREE_COINS = 10;
    static constexpr int BOOSTER_PACK_USES = 3;
    static constexpr std::string_view TEXT_PACK_REFUSED = "¡Ya tienes todos los usos!";

    engine::Ref<engine::GameObject> shopWindows;
    engine::Ref<engine::GameObject> shopWindowsSpawn;
    engine::Ref<engine::GameObject> shopWindowsRay;
    engine::Ref<engine::GameObject> shopWindowsCoin;
    engine::Ref<engine::GameObject> Settings;
    engine::Ref<engine::GameObject> showzeroEnergy;
    engine::Ref<engine::GameObject> showWindowsEnergy;
    engine::Ref<engine::GameObject> showWindowsTutorial;
    engine::Ref<engine::GameObject> showWindowsSuccess;
    engine::Ref<engine::GameObject> shopWindowsLive;
    engine::Ref<engine::GameObject> Exit;
    engine::Ref<engine::GameObject> DeleteAll;
    engine::Ref<engine::Text> coinText;
    // Our own: the coins again, inside the purchase panels.
    engine::Ref<engine::Text> panelCoinText;
    // Our own: why the last purchase in the panels was refused; emptied when a panel opens and
    // when a purchase goes through.
    engine::Ref<engine::Text> refusalText;
    // Our own, one entry per booster kind in the order one, two, three: the uses held, and the
    // offers of the purchase panel of which ShowWindowsBooster shows one; the prices are written
    // into `boosterPriceTexts` at the start, so that every panel shows what the purchase takes.
    std::vector<engine::Ref<engine::Text>> boosterCountTexts;
    std::vector<engine::Ref<engine::Text>> boosterPriceTexts;
    std::vector<engine::Ref<engine::GameObject>> boosterOffers;
    engine::ClipRef purchaseSound;

    void Start() override;

    // Panels.
    void ShowWindows();
    void HideWindows() { Show(shopWindows, false); }
    void ShowWindowsSpawn() { Show(shopWindowsSpawn, true); }
    void HideWindowsSpawn() { Show(shopWindowsSpawn, false); }
    void ShowWindowsRay() { Show(shopWindowsRay, true); }
    void HideWindowsRay() { Show(shopWindowsRay, false); }
    void ShowWindowsSettings() { Show(Settings, true); }
    void HideWindowsSettings() { Show(Settings, false); }
    void ShowWindowsCoin() { Show(shopWindowsCoin, true); }
    void HideWindowsCoin() { Show(shopWindowsCoin, false); }
    void ShowWindowsEnergy() { Show(showWindowsEnergy, true); }
    void HideWindowsEnergy() { Show(showWindowsEnergy, false); }
    void ShowWindowsTutorial() { Show(showWindowsTutorial, true); }
    void HideWindowsTutorial() { Show(showWindowsTutorial, false); }
    void ShowWindowsSuccess() { Show(showWindowsSuccess, true); }
    void HideWindowsSuccess() { Show(showWindowsSuccess, false); }
    void ShowWindowsDeleteAll() { Show(DeleteAll, true); }
    void HideWindowsDeleteAll() { Show(DeleteAll, false); }
    void ShowWindowsLive(bool state) { Show(shopWindowsLive, state); }
    // `shopWindows` with only the offer of booster `kind` (1 to 3); another kind shows nothing.
    void ShowWindowsBooster(int kind);
    // The level's exit confirmation in the level HUD's message window; it opens only while the
    // level is in play and closes only itself.
    void ShowWindowsExit(bool state);
    // Whether the level's exit confirmation is the one the message window shows.
    bool ExitShowing() const;

    // Coins.
    void FillOneLive();
    void InfinityLive();
    void FillAllLive();
    void ExtraLive();
    void AddBoosterOne();
    void AddBoosterTwo();
    void AddBoosterThree();
    void AddCoinFree();
    void DeleteAllSettings();

    static void Register(engine::ComponentRegistry& registry);

private:
    static void Show(const engine::Ref<engine::GameObject>& panel, bool state);
    static bool LevelInPlay();
    // Sends the confirmation off, then takes it out of the window.
    engine::Routine CloseExitRoutine();
    // Spends `price` on a lives-store operation that `allowed` permits.
    void BuyLives(int price, bool (LivesManager::*allowed)(), void (LivesManager::*give)());
    void BuyBooster(int price, IntKey usesKey);
    void ShowCoins();
    void SayRefused(std::string_view why);
    void ShowBoosterCounts();
    void ShowBoosterPrices();
    void PlayPurchase();
    engine::SettingsStore& Store() const;
};

}  // namespace orbita
