#pragma once
// The life gift's screen: its timer is FreeLifeController, its pick-ups go to
// "NumberOfPickUpsLife", and the further prize is one heart on the score manager's counter.

#include "game/lives/GiftScreen.h"

namespace orbita {

class LifeController : public GiftScreen {
public:
    void updateTimeRemainingUITextLife() { UpdateTimeRemaining(); }
    void updateNumberOfLife();

    static void Register(engine::ComponentRegistry& registry);

protected:
    GiftTimer& Timer() override;
    IntKey PickUpsKey() const override { return keys::NUMBER_OF_PICK_UPS_LIFE; }
    void PerSecondUpdate() override { updateTimeRemainingUITextLife(); }
    void GrantPrize(int) override { updateNumberOfLife(); }
};

}  // namespace orbita
