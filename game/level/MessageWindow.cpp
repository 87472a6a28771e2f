/*
 * Fills one shared window with the goal, the win or the loss, and switches the panels around it on
 * or off. The result and score calls go through ShowMessage, which overwrites the same image, text
 * and button, so the last call decides what is read. The goal calls go through ShowGoal, which
 * changes only the parts it is given. References are tested before use, so a scene may leave some
 * unset. Nothing here slides the window or hides the panels of an earlier message; callers do
 * both.
 */
#include "game/level/MessageWindow.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {
// Takes an object or a component. For a component the whole object it sits on is switched, so
// everything else on that object goes with it.
template <class T>
void Show(const engine::Ref<T>& target, bool state) {
    if (!target) return;
    if constexpr (std::is_same_v<T, engine::GameObject>) {
        target->SetActive(state);
    } else {
        target->GetGameObject().SetActive(state);
    }
}
}  // namespace

// The key carries the active scene's name, so each level has its own first win. It is read once
// here, and no later call in this class switches the mark.
void MessageWindow::Start() {
    // The coin mark promises the first-win coins, so it shows only until the level is won.
    const bool neverWon = !Prefs::Of(*this).HasKey(keys::LevelWin(GetEngine().ActiveScene().Name()));
    Show(GiftCoin, neverWon);
}

// Unlike ShowGoal, this writes empty values too: an empty message clears the text left by the
// previous one.
void MessageWindow::ShowMessage(engine::SpriteRef sprite, const std::string& message, const std::string& buttonMsg) {
    if (messageImage) messageImage->sprite = sprite;
    if (messageText) messageText->SetText(message);
    if (buttonText) buttonText->SetText(buttonMsg);
}

void MessageWindow::ShowScoreMessage(int scoreGoal) {
    Show(backgroundInit, true);
    ShowMessage(goalIcon, "Marcador " + std::to_string(scoreGoal), "start");
}

// The star object is only ever turned on here, so it stays visible until something outside this
// class hides it.
void MessageWindow::ShowWinMessage() {
    Show(starScored, true);
    ShowMessage(winIcon, "Nivel Superado", "ok");
}

// More than display: each call takes one from the stored life count, so it must run once per lost
// level. Showing the message twice would cost two.
void MessageWindow::ShowLoseMessage() {
    auto& store = Prefs::Of(*this);
    Prefs::Add(store, keys::LIFE, -1);
    ShowMessage(loseIcon, "Nivel Fallido", "ok");
}

// An empty caption or icon means "leave as is", which lets a caller change the icon and keep the
// caption already shown.
void MessageWindow::ShowGoal(const std::string& caption, engine::SpriteRef icon) {
    if (!caption.empty()) ShowGoalCaption(caption);
    if (icon) ShowGoalImage(icon);
}

void MessageWindow::ShowGoalCaption(const std::string& caption, int, int) {
    if (goalText) goalText->SetText(caption);
}

// Called directly with an empty sprite, this hides the image's object; the next real icon turns it
// back on. ShowGoal never passes an empty one.
void MessageWindow::ShowGoalImage(engine::SpriteRef icon) {
    if (!goalImage) return;
    goalImage->GetGameObject().SetActive(true);
    goalImage->sprite = icon;
    if (!icon) goalImage->GetGameObject().SetActive(false);
}

// A time of 90 is captioned "90 seconds", beside the timer icon.
void MessageWindow::ShowTimedGoal(int time) { ShowGoal(std::to_string(time) + " seconds", timerIcon); }

// The count is not written: the empty caption leaves the goal text as it was.
void MessageWindow::ShowMovesGoal(int) { ShowGoal("", movesIcon); }

// Turning it off hides only the layout; the goal image keeps the collection icon until another
// goal replaces it.
void MessageWindow::ShowCollectionGoal(bool state) {
    Show(collectionGoalLayout, state);
    if (state) ShowGoal("", collectIcon);
}

void MessageWindow::ShowCollectionCount(int count) { ShowGoalCaption(std::to_string(count)); }

void MessageWindow::ShowBackgroundWin(bool state) { Show(backgroundWin, state); }
void MessageWindow::ShowBackgroundLose(bool state) { Show(backgroundLose, state); }
void MessageWindow::ShowBackgroundInit(bool state) { Show(backgroundInit, state); }
void MessageWindow::ShowBackgroundExit(bool state) { Show(backgroundExit, state); }
void MessageWindow::ShowTraslate(bool state) { Show(traslate, state); }
void MessageWindow::ShowZeroMove(bool state) { Show(zeroMove, state); }

// The strings are the names the registry knows these members by, so a renamed member should keep
// its string. The general helpers, such as ShowMessage and ShowGoal, are not registered as actions
// and are called from code.
void MessageWindow::Register(engine::ComponentRegistry& registry) {
    registry.Add<MessageWindow>("MessageWindow")
        .Field("messageImage", &MessageWindow::messageImage)
        .Field("messageText", &MessageWindow::messageText)
        .Field("buttonText", &MessageWindow::buttonText)
        .Field("loseIcon", &MessageWindow::loseIcon)
        .Field("winIcon", &MessageWindow::winIcon)
        .Field("goalIcon", &MessageWindow::goalIcon)
        .Field("collectIcon", &MessageWindow::collectIcon)
        .Field("timerIcon", &MessageWindow::timerIcon)
        .Field("movesIcon", &MessageWindow::movesIcon)
        .Field("goalCompleteIcon", &MessageWindow::goalCompleteIcon)
        .Field("goalFailedIcon", &MessageWindow::goalFailedIcon)
        .Field("goalImage", &MessageWindow::goalImage)
        .Field("goalText", &MessageWindow::goalText)
        .Field("zeroMove", &MessageWindow::zeroMove)
        .Field("collectionGoalLayout", &MessageWindow::collectionGoalLayout)
        .Field("traslate", &MessageWindow::traslate)
        .Field("starScored", &MessageWindow::starScored)
        .Field("backgroundWin", &MessageWindow::backgroundWin)
        .Field("backgroundInit", &MessageWindow::backgroundInit)
        .Field("backgroundLose", &MessageWindow::backgroundLose)
        .Field("backgroundExit", &MessageWindow::backgroundExit)
        .Field("GiftCoin", &MessageWindow::GiftCoin)
        .Action("ShowWinMessage", &MessageWindow::ShowWinMessage)
        .Action("ShowLoseMessage", &MessageWindow::ShowLoseMessage)
        .Action("ShowScoreMessage", &MessageWindow::ShowScoreMessage)
        .Action("ShowTimedGoal", &MessageWindow::ShowTimedGoal)
        .Action("ShowMovesGoal", &MessageWindow::ShowMovesGoal)
        .Action("ShowCollectionGoal", &MessageWindow::ShowCollectionGoal)
        .Action("ShowCollectionCount", &MessageWindow::ShowCollectionCount)
        .Action("ShowBackgroundWin", &MessageWindow::ShowBackgroundWin)
        .Action("ShowBackgroundLose", &MessageWindow::ShowBackgroundLose)
        .Action("ShowBackgroundInit", &MessageWindow::ShowBackgroundInit)
        .Action("ShowBackgroundExit", &MessageWindow::ShowBackgroundExit)
        .Action("ShowTraslate", &MessageWindow::ShowTraslate)
        .Action("ShowZeroMove", &MessageWindow::ShowZeroMove);
}

}  // namespace orbita
