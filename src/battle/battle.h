#pragma once
// The party battle as the rest of the client calls it: the battle screen's input and per-frame
// work, the way back from the equipment screen, the host's battle messages, the battle block of
// a request, and the tooltips.

#include "battle/battle_data.h"
#include "battle/battle_flow.h"
#include "battle/battle_screen.h"
#include "battle/event_queue.h"
#include "battle/terrain.h"
