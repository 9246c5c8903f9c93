/*
 * Fills one row of the mail list and handles its two buttons. SetContent copies the mail out of
 * the row, and the later presses work on that copy: one opens the detail window with it, the other
 * requests its attachments by mail id. Both presses go through the button helper and check that
 * the cell still exists before acting. The loot button's look and its action depend on the same
 * two facts, the attachments and the mail state.
 */
#include "game/screens/MailCell.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/MailStorage.h"
#include "game/screens/Attachment.h"
#include "game/screens/CellButtonPress.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

MUSEUM_REGISTER_TYPE(MailCell, ReusingScrollItemBase);

namespace {
// A mail text whose table row is missing shows empty.
std::string Guarded(MailData& mail, const std::string& (MailData::*text)()) {
    // The exception is caught here so that one mail with a missing text does not stop the rest of
    // the row from being filled.
    try {
        return (mail.*text)();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("MailCell: ") + e.what());
        return {};
    }
}
}  // namespace

// Formats seconds since 1970 as UTC, month first and without a time zone shift: 90061 is one day,
// one hour, one minute and one second, so it gives "01/02/1970 01:01:01".
std::string MailCell::DateText(uint32_t seconds) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    // Subtracting the start of the day leaves less than 24 hours, which splits into hours, minutes
    // and seconds.
    const hh_mm_ss<std::chrono::seconds> time{t - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return buffer;
}

void MailCell::OnInit() {
    m_BtnLoot = GetButton("Button_Loot");
    m_BtnOpen = GetButton("Button_Open");
    m_Attachment = dynamic_cast<Attachment*>(GetUIBase("Attachment"));
    AddOnClickListener("Button_Open", InputEventHandle<InputUIOnClickEvent>::Bind(this, &MailCell::OnClickButtonOpen));
    AddOnClickListener("Button_Loot", InputEventHandle<InputUIOnClickEvent>::Bind(this, &MailCell::OnClickButtonLoot));
}

void MailCell::SetContent(int index, const ReusingRow& data) {
    m_Index = index;
    m_index = index;
    auto it = data.find("MailObj");
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a wrong row ends in the log line below.
    const MailData* mail = it == data.end() ? nullptr : std::any_cast<MailData>(&it->second);
    if (!mail) {
        engine::Debug::LogError("MailCell SetContent: row " + std::to_string(index) + " holds no mail");
        return;
    }
    // Copied because the buttons use the mail after this call, when the row's data may have
    // changed or gone.
    m_mail = *mail;
    SetText("Text_Title", Guarded(m_mail, &MailData::Title));
    SetText("Text_Date", DateText(m_mail.deadline));
    const auto& attachments = m_mail.Attachment();
    SetActive("Attachment", !attachments.empty());
    // Just the first attachment is drawn, even when the mail has several.
    if (!attachments.empty())
        if (Attachment* first = m_Attachment.get()) first->Refresh(attachments.front(), 1);
    // State 2 counts as taken when there are attachments. A mail without any keeps the green,
    // enabled button, and Loot then ignores the press.
    const bool taken = !attachments.empty() && m_mail.mail_state == 2;
    // Both looks are set explicitly, since a reused cell may still carry the sprites of the mail
    // it showed before.
    SetImageSprite("Image_Loot_Left", taken ? "btn_4_gray_left" : "btn_4_green_left");
    SetImageSprite("Image_Loot_Right", taken ? "btn_4_gray_right" : "btn_4_green_right");
    SetButtonInteractable("Button_Loot", !taken);
}

void MailCell::OnClickButtonOpen(InputUIOnClickEvent&) {
    // The action holds a Ref instead of a bare pointer, so it does nothing if the cell is gone by
    // the time it runs.
    engine::Ref<MailCell> self(this);
    CellButtonPress::PressEnableThen(m_BtnOpen.get(), [self] {
        if (MailCell* c = self.get()) c->OnOpen();
    });
}

void MailCell::OnClickButtonLoot(InputUIOnClickEvent&) {
    engine::Ref<MailCell> self(this);
    CellButtonPress::PressEnableThen(m_BtnLoot.get(), [self] {
        if (MailCell* c = self.get()) c->Loot();
    });
}

void MailCell::OnOpen() {
    if (UIWindowBase* w = UIManager::OpenUIWindow("MailInfoWindow")) w->Refresh({std::any(m_mail)});
}

void MailCell::Loot() {
    // Tested again at the press because the button stays enabled for a mail without attachments.
    // The request does not change the local copy, so the cell keeps its look until SetContent
    // brings a new state.
    if (m_mail.Attachment().empty() || m_mail.mail_state == 2) return;
    StorageHelper::Mail()->RequestLoot(m_mail.id);
}
