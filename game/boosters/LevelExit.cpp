#include "game/boosters/LevelExit.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/boosters/ES.h"
#include "game/boosters/ShopWindow.h"
#include "game/level/GameManager.h"
#include "game/lives/LivesManager.h"
#include "game/progress/MapChoice.h"

namespace orbita {

bool LevelExit::LevelInPlay() {
    if (!GameManager::HasInstance()) return false;
    // Settling counts as play: the result, and what a loss costs, is still to come.
    const GameManager::Phase phase = GameManager::Instance()->CurrentPhase();
    return phase == GameManager::Phase::Play || phase == GameManager::Phase::Settle;
}

void LevelExit::Leave() {
    if (!LevelInPlay()) {
        Load();
        return;
    }
    // Asked again while asking (a phone's back over the confirmation): the player stays, as
    // "Seguir" would have it, the way back closes what it opened.
    if (ShopWindow::Instance()->ExitShowing()) {
        ShopWindow::Instance()->ShowWindowsExit(false);
        return;
    }
    Confirm();
}

void LevelExit::ConfirmIfInPlay() {
    if (LevelInPlay()) Confirm();
}

void LevelExit::Confirm() {
    // The confirmation lies under the HUD's panels: they close first, and the paused time with them.
    ShopWindow* shop = ShopWindow::Instance();
    shop->HideWindows();
    shop->HideWindowsCoin();
    shop->ShowWindowsExit(true);
    ES* texts = ES::Instance();
    texts->ShowMessageExit();
    texts->SHowMessageLoseLife();
}

void LevelExit::Load() {
    // Leaving a lost level ends its attempt; before play and after a win nothing is at stake.
    LivesManager::Instance()->ForfeitStake();
    if (!sceneName.empty()) {
        GetEngine().LoadScene(sceneName);
        return;
    }
    LoadProgressMap(*this);
}

void LevelExit::Register(engine::ComponentRegistry& registry) {
    registry.Add<LevelExit>("LevelExit")
        .Field("sceneName", &LevelExit::sceneName)
        .Action("Leave", &LevelExit::Leave)
        .Action("ConfirmIfInPlay", &LevelExit::ConfirmIfInPlay);
}

}  // namespace orbita
