#include "game/screens/GuideSyetem.h"

GuideSyetem* GuideSyetem::Instance() {
    if (!s_instance) s_instance = std::make_unique<GuideSyetem>();
    return s_instance.get();
}

void GuideSyetem::SetInstance(std::unique_ptr<GuideSyetem> instance) { s_instance = std::move(instance); }

void GuideSyetem::Next() {
    if (m_currentGuideKey.empty()) return;
    m_currentGuideKey.clear();
}
