#pragma once
// The client's own first status until the game's statuses exist: it only
// says that it was entered (and counts it, so that a run in Release mode,
// whose log is off, can be checked).

#include "app/IApplicationStatus.h"

class ClientBootStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
    void OnExitStatus() override;

    static inline int s_enterCount = 0;
};
