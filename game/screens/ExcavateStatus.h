#pragma once
// The loot-box screen: opens ExcavateLootWindow. Nothing enters it yet.
// Created by class name by the status machine; the window is opened by name,
// so a window whose template is missing is logged and the status stays.
// Main thread only.

#include "app/IApplicationStatus.h"

class ExcavateStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
