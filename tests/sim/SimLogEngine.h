// The log engine as the simulation drives it: a table held as the window holds it, each user step a
// cycle, the engine's timer a cycle, and the many-deletions question answered as this user would.
#pragma once

#include "SimEngine.h"

SimEngineFactory LogEngineFactory();
