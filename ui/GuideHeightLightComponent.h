#pragma once
// Lifts a highlighted object above the guide's overlay: in the frame after it
// is added or enabled it gives the object a canvas that sorts on its own on
// the "Guide" layer at `order`, with a raycaster so it still takes clicks
// there (adding both when missing). ClearGuide undoes exactly what was done;
// a highlight that was never applied restores nothing. Main thread only.

#include <string>

#include "engine/Object.h"

struct GuideChangeData {
    bool isCreateCanvas = false;
    bool isCreateGraphic = false;
    std::string oldSortingLayerName;
    int OldSortingOrder = 0;
    bool OldOverrideSorting = false;
};

class GuideHeightLightComponent : public engine::Behaviour {
public:
    static constexpr const char* c_guideLayerName = "Guide";

    int order = 1;
    GuideChangeData status;
    bool RunGuide = false;

    void OnEnable() override { RunGuide = true; }
    void Update() override;
    void ClearGuide();
    bool IsApplied() const { return m_applied; }

private:
    void Apply();
    bool m_applied = false;
};
