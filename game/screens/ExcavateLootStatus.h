#pragma once
// The status that shows ExcavateLootDisplayWindow. Main thread only.

#include "app/IApplicationStatus.h"

class ExcavateLootStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
};
