#pragma once
// The ruins tab: opens RuinsWindow.
// Created by class name by the status machine; the window is opened by name,
// so a window whose template is missing is logged and the status stays.
// Main thread only.

#include "app/IApplicationStatus.h"

class RuinsStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
