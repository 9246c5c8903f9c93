#pragma once
// The 3D display of a ten-relic excavation, a component of a scene object
// held by SceneHelper. Main thread only.

#include "engine/Object.h"

class ExcavateLootDisplay : public engine::Behaviour {
public:
    // Fills the display from the last excavation.
    virtual void RefreshPage() {}
};
