/*
 * Fills one description cell and fits its size to the texts. SetContent writes the strings,
 * measures them, resizes the boxes and the cell, and sends out the final height. The order
 * matters, because the preferred heights depend on the strings just set.
 */
#include "game/screens/RelicDescription.h"

#include <algorithm>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/EventHelper.h"

MUSEUM_REGISTER_TYPE(RelicDescription, ReusingScrollItemBase);

namespace {
std::string TextOf(const ReusingRow& data, const std::string& key) {
    auto it = data.find(key);
    const std::string* text = it == data.end() ? nullptr : std::any_cast<std::string>(&it->second);
    return text ? *text : std::string();
}
constexpr int c_Vertical = 1;
}  // namespace

void RelicDescription::SetContent(int index, const ReusingRow& data) {
    m_index = index;
    SetText("Text_Age", TextOf(data, "Age"));
    SetText("Text_Belong", TextOf(data, "Belong"));
    SetText("Text_Size", TextOf(data, "Size"));
    SetText("Text_Source", TextOf(data, "Source"));
    SetText("Text_Description", TextOf(data, "Description"));

    auto p = [this](const char* text) { return GetText(text)->preferredHeight(); };
    const float size = p("Text_Size") + c_Padding;
    const float source = p("Text_Source") + c_Padding;
    const float description = p("Text_Description") + c_Padding;
    GetRectTransform("Size")->SetSizeWithCurrentAnchors(c_Vertical, size);
    GetRectTransform("Source")->SetSizeWithCurrentAnchors(c_Vertical, source);
    GetRectTransform("Description")->SetSizeWithCurrentAnchors(c_Vertical, description);
    // Text heights of 20, 20, 20 and 100 with 12 of padding each sum to 208, so the minimum of 365
    // is used; a description of 300 gives 408 and wins. Text_Age is not part of the sum.
    const float height = std::max(p("Text_Belong") + c_Padding + size + source + description, c_MinHeight);
    if (engine::RectTransform* own = RectTransform()) own->SetSizeWithCurrentAnchors(c_Vertical, height);
    EventHelper::Emit(GameEvents::RefreshContent, height);
}
