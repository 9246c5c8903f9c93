/*
 * Reads mails from server JSON and resolves on demand what they refer to: the config row behind
 * conten and the list inside the attachment text. Both results are cached in the mail on first use
 * and ReadJson does not reset them, so fill a mail before asking for its title, content or
 * attachments.
 */
#include "game/MailData.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/JsonFields.h"

void AttachmentData::ReadJson(const nlohmann::json& o, const std::string& path) {
    using JsonFields::Read;
    Read(o, "cfgId", cfgId, path);
    Read(o, "amount", amount, path);
}

const mail_info& MailData::Config() {
    // A missing row leaves config null, so a later call looks it up again.
    if (!config) config = ConfigHelper::Get<mail_info>(conten);
    if (!config) throw std::runtime_error("mail " + std::to_string(id) + ": no mail_info row " + std::to_string(conten));
    return *config;
}

const std::string& MailData::Title() { return CommonDefinde::LanguageText(Config().mail_title); }

const std::string& MailData::Content() { return CommonDefinde::LanguageText(Config().mail_content); }

const std::vector<AttachmentData>& MailData::Attachment() {
    if (!attach) {
        try {
            attach = JsonFields::ParseList<AttachmentData>(attachment, "attachment");
        } catch (const JsonFieldError& e) {
            engine::Debug::LogError("mail " + std::to_string(id) + ": attachments dropped: " + e.what());
            // The empty list counts as parsed, so a bad text is logged once and not on every call.
            attach.emplace();
        }
    }
    return *attach;
}

void MailData::ReadJson(const nlohmann::json& o, const std::string& path) {
    using JsonFields::Read;
    Read(o, "id", id, path);
    Read(o, "mail_state", mail_state, path);
    Read(o, "conten", conten, path);
    Read(o, "attachment", attachment, path);
    Read(o, "deadline", deadline, path);
}
