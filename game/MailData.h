#pragma once
// A mail as the server sends it, and its attachments. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/GameConfigs.h"

// {"cfgId", "amount"}: cfgId 1 is gold, anything else a relic (gem_info id).
class AttachmentData {
public:
    AttachmentData() = default;
    AttachmentData(int32_t cfgId_, int32_t amount_) : cfgId(cfgId_), amount(amount_) {}
    int32_t cfgId = 0;
    int32_t amount = 0;
    bool operator==(const AttachmentData&) const = default;

    void ReadJson(const nlohmann::json& object, const std::string& path);
};

class MailData {
public:
    int64_t id = 0;
    uint8_t mail_state = 0;  // 2 = attachments taken
    int32_t conten = 0;      // a mail_info id
    std::string attachment;  // JSON array of attachments
    uint32_t deadline = 0;   // seconds
    std::shared_ptr<const mail_info> config;            // cached
    std::optional<std::vector<AttachmentData>> attach;  // cached

    // CommonDefinde::Language of the mail_info row's mail_title / mail_content;
    // a missing row or text throws std::runtime_error.
    const std::string& Title();
    const std::string& Content();
    // The attachments parsed once from `attachment`; an empty text gives an
    // empty list; a text that is not a list of attachments is logged as an
    // error and gives an empty list.
    const std::vector<AttachmentData>& Attachment();

    void ReadJson(const nlohmann::json& object, const std::string& path);

private:
    const mail_info& Config();
};
