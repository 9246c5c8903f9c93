#pragma once
// The status of the one-by-one loot reveal, entered by class name after a
// successful excavation. Its window comes with the screens. Main thread only.

#include "app/IApplicationStatus.h"

class RelicLootStatus : public IApplicationStatus {};
