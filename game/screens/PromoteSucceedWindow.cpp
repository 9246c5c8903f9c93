/*
 * Shows the outcome of a hall extension or a relic promotion from one map of loosely typed values.
 * A refresh copies the map into m_Data, and ShowPage reads its type to switch between two node
 * groups and fill their texts or cards. The close button closes the window and may also advance
 * the guide.
 */
#include "game/screens/PromoteSucceedWindow.h"

#include "assets/AnimSystem.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/RelicData.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/Relic.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(PromoteSucceedWindow, UIWindowBase);

namespace {
constexpr int32_t c_ExtendText = 107;   // en_Major_Extend
constexpr int32_t c_PromoteText = 208;  // en_StorageRoom_Lv_Up
constexpr const char* c_PromoteGuideStep = "7";

// Gives null both for an absent key and for a value of another type, since the pointer form of
// any_cast does not throw. The type must match exactly: a std::string is found, a const char*
// under the same key is not. The result points into the map and lasts only as long as that entry.
template <class T>
const T* Field(const PromoteSucceedWindow::Data& data, const std::string& key) {
    auto it = data.find(key);
    return it == data.end() ? nullptr : std::any_cast<T>(&it->second);
}
// A missing text reads as empty, so a sparse map blanks its label instead of leaving an earlier
// one in place.
std::string TextField(const PromoteSucceedWindow::Data& data, const std::string& key) {
    const std::string* text = Field<std::string>(data, key);
    return text ? *text : std::string();
}
}  // namespace

void PromoteSucceedWindow::OnOpen() {
    AddOnClickListener("Button_Close",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &PromoteSucceedWindow::OnClickButtonClose));
    // Neither group shows until a refresh with a valid map picks one.
    SetActive("Node_Extend", false);
    SetActive("Node_Promote", false);
}

void PromoteSucceedWindow::OnRefresh(const ObjectArray& args) {
    const Data* data = args.empty() ? nullptr : std::any_cast<Data>(&args[0]);
    if (!data) {
        engine::Debug::LogError("PromoteSucceedWindow OnRefresh: no data map");
        return;
    }
    m_Data = *data;
    ShowPage();
}

void PromoteSucceedWindow::ShowPage() {
    const int* type = Field<int>(m_Data, "Type");
    // A missing type, or one not stored as int, becomes 0 and so takes the promotion branch.
    m_Type = type ? *type : 0;
    if (m_Type == 1) {
        SetActive("Node_Extend", true);
        SetActive("Node_Promote", false);
        SetText("Text_Note", CommonDefinde::LanguageText(c_ExtendText) + "成功");
        SetText("Text_Source", TextField(m_Data, "Source"));
        SetText("Text_Destination", TextField(m_Data, "Destination"));
        SetText("Text_Lv_Source", TextField(m_Data, "Source_Lv"));
        SetText("Text_Title_Source", TextField(m_Data, "Source_Title"));
        SetText("Text_Lv_Destination", TextField(m_Data, "Destination_Lv"));
        SetText("Text_Title_Destination", TextField(m_Data, "Destination_Title"));
        return;
    }
    SetActive("Node_Extend", false);
    SetActive("Node_Promote", true);
    SetText("Text_Note", CommonDefinde::LanguageText(c_PromoteText) + "成功");
    // The keys that hold texts for an extension must hold RelicData here. If either does not, the
    // page stops with the group switched and the heading set, but fame, cards and m_RelicId
    // untouched.
    const RelicData* before = Field<RelicData>(m_Data, "Source");
    const RelicData* after = Field<RelicData>(m_Data, "Destination");
    if (!before || !after) {
        engine::Debug::LogError("PromoteSucceedWindow: the promotion map lacks its relic records");
        return;
    }
    RelicData source = *before, destination = *after;
    SetText("Text_Source", std::to_string(source.GetRelicFame()));
    SetText("Text_Destination", std::to_string(destination.GetRelicFame()));
    if (auto* card = dynamic_cast<Relic*>(GetUIBase("Relic_Source"))) card->Refresh(source, RelicCardMode::PromoteSuccess);
    if (auto* card = dynamic_cast<Relic*>(GetUIBase("Relic_Destination")))
        card->Refresh(destination, RelicCardMode::PromoteSuccess);
    m_RelicId = source.cfgId;
}

void PromoteSucceedWindow::OnClickButtonClose(InputUIOnClickEvent&) {
    UIManager::CloseUIWindow(this, false);
    GuideSyetem* guide = GuideSyetem::Instance();
    if (guide->m_currentGuideKey == c_PromoteGuideStep) guide->Next();
}

engine::Routine PromoteSucceedWindow::EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    // The completion callback goes to the base class alone, so it is not tied to the end of this
    // 0.3 s scale.
    AnimSystem::Scale(GetChildObject("root"), engine::Vector3::zero(), engine::Vector3::one(), 0.3f);
    return UIWindowBase::EnterAnim(std::move(animComplete), std::move(callBack), std::move(objs));
}
