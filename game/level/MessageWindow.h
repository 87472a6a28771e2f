/*
 * Declares the references the window draws with and the calls that change them. They fall into
 * three groups: the message trio shared by goal score, win and loss; the goal image and caption;
 * and panels that are switched independently of each other. Apart from the first-win mark set at
 * scene start, the window changes only when called.
 */
#pragma once
// The window that slides in with the level's goal, the result and a few notices.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class MessageWindow : public engine::Component {
public:
    // This image and the two texts below are always written together by ShowMessage.
    engine::Ref<engine::Image> messageImage;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Text> buttonText;
    engine::SpriteRef loseIcon;
    engine::SpriteRef winIcon;
    engine::SpriteRef goalIcon;
    engine::SpriteRef collectIcon;
    engine::SpriteRef timerIcon;
    engine::SpriteRef movesIcon;
    engine::SpriteRef goalCompleteIcon;
    engine::SpriteRef goalFailedIcon;
    // Its object is switched as well as its sprite, so an icon set through ShowGoalImage also
    // makes a hidden image visible.
    engine::Ref<engine::Image> goalImage;
    engine::Ref<engine::Text> goalText;
    engine::Ref<engine::GameObject> zeroMove;
    engine::Ref<engine::GameObject> collectionGoalLayout;
    engine::Ref<engine::GameObject> traslate;
    engine::Ref<engine::GameObject> starScored;
    engine::Ref<engine::Image> backgroundWin;
    engine::Ref<engine::Image> backgroundInit;
    engine::Ref<engine::Image> backgroundLose;
    engine::Ref<engine::Image> backgroundExit;
    engine::Ref<engine::GameObject> GiftCoin;

    void Start() override;

    void ShowMessage(engine::SpriteRef sprite, const std::string& message, const std::string& buttonMsg);
    void ShowScoreMessage(int scoreGoal);
    void ShowWinMessage();
    // Also lowers the stored life count by one.
    void ShowLoseMessage();
    void ShowGoal(const std::string& caption, engine::SpriteRef icon);
    void ShowGoalCaption(const std::string& caption, int offsetX = 0, int offsetY = 0);
    void ShowGoalImage(engine::SpriteRef icon);
    void ShowTimedGoal(int time);
    void ShowMovesGoal(int moves);
    void ShowCollectionGoal(bool state);
    // Beside the collection icon, how many pieces the goals ask for in all, as the HUD counts them.
    void ShowCollectionCount(int count);
    // Showing one background does not hide the others; a caller changing from one to another
    // switches both.
    void ShowBackgroundWin(bool state);
    void ShowBackgroundLose(bool state);
    void ShowBackgroundInit(bool state);
    void ShowBackgroundExit(bool state);
    void ShowTraslate(bool state);
    void ShowZeroMove(bool state);

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
