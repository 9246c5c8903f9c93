#include "game/screens/GuideSyetem.h"

std::unique_ptr<GuideSyetem>& GuideSyetem::Slot() {
    static auto* slot = new std::unique_ptr<GuideSyetem>();  // never destroyed
    return *slot;
}

GuideSyetem* GuideSyetem::Instance() {
    auto& s = Slot();
    if (!s) {
        s = std::make_unique<GuideSyetem>();
        s->Init();
    }
    return s.get();
}

void GuideSyetem::SetInstance(std::unique_ptr<GuideSyetem> instance) { Slot() = std::move(instance); }
