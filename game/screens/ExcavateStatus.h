#pragma once
// The status that shows ExcavateLootWindow. Main thread only.

#include "app/IApplicationStatus.h"

class ExcavateStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
