#pragma once
// The base of the guide's overlay window: the mask "mask" (its opacity), the
// tip "Tips" with its text "Text_tip", guide elements attached to targets
// and effects taken from the pool. Main thread only.

#include <string>
#include <vector>

#include "ui/UIWindowBase.h"

class GuideWindowBase : public UIWindowBase {
public:
    std::vector<engine::Ref<engine::GameObject>> m_effectList;
    std::vector<engine::Ref<engine::GameObject>> m_uiList;
    engine::Ref<engine::Image> m_mask;
    engine::Ref<engine::Text> m_TipText;
    engine::Ref<engine::GameObject> m_TipTransfrom;

    // Finds "mask", "Text_tip" and "Tips", then OnOpenUI.
    void OnOpen() override;
    virtual void OnOpenUI() {}
    // No content hides the tip; otherwise shows it at the anchored position.
    virtual void ShowTips(const std::optional<std::string>& content, engine::Vector3 pos);
    virtual void ClearTips();
    // 0 hides the mask; any other value shows it with that opacity.
    virtual void SetMaskAlpha(float alpha);

    engine::GameObject* CreateEffect(const std::string& effectName);
    engine::GameObject* CreateEffect(const std::string& effectName, engine::GameObject* element, engine::Vector3 offset,
                                     bool isFollow);
    void ShowGuideUI(engine::GameObject* ui, engine::GameObject* target, engine::Vector3 offset, bool isFollow);
    void ShowGuideUIByObject(const std::string& uiName, UIWindowBase* window, const std::string& objName,
                             engine::Vector3 offset, bool isFollow);
    void ShowGuideUIByItem(const std::string& uiName, UIWindowBase* window, const std::string& itemName,
                           engine::Vector3 offset, bool isFollow);
    void HideGuideUI(const std::string& uiName);
    void ClearEffect();
    void HideAllGuideUI();
};
