#pragma once
// The hall tab: starts the beginner guide at the player's resume key (none:
// the guide's saved step or its first row), then opens MajorGameWindow.
// Main thread only.

#include "app/IApplicationStatus.h"

class GameStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
