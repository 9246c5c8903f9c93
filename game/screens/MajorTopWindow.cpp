/*
 * Keeps the top bar's texts in step with PlayerStorage. The events act as signals: each handler
 * reads the current value from the storage, and fame changes wait there in a queue, from which
 * OnUpdateFame takes one at a time. ShowPage writes all values directly on opening, while OnShow
 * goes through the queue.
 */
#include "game/screens/MajorTopWindow.h"

#include <string>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/EventHelper.h"
#include "game/PlayerStorage.h"
#include "game/screens/GMWindow.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TipsHelper.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(MajorTopWindow, UIWindowBase);

namespace {
constexpr int c_LvFormat = 101, c_Hall = 102, c_Fame = 104;
using Click = InputEventHandle<InputUIOnClickEvent>;
}  // namespace

void MajorTopWindow::OnInit() {
    SetText("Text_Fame", ScreenText::Get(c_Fame));
    m_Gold = GetText("Text_Gold");
    m_Fame = GetText("Text_Fame_Exp");
}

void MajorTopWindow::OnOpen() {
    EventHelper::On(GameEvents::UpdateGold, this, &MajorTopWindow::OnUpdateGold);
    EventHelper::On(GameEvents::UpdateExp, this, &MajorTopWindow::OnUpdateFame);
    EventHelper::On(GameEvents::ExtendResponse, this, &MajorTopWindow::OnUpdateLevelAndTitle);
    AddOnClickListener("Button_Setting", Click::Bind(this, &MajorTopWindow::OnClickSetting), {}, false);
    ShowPage();
}

// Must mirror the subscriptions of OnOpen; OnClose calls it too and additionally removes the
// button listener.
void MajorTopWindow::OnUIDestroy() {
    EventHelper::Off(GameEvents::UpdateGold, this, &MajorTopWindow::OnUpdateGold);
    EventHelper::Off(GameEvents::UpdateExp, this, &MajorTopWindow::OnUpdateFame);
    EventHelper::Off(GameEvents::ExtendResponse, this, &MajorTopWindow::OnUpdateLevelAndTitle);
}

void MajorTopWindow::OnClose() {
    OnUIDestroy();
    RemoveAllListener();
}

void MajorTopWindow::OnShow() {
    UIWindowBase::OnShow();
    // Gives a fame change still waiting in the queue its tip when the bar appears again.
    OnUpdateFame();
}

void MajorTopWindow::ShowPage() {
    PlayerStorage* player = StorageHelper::Player();
    OnUpdateLevelAndTitle();
    // Written here and not through OnUpdateFame, which leaves the text alone when the queue is
    // empty.
    SetText("Text_Fame_Exp", std::to_string(player->Exp()));
    SetText("Text_Gold", std::to_string(player->Gold()));
}

// The difference carried by the event is ignored; showing the stored total means a missed event
// cannot leave a lasting error.
void MajorTopWindow::OnUpdateGold(int64_t) { SetText("Text_Gold", std::to_string(StorageHelper::Player()->Gold())); }

void MajorTopWindow::OnUpdateLevelAndTitle() {
    PlayerStorage* player = StorageHelper::Player();
    // The level text and the hall's name make one format.
    SetText("Text_Level", ScreenText::Join({c_LvFormat, c_Hall}, {std::to_string(player->Level())}));
    std::string title;
    try {
        title = player->Title();
    } catch (const std::exception&) {
        title.clear();  // no row for this level: the title stays empty
    }
    SetText("Text_Title", title);
}

// Handles a single queued change per call, so three waiting changes need three calls. The text,
// however, goes straight to the current total.
void MajorTopWindow::OnUpdateFame() {
    PlayerStorage* player = StorageHelper::Player();
    if (player->FameTipsQueue.empty()) return;
    const int32_t difference = player->FameTipsQueue.front();
    player->FameTipsQueue.pop();
    // std::to_string supplies only the minus sign: 5 becomes "+5", -3 stays "-3" and 0 becomes
    // "+0".
    const std::string tip = (difference >= 0 ? "+" : "") + std::to_string(difference);
    if (engine::Text* fame = m_Fame.get()) {
        auto* rt = fame->rectTransform();
        const engine::Vector3 local = fame->transform()->localPosition();
        const float pivotX = rt ? rt->m_pivot.x : 0.5f;
        // Moves from the pivot to the middle of the drawn text, so the tip is centred whatever the
        // pivot. With x 100 and width 40, pivot 0 gives 120, pivot 0.5 gives 100 and pivot 1 gives
        // 80.
        TipsHelper::Instance()->NumUpdate(tip, local.x + fame->preferredWidth() * (0.5f - pivotX), local.y);
    }
    SetText("Text_Fame_Exp", std::to_string(player->Exp()));
}

void MajorTopWindow::OnClickSetting(InputUIOnClickEvent&) { UIManager::OpenUIWindow("SettingWindow"); }

void MajorTopWindow::OnClickGM(InputUIOnClickEvent&) { GMWindow::Open(); }
