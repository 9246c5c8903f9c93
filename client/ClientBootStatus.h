#pragma once
// The client's own first status until the game's statuses exist: it only
// says that it was entered.

#include "app/IApplicationStatus.h"

class ClientBootStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
    void OnExitStatus() override;
};
