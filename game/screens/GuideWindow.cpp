/*
 * Logs clicks on the guide's mask and shows, fills and places the tip, or hides it when a step has
 * no text.
 */
#include "game/screens/GuideWindow.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

MUSEUM_REGISTER_TYPE(GuideWindow, GuideWindowBase);

void GuideWindow::OnInit() {
    AddOnClickListener("mask", InputEventHandle<InputUIOnClickEvent>::Bind(this, &GuideWindow::OnClickMask), {}, false);
}

void GuideWindow::OnClickMask(InputUIOnClickEvent&) { engine::Debug::Log("clickMask"); }

void GuideWindow::ShowTips(const std::optional<std::string>& content, engine::Vector3 pos) {
    if (!content || content->empty()) {
        SetActive("Tips", false);
        return;
    }
    SetActive("Tips", true);
    SetText("Text_tip", *content);
    // A "Tips" object whose transform is not a RectTransform shows the text but stays where it is.
    if (auto* rt = dynamic_cast<engine::RectTransform*>(GetChildObject("Tips")->transform()))
        rt->SetAnchoredPosition3D(pos);
}
