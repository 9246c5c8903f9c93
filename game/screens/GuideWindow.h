#pragma once
// The beginner guide's overlay: the mask "mask" takes every click that does
// not land on a highlighted object (the guide engine decides what a click
// does; the mask only logs "clickMask"), and the tip "Tips" with its text
// "Text_tip" shows a step's tip at its anchored position. Main thread only.

#include "ui/GuideWindowBase.h"

class GuideWindow : public GuideWindowBase {
public:
    void OnInit() override;
    // No content or the empty text hides "Tips".
    void ShowTips(const std::optional<std::string>& content, engine::Vector3 pos) override;

private:
    void OnClickMask(InputUIOnClickEvent& e);
};
