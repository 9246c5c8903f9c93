/*
 * Copies a mail from the first refresh argument and lays its texts and attachments over the
 * window's fixed widgets. Opening only wires the close button, so the window has no content of its
 * own until OnRefresh runs.
 */
#include "game/screens/MailInfoWindow.h"

#include <exception>

#include "app/TextFormat.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/MailData.h"
#include "game/screens/Attachment.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(MailInfoWindow, UIWindowBase);

void MailInfoWindow::OnOpen() {
    AddOnClickListener("Button_Close", InputEventHandle<InputUIOnClickEvent>::Bind(this, &MailInfoWindow::OnClickClose));
}

void MailInfoWindow::OnClose() { RemoveAllListener(); }

void MailInfoWindow::OnClickClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, true); }

void MailInfoWindow::OnRefresh(const ObjectArray& args) {
    // The pointer form of any_cast yields null for another type instead of throwing, so an absent
    // and a mistyped argument both end in the log below.
    const MailData* given = args.empty() ? nullptr : std::any_cast<MailData>(&args[0]);
    if (!given) {
        engine::Debug::LogError("MailInfoWindow OnRefresh: no mail");
        return;
    }
    MailData mail = *given;
    // A throwing text is logged and the attachments are still laid out.
    try {
        SetText("Text_Title", mail.Title());
        SetText("Text_Content", mail.Content());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("MailInfoWindow: ") + e.what());
    }
    const auto& attachments = mail.Attachment();
    const int count = static_cast<int>(attachments.size());
    SetActive("Attachments", count > 0);
    // Visits the unused slots too, so icons of an earlier mail disappear: with two attachments,
    // slots 0 and 1 show and 2 to 5 are hidden. A seventh attachment gets no icon.
    for (int i = 0; i < c_Slots; ++i) {
        const std::string slot = TextFormat::Format("Attachment_{0}", {std::to_string(i)});
        if (i < count) {
            if (auto* icon = dynamic_cast<Attachment*>(GetUIBase(slot))) icon->Refresh(attachments[size_t(i)], 0.5f);
            SetActive(slot, true);
        } else {
            SetActive(slot, false);
        }
    }
}
