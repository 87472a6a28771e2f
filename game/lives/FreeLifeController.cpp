/*
 * Builds the life gift's single timer on first use, under its own keys.
 */
#include "game/lives/FreeLifeController.h"

namespace orbita {

GiftTimer& FreeLifeController::Timer() {
    static GiftTimer timer(keys::FREE_GIFTS_PICKED_LIFE, keys::FREE_GIFT_TIME_STAMP_LIFE, MESSAGE);
    return timer;
}

}  // namespace orbita
