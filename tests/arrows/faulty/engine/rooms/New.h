#pragma once
// A folder nobody placed.
#include "engine/core/Math.h"
