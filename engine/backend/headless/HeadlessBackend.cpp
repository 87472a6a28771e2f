#include "engine/backend/headless/HeadlessBackend.h"

// Everything is inline; this file keeps the backend a library of its own like the others.
