#pragma once
// The timer of the main gift: class-wide, shared by every screen of the run. UIController sets
// its interval when its scene starts.
//
//   FreeGiftController::initialization(4, 0, 0);
//   if (FreeGiftController::checkFreeGiftsStatus()) FreeGiftController::handleFreeGiftCollected();

#include "engine/core/Component.h"
#include "game/lives/GiftTimer.h"

namespace orbita {

class FreeGiftController : public engine::Component {
public:
    static constexpr std::string_view MESSAGE = "¡Toca para reclamar tu regalo gratis!";

    static void initialization(int hrs, int mins, int secs) { Timer().initialization(hrs, mins, secs); }
    static GiftTimer::TimeSpan remainigTimeForFreeGift() { return Timer().remainigTimeForFreeGift(); }
    static bool checkFreeGiftsStatus() { return Timer().checkFreeGiftsStatus(); }
    static bool handleFreeGiftCollected() { return Timer().handleFreeGiftCollected(); }
    static std::int64_t TotalTimeInSeconds() { return Timer().TotalTimeInSeconds(); }

    // The one timer behind the calls above, for the gift's screen.
    static GiftTimer& Timer();
};

}  // namespace orbita
