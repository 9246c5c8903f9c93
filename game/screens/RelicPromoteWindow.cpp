/*
 * Shows what one more star would do to a relic and sends the promotion request. OnRefresh stores
 * the relic id, and the page, the description row and the click handler then look the relic up in
 * storage by that id, so the id must be set before they run. Promotion is asynchronous: a click
 * sends the request and opens the loading window, and the PromoteResponse event later closes this
 * window and hands both relic states to the success popup. The exit fade handle outlives the
 * closing so that the next opening can undo the fade.
 */
#include "game/screens/RelicPromoteWindow.h"

#include <algorithm>

#include "assets/AnimSystem.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/screens/PromoteSucceedWindow.h"
#include "game/screens/Relic.h"
#include "game/screens/RelicDescription.h"
#include "game/screens/TipsHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(RelicPromoteWindow, UIWindowBase);

namespace {
constexpr int32_t c_FameText = 104;       // en_Major_Fame
constexpr int32_t c_PromoteText = 208;    // en_StorageRoom_Lv_Up
constexpr int32_t c_NeedPiecesText = 901;  // en_Tips_Need_More_Gold
constexpr float c_NoticeTime = 0.75f;
// An upper bound on the cells looked at during a refresh; GetCellData yields at most one row, so
// in practice the row count ends the loop first.
constexpr int c_DescriptionSlots = 4;

// Null when the child is missing or is not a Relic, so callers test the result before refreshing
// the card.
Relic* Card(UIBase* window, const char* name) { return dynamic_cast<Relic*>(window->GetUIBase(name)); }
}  // namespace

void RelicPromoteWindow::OnInit() {
    m_Description = GetReusingScrollRect("Description");
    m_Description->SetItem("RelicDescription");
    SetText("Text_Fame_Tip", CommonDefinde::LanguageText(c_FameText));
    SetText("Text_Promote", CommonDefinde::LanguageText(c_PromoteText));
}

// Undoes the fade left by ExitAnim, then subscribes and binds the buttons. Every event taken here
// is released in OnClose with the same method pointer.
void RelicPromoteWindow::OnOpen() {
    if (m_FadeAnim) {
        // The last closing faded everything out: shown again at full alpha.
        AnimSystem::StopAnim(m_FadeAnim);
        // Runs from full alpha to full alpha with no duration and is finished at once, so the
        // window is opaque before anything else happens. The handle is then cleared, and the next
        // opening skips this block unless ExitAnim has run again.
        m_FadeAnim = AnimSystem::UIAlpha(gameObject(), 1.0f, 1.0f, 0);
        AnimSystem::FinishAnim(m_FadeAnim);
        m_FadeAnim = nullptr;
    }
    EventHelper::On(GameEvents::PromoteResponse, this, &RelicPromoteWindow::OnPromoteResponse);
    EventHelper::On(GameEvents::RefreshContent, this, &RelicPromoteWindow::OnRefreshContent);
    AddOnClickListener("Button_Promote",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &RelicPromoteWindow::OnClickButtonPromote), {},
                       true);
    AddOnClickListener("Button_Close",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &RelicPromoteWindow::OnClickButtonClose));
    m_Description->Init(UIEventKey(), 0);
}

// The first argument must hold exactly an int: the pointer form of any_cast gives null for any
// other type instead of throwing. A bad call is logged and leaves the previous relic on the page.
void RelicPromoteWindow::OnRefresh(const ObjectArray& args) {
    const int* id = args.empty() ? nullptr : std::any_cast<int>(&args[0]);
    if (!id) {
        engine::Debug::LogError("RelicPromoteWindow OnRefresh: no relic id");
        return;
    }
    m_RelicId = *id;
    ShowPage();
    GetCellData();
    // Cells that already exist are refilled in place; the list is built through SetData only when
    // no cell took the content. With an empty m_ViewerData the loop does nothing and SetData
    // receives the empty list.
    bool shown = false;
    for (int i = 0; i < c_DescriptionSlots && i < static_cast<int>(m_ViewerData.size()); ++i)
        if (auto* cell = dynamic_cast<RelicDescription*>(m_Description->GetItem(i))) {
            cell->SetContent(i, m_ViewerData[static_cast<size_t>(i)]);
            shown = true;
        }
    if (!shown) m_Description->SetData(m_ViewerData);
}

