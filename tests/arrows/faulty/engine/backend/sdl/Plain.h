#pragma once
// Nothing of SDL here.
#include "engine/core/Math.h"
