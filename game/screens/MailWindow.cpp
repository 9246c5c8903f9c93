/*
 * Turns the stored mails into sorted rows for a reusing list and sends the request to loot
 * everything. GetCellData takes a fresh snapshot of MailStorage, both on opening and from the
 * Refresh coroutine that a mail event starts. Events are heard only between OnOpen and OnClose,
 * and the list is set up and disposed along with them.
 */
#include "game/screens/MailWindow.h"

#include <algorithm>

#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "game/MailStorage.h"
#include "game/screens/TipsHelper.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(MailWindow, UIWindowBase);

namespace {
constexpr int32_t c_NoMailsText = 909;  // en_Tips_No_Mails
constexpr float c_NoticeTime = 0.75f;
}  // namespace

void MailWindow::OnInit() {
    m_MailList = GetReusingScrollRect("MailList");
    m_MailList->SetItem("MailItem");
}

void MailWindow::OnOpen() {
    EventHelper::On(GameEvents::MailRefresh, this, &MailWindow::OnMailRefresh);
    AddOnClickListener("Button_Close", InputEventHandle<InputUIOnClickEvent>::Bind(this, &MailWindow::OnClickClose));
    AddOnClickListener("Button_Loot_All", InputEventHandle<InputUIOnClickEvent>::Bind(this, &MailWindow::OnClickLoot), {},
                       true);
    m_MailList->Init(UIEventKey(), 0);
    m_MailList->SetData(GetCellData());
}

void MailWindow::OnClose() {
    EventHelper::Off(GameEvents::MailRefresh, this, &MailWindow::OnMailRefresh);
    RemoveAllListener();
    m_MailList->Dispose();
}

std::vector<ReusingRow>& MailWindow::GetCellData() {
    m_ViewerData.clear();
    m_CellData.clear();
    MailStorage* store = StorageHelper::Mail();
    // Building the rows counts as seeing the mail, so the new-mail flag goes down here.
    store->SetIsNew(false);
    std::vector<MailData> mails;
    // Works on copies, so sorting and the move into the rows below leave the storage's own mails
    // intact.
    for (const auto& [id, mail] : store->m_MailDataMap) mails.push_back(mail);
    // A higher id counts as newer: state 0 with ids 5 and 9 and state 2 with id 12 come out as 9,
    // 5, 12.
    std::stable_sort(mails.begin(), mails.end(), [](const MailData& a, const MailData& b) {
        return a.mail_state != b.mail_state ? a.mail_state < b.mail_state : a.id > b.id;
    });
    for (MailData& mail : mails) m_ViewerData.push_back({{"MailObj", std::move(mail)}});
    // The reference is to a member that the next call clears and refills.
    return m_ViewerData;
}

void MailWindow::OnMailRefresh() { StartCoroutine(Refresh()); }

engine::Routine MailWindow::Refresh() {
    co_await engine::EndOfFrame{};
    // The window may have closed during the wait; OnClose has then disposed the list, and setting
    // it up again would revive it.
    if (windowStatus == WindowStatus::Close) co_return;
    m_MailList->Dispose();
    m_MailList->Init(UIEventKey(), 0);
    m_MailList->SetData(GetCellData());
}

void MailWindow::OnClickClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, true); }

void MailWindow::OnClickLoot(InputUIOnClickEvent&) {
    MailStorage* store = StorageHelper::Mail();
    store->SetIsNew(false);
    bool any = false;
    // One mail with attachments and a state other than 2 is enough, because the request covers all
    // mails at once.
    for (auto& [id, mail] : store->m_MailDataMap)
        if (mail.mail_state != 2 && !mail.Attachment().empty()) {
            any = true;
            break;
        }
    if (!any) {
        TipsHelper::Instance()->Notice(CommonDefinde::LanguageText(c_NoMailsText), "", c_NoticeTime);
        return;
    }
    store->RequestLoot(MailStorage::c_AllMails);
    UIManager::OpenUIWindow("LoadingWindow");
}