// Fills both cards and both fame labels. The destination is a preview built locally from the owned
// record, so nothing in storage changes here.
void RelicPromoteWindow::ShowPage() {
    const RelicData* owned = StorageHelper::Relic()->GetRelicById(m_RelicId);
    if (!owned) {
        engine::Debug::LogError("RelicPromoteWindow: no relic " + std::to_string(m_RelicId));
        return;
    }
    // Works on a copy, so the calls below cannot alter the stored relic.
    RelicData r = *owned;
    if (Relic* source = Card(this, "Relic_Source")) source->Refresh(r, RelicCardMode::PromoteSource);
    SetText("Text_Fame_Current", std::to_string(r.GetRelicFame()));
    if (r.star >= c_TopStar || r.star < 1) {
        // No star above: the relic as it is, and nothing to promote.
        if (Relic* destination = Card(this, "Relic_Destination"))
            destination->Refresh(r, RelicCardMode::PromoteDestination);
        SetText("Text_Fame_Up", std::to_string(r.GetRelicFame()));
        SetActive("Button_Promote", false);
        return;
    }
    // The checks above leave only stars 1 to 4 here, and the price is looked up by the current
    // star, not by the one to be reached.
    const int32_t cost = CommonDefinde::RelicPromoteCost().at(r.star);
    RelicData d;
    d.cfgId = r.cfgId;
    d.star = r.star + 1;
    // Goes below zero when the pieces do not cover the cost: 3 pieces against a cost of 5 give -2.
    d.amount = r.amount - cost;
    d.Init();
    if (Relic* destination = Card(this, "Relic_Destination")) destination->Refresh(d, RelicCardMode::PromoteDestination);
    // The preview's own pieces: none left counts as none (the fame rule would
    // read 0 as "the record's own" and count the pieces spent).
    RelicData fame = d;
    // Clamped on a separate copy, so the destination card above keeps the unclamped amount. In the
    // example of -2, the fame is worked out with 0.
    fame.amount = std::max(d.amount, 0);
    SetText("Text_Fame_Up", std::to_string(fame.GetRelicFame()));
    // Having exactly the cost is enough. This also turns the button back on after a relic for
    // which it was hidden.
    SetActive("Button_Promote", r.amount >= r.GetPromoteCost(r.star));
}

// Rebuilds the description as a single row and returns the member itself, so the reference is
// overwritten by the next call. An unowned relic or one without a configuration row gives an empty
// list. The keys are the names under which the cell receives its texts.
std::vector<ReusingRow>& RelicPromoteWindow::GetCellData() {
    m_ViewerData.clear();
    m_CellData.clear();
    const RelicData* owned = StorageHelper::Relic()->GetRelicById(m_RelicId);
    RelicData r = owned ? *owned : RelicData{};
    const auto row = owned ? r.GetRelicCfg() : nullptr;
    if (!row) return m_ViewerData;
    m_CellData["Age"] = std::string(CommonDefinde::RelicDescriptionSign) + " " + row->age;
    m_CellData["Belong"] = std::string(CommonDefinde::RelicDescriptionHead) + row->belonging;
    m_CellData["Size"] = row->size;
    m_CellData["Source"] = row->source;
    m_CellData["Description"] = row->des;
    // Pushed as a copy; m_CellData keeps its own contents until the next call clears it.
    m_ViewerData.push_back(m_CellData);
    return m_ViewerData;
}

// Looks the relic up again, since its pieces or star may have changed after the page was drawn.
// Short pieces and the top star each end in a notice, with no request sent.
void RelicPromoteWindow::OnClickButtonPromote(InputUIOnClickEvent&) {
    const RelicData* r = StorageHelper::Relic()->GetRelicById(m_RelicId);
    if (!r) return;
    if (r->star < c_TopStar && r->star >= 1 && r->amount < r->GetPromoteCost(r->star)) {
        TipsHelper::Instance()->Notice(CommonDefinde::LanguageText(c_NeedPiecesText), "", c_NoticeTime);
        return;
    }
    if (r->star >= c_TopStar) {
        TipsHelper::Instance()->Notice("cannot promote anymore", "", c_NoticeTime);
        return;
    }
    // The result does not come back from this call; OnPromoteResponse receives it as an event.
    StorageHelper::Relic()->RequestPromote(m_RelicId);
    UIManager::OpenUIWindow("LoadingWindow");
}

// Takes both states by value, so the popup data does not depend on the stored record.
// LoadingFinish goes out first to end the wait started by the click, then this window closes, and
// the popup is filled only if it opened.
void RelicPromoteWindow::OnPromoteResponse(RelicData before, RelicData after) {
    PromoteSucceedWindow::Data data{{"Type", 2}, {"Source", before}, {"Destination", after}};
    EventHelper::Emit(GameEvents::LoadingFinish);
    UIManager::CloseUIWindow(this, true);
    if (UIWindowBase* popup = UIManager::OpenUIWindow("PromoteSucceedWindow")) popup->Refresh({std::any(data)});
}

// Takes over the reported height for the scroll content and keeps its width.
void RelicPromoteWindow::OnRefreshContent(float height) {
    engine::RectTransform* content = m_Description->content();
    if (!content) return;
    content->SetSizeDelta({content->sizeDelta().x, height});
}

void RelicPromoteWindow::OnClickButtonClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, false); }

void RelicPromoteWindow::OnClose() {
    EventHelper::Off(GameEvents::PromoteResponse, this, &RelicPromoteWindow::OnPromoteResponse);
    EventHelper::Off(GameEvents::RefreshContent, this, &RelicPromoteWindow::OnRefreshContent);
    RemoveAllListener();
}

engine::Routine RelicPromoteWindow::ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    // Starts from the current alpha, as no start value is given, and fades to 0 in 0.36 seconds.
    // The fade runs beside the base exit routine, and the handle is kept as the sign for OnOpen
    // that the alpha must be restored.
    m_FadeAnim =
        AnimSystem::UIAlpha(gameObject(), std::nullopt, 0, 0.36f, 0, InterpType::Default, true, false, RepeatType::Once);
    return UIWindowBase::ExitAnim(std::move(animComplete), std::move(callBack), std::move(objs));
}
