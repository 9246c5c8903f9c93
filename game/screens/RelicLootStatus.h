#pragma once
// The one-by-one loot reveal, entered after a successful excavation: opens
// RelicLootViewerWindow.
// Created by class name by the status machine; the window is opened by name,
// so a window whose template is missing is logged and the status stays.
// Main thread only.

#include "app/IApplicationStatus.h"

class RelicLootStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
