#pragma once
// The status that shows RuinsWindow. Main thread only.

#include "app/IApplicationStatus.h"

class RuinsStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
