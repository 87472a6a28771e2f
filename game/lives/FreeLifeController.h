#pragma once
// The timer of the life gift: class-wide, shared by every screen of the run. LifeController sets
// its interval when its scene starts.
//
//   FreeLifeController::initialization(4, 0, 0);
//   if (FreeLifeController::checkFreeGiftsStatus()) FreeLifeController::handleFreeGiftCollected();

#include "engine/core/Component.h"
#include "game/lives/GiftTimer.h"

namespace orbita {

class FreeLifeController : public engine::Component {
public:
    static constexpr std::string_view MESSAGE = "¡El astronauta tiene un regalo para ti!";

    static void initialization(int hrs, int mins, int secs) { Timer().initialization(hrs, mins, secs); }
    static GiftTimer::TimeSpan remainigTimeForFreeGift() { return Timer().remainigTimeForFreeGift(); }
    static bool checkFreeGiftsStatus() { return Timer().checkFreeGiftsStatus(); }
    static bool handleFreeGiftCollected() { return Timer().handleFreeGiftCollected(); }
    static std::int64_t TotalTimeInSeconds() { return Timer().TotalTimeInSeconds(); }

    // The one timer behind the calls above, for the gift's screen.
    static GiftTimer& Timer();
};

}  // namespace orbita
