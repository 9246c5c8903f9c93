/*
 * Drives what the guide overlay shows: the tip, the mask's opacity, pooled effects and guide
 * elements attached to targets in other windows. OnOpen comes first, since the tip and mask calls
 * work on the references it finds and do nothing while those are empty. Effects and attached
 * elements are remembered in two lists, which ClearEffect and HideAllGuideUI use to take them
 * back.
 */
#include "ui/GuideWindowBase.h"

#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "app/SceneObjectManager.h"

void GuideWindowBase::OnOpen() {
    m_mask = GetImage("mask");
    m_TipText = GetText("Text_tip");
    m_TipTransfrom = GetChildObject("Tips");
    OnOpenUI();
}

// An empty string still shows the tip; only a missing value hides it.
void GuideWindowBase::ShowTips(const std::optional<std::string>& content, engine::Vector3 pos) {
    engine::GameObject* tips = m_TipTransfrom.get();
    if (!tips) return;
    if (!content) {
        tips->SetActive(false);
        return;
    }
    tips->SetActive(true);
    if (engine::Text* t = m_TipText.get()) t->SetText(*content);
    if (auto* rt = dynamic_cast<engine::RectTransform*>(tips->transform())) rt->SetAnchoredPosition3D(pos);
}

void GuideWindowBase::ClearTips() {
    if (engine::GameObject* tips = m_TipTransfrom.get()) tips->SetActive(false);
}

// Only the alpha changes, so 0.6 keeps the mask's red, green and blue. At 0 the object is switched
// off and its stored colour stays as it was.
void GuideWindowBase::SetMaskAlpha(float alpha) {
    engine::Image* mask = m_mask.get();
    if (!mask) return;
    if (alpha == 0) {
        mask->gameObject()->SetActive(false);
        return;
    }
    if (!mask->gameObject()->activeSelf()) mask->gameObject()->SetActive(true);
    engine::Color c = mask->color();
    c.a = alpha;
    mask->SetColor(c);
}

engine::GameObject* GuideWindowBase::CreateEffect(const std::string& effectName) {
    engine::GameObject* go = SceneObjectManager::CreateObjectByPool(effectName, gameObject(), true);
    m_effectList.emplace_back(go);
    return go;
}

engine::GameObject* GuideWindowBase::CreateEffect(const std::string& effectName, engine::GameObject* element,
                                                  engine::Vector3 offset, bool isFollow) {
    engine::GameObject* go = CreateEffect(effectName);
    // Without a target the effect stays under this window, and offset and isFollow are ignored.
    if (!element) return go;
    go->transform()->SetParent(element->transform(), false);
    go->transform()->SetLocalPosition(offset);
    // The offset was applied under the element, so it counts from there; a non-following effect is
    // then moved out and no longer moves with it.
    if (!isFollow) go->transform()->SetParent(m_uiRoot ? m_uiRoot->transform() : transform(), true);
    return go;
}

// Does nothing unless both objects exist. Only x and y of the offset are used: (10, 20, 5) anchors
// the element at (10, 20).
void GuideWindowBase::ShowGuideUI(engine::GameObject* ui, engine::GameObject* target, engine::Vector3 offset,
                                  bool isFollow) {
    if (!ui || !target) return;
    m_uiList.emplace_back(ui);
    ui->SetActive(true);
    ui->transform()->SetParent(target->transform(), false);
    ui->transform()->SetAsFirstSibling();
    if (auto* rt = dynamic_cast<engine::RectTransform*>(ui->transform()))
        rt->SetAnchoredPosition({offset.x, offset.y});
    if (!isFollow) ui->transform()->SetParent(transform(), true);
}

void GuideWindowBase::ShowGuideUIByObject(const std::string& uiName, UIWindowBase* window, const std::string& objName,
                                          engine::Vector3 offset, bool isFollow) {
    if (!window) return;
    ShowGuideUI(GetChildObject(uiName), window->GetChildObject(objName), offset, isFollow);
}

void GuideWindowBase::ShowGuideUIByItem(const std::string& uiName, UIWindowBase* window, const std::string& itemName,
                                        engine::Vector3 offset, bool isFollow) {
    if (!window) return;
    ShowGuideUI(GetChildObject(uiName), window->GetGuideDynamicCreateItem(itemName), offset, isFollow);
}

void GuideWindowBase::HideGuideUI(const std::string& uiName) {
    engine::GameObject* ui = GetChildObject(uiName);
    ui->transform()->SetParent(m_uiRoot ? m_uiRoot->transform() : transform(), true);
    ui->SetActive(false);
}

void GuideWindowBase::ClearEffect() {
    // The member list is emptied before the objects go back to the pool, so a second call returns
    // nothing twice.
    auto list = std::move(m_effectList);
    m_effectList.clear();
    for (auto& r : list)
        if (engine::GameObject* go = r.get()) SceneObjectManager::DestroyObjectByPool(go, true);
}

void GuideWindowBase::HideAllGuideUI() {
    auto list = std::move(m_uiList);
    m_uiList.clear();
    for (auto& r : list)
        if (engine::GameObject* go = r.get()) {
            // Elements must leave their targets here, or they would stay in the other window's
            // hierarchy.
            go->transform()->SetParent(m_uiRoot ? m_uiRoot->transform() : transform(), true);
            go->SetActive(false);
        }
}

MUSEUM_REGISTER_TYPE(GuideWindowBase, UIWindowBase);
