#pragma once
// Points up: core must not know the scene data.
#include "engine/data/AssetLibrary.h"
