#pragma once
// The tasks tab: opens TaskWindow; leaving it does nothing more.
// Created by class name by the status machine; the window is opened by name,
// so a window whose template is missing is logged and the status stays.
// Main thread only.

#include "app/IApplicationStatus.h"

class TaskStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
    void OnExitStatus() override;
};
