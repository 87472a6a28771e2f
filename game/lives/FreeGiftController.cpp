/*
 * Builds the main gift's single timer on first use, under its own keys.
 */
#include "game/lives/FreeGiftController.h"

namespace orbita {

GiftTimer& FreeGiftController::Timer() {
    static GiftTimer timer(keys::FREE_GIFTS_PICKED, keys::FREE_GIFT_TIME_STAMP, MESSAGE);
    return timer;
}

}  // namespace orbita
