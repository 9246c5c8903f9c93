/*
 * Creates the guide on demand and lets a caller replace it.
 */
#include "game/screens/GuideSyetem.h"

GuideSyetem* GuideSyetem::Instance() {
    if (!s_instance) {
        s_instance = std::make_unique<GuideSyetem>();
        // The slot is filled before Init runs, so an Instance call made during Init gets this
        // object instead of creating another. An instance passed to SetInstance is not initialised
        // here.
        s_instance->Init();
    }
    return s_instance.get();
}

void GuideSyetem::SetInstance(std::unique_ptr<GuideSyetem> instance) { s_instance = std::move(instance); }
