#pragma once
// One mail in full: "Text_Title", "Text_Content" and up to six attachment
// icons "Attachment_0".."Attachment_5" under "Attachments"; "Button_Close".
// Refreshed with the MailData; not updated afterwards. Main thread only.

#include "ui/UIWindowBase.h"

class MailInfoWindow : public UIWindowBase {
public:
    static constexpr int c_Slots = 6;

    void OnOpen() override;
    void OnClose() override;
    void OnRefresh(const ObjectArray& args) override;
    void OnClickClose(InputUIOnClickEvent& e);
};
