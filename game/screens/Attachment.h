#pragma once
// One attachment icon: "Image_Item" (the gold coin, or the relic's sprite)
// and "Text_Num" (the amount, short form). Main thread only.

#include "game/MailData.h"
#include "ui/UIBase.h"

class Attachment : public UIBase {
public:
    // `scale` (1 in the mail list, 0.5 in the mail details) leaves the icon as it is.
    void Refresh(const AttachmentData& attachment, float scale);
    void OnUIDestroy() override;
};
