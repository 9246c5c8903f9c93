#pragma once
// One mail of the mail list: "Text_Title", "Text_Date" (the deadline as
// "MM/dd/yyyy HH:mm:ss", no time-zone conversion), the first attachment
// ("Attachment"), "Button_Open" (the details) and "Button_Loot" with
// "Image_Loot_Left"/"Image_Loot_Right" (gray once the attachments were
// taken). Main thread only.

#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "game/MailData.h"
#include "ui/ReusingScrollItemBase.h"

namespace engine {
class Button;
}
class Attachment;

class MailCell : public ReusingScrollItemBase {
public:
    int m_Index = 0;
    MailData m_mail;
    engine::Ref<Attachment> m_Attachment;
    engine::Ref<engine::Button> m_BtnLoot;
    engine::Ref<engine::Button> m_BtnOpen;

    void OnInit() override;
    void SetContent(int index, const ReusingRow& data) override;

    void OnClickButtonOpen(InputUIOnClickEvent& e);
    void OnClickButtonLoot(InputUIOnClickEvent& e);
    void OnOpen();
    void Loot();

    // Seconds since 1970-01-01 00:00 as "MM/dd/yyyy HH:mm:ss".
    static std::string DateText(uint32_t seconds);
};
