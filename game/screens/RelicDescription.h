#pragma once
// The one cell of the promotion window's description list. Keys "Age",
// "Belong", "Size", "Source", "Description" (texts) fill "Text_Age",
// "Text_Belong", "Text_Size", "Text_Source", "Text_Description"; the boxes
// "Size", "Source" and "Description" and the cell grow to fit, and
// "refresh_content" (float height) tells the window. Main thread only.

#include "ui/ReusingScrollItemBase.h"

class RelicDescription : public ReusingScrollItemBase {
public:
    static constexpr float c_Padding = 12;
    static constexpr float c_MinHeight = 365;

    void SetContent(int index, const ReusingRow& data) override;
};
