#pragma once
// The status that shows RelicLootViewerWindow. Main thread only.

#include "app/IApplicationStatus.h"

class RelicLootStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
