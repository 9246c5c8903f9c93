/*
 * Fills an attachment icon with its amount and picture, treating id 1 as gold and other ids as
 * rows of the relic table.
 */
#include "game/screens/Attachment.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/ConfigHelper.h"
#include "game/screens/Tool.h"

MUSEUM_REGISTER_TYPE(Attachment, UIBase);

namespace {
constexpr int32_t c_Gold = 1;
}

void Attachment::Refresh(const AttachmentData& attachment, float) {
    SetText("Text_Num", Tool::NumberToString(attachment.amount));
    if (attachment.cfgId == c_Gold) {
        SetImageSprite("Image_Item", "icon_coin");
        return;
    }
    const auto row = ConfigHelper::Get<gem_info>(attachment.cfgId);
    // The amount is already set by now; an unknown relic only leaves the picture unchanged.
    if (!row) {
        engine::Debug::LogError("Attachment: no relic " + std::to_string(attachment.cfgId));
        return;
    }
    SetImageSprite("Image_Item", row->ImgPath());
}

void Attachment::OnUIDestroy() { RemoveAllListener(); }
