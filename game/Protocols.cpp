#include "game/Protocols.h"

#include <nlohmann/json.hpp>

#include "app/ClassName.h"
#include "game/JsonFields.h"
#include "game/Reader.h"
#include "game/Writer.h"

using JsonFields::Read;

namespace protocol_detail {

void WriteRequest(Writer& writer, const std::string& text) { writer.WriteString(text); }

void DecodeParams(Reader& reader, const std::type_info& type, void (*read)(void* target, const nlohmann::json& object),
                  void* target) {
    // The class name is looked up only for an error.
    const std::optional<std::string_view> params = reader.GetParamsView();
    if (!params) throw ProtocolDecodeError(ClassNameOf(type) + ": the frame has no parameters");
    try {
        const nlohmann::json object = JsonFields::Parse(*params, "parameters");
        if (!object.is_object()) throw JsonFieldError("parameters: not a JSON object");
        read(target, object);
    } catch (const JsonFieldError& e) {
        throw ProtocolDecodeError(ClassNameOf(type) + ": " + e.what());
    }
}

}  // namespace protocol_detail

namespace {
// Request id, then each argument after one space.
std::string Line(const std::string& id) { return id; }
template <class... A>
std::string Line(const std::string& id, const A&... args) {
    std::string out = id;
    auto add = [&out](const auto& a) {
        out += ' ';
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>)
            out += a;
        else
            out += std::to_string(a);
    };
    (add(args), ...);
    return out;
}
}  // namespace

// ============================================================ login

std::string LoginProtocol::RequestText() const { return Line(requestId, password, roleId); }

std::string CreateAccountProtocol::RequestText() const { return Line(requestId, nickName, password); }
void CreateAccountProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "nickName", nickName, "");
    Read(o, "password", password, "");
    Read(o, "result", result, "");
}

void ExistUserProtocol::ReadFields(const nlohmann::json& o) { Read(o, "nStatus", nStatus, ""); }

void NoUserProtocol::Process(const std::string&) { EventHelper::Emit("sNoUser"); }

std::string LoadFinishProtocol::RequestText() const { return Line(requestId); }
void LoadFinishProtocol::ReadFields(const nlohmann::json& o) { Read(o, "result", result, ""); }

// ============================================================ relics

std::string ExcavateProtocol::RequestText() const { return Line(requestId, times); }
void ExcavateProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "times", times, "");
    Read(o, "relicResult", relicResult, "");
    Read(o, "result", result, "");
}

std::string PromoteRelicProtocol::RequestText() const { return Line(requestId, relicCfgId); }
void PromoteRelicProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "result", result, "");
    Read(o, "relicData", relicData, "");
}

void RelicDataProtocol::ReadFields(const nlohmann::json& o) { Read(o, "relics_json", relics_json, ""); }

// ============================================================ player

std::string ExtendProtocol::RequestText() const { return Line(requestId); }
void ExtendProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "result", result, "");
    Read(o, "extendFinishTimestamp", extendFinishTimestamp, "");
    Read(o, "extendLootStatus", extendLootStatus, "");
    Read(o, "level", level, "");
    Read(o, "lastLevelGold", lastLevelGold, "");
}

std::string ExtendImmediatelyProtocol::RequestText() const { return Line(requestId); }
void ExtendImmediatelyProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "result", result, "");
    Read(o, "extendFinishTimestamp", extendFinishTimestamp, "");
    Read(o, "extendLootStatus", extendLootStatus, "");
}

std::string ExtendLootProtocol::RequestText() const { return Line(requestId); }
void ExtendLootProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "result", result, "");
    Read(o, "extendLootStatus", extendLootStatus, "");
}

void ExtendLootStatusUpdateProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "extendLootStatus", extendLootStatus, "");
    Read(o, "extendFinishTimestamp", extendFinishTimestamp, "");
    Read(o, "isTaskLoot", isTaskLoot, "");
}

std::string SettleAFKProtocol::RequestText() const { return Line(requestId); }
void SettleAFKProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "result", result, "");
    Read(o, "lastSettleTimestamp", lastSettleTimestamp, "");
    Read(o, "lastLevelGold", lastLevelGold, "");
}

std::string ServerTimestampProtocol::RequestText() const { return Line(requestId); }
void ServerTimestampProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "time", time, "");
    Read(o, "date", date, "");
}

void GoldUpdateProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "currentGold", currentGold, "");
    Read(o, "variance", variance, "");
}

void ExpUpdateProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "currentExp", currentExp, "");
    Read(o, "level", level, "");
}

void RoleDataProtocol::ReadFields(const nlohmann::json& o) { Read(o, "roleData", roleData, ""); }

std::string GuideUpdateProtocol::RequestText() const { return Line(requestId, guide); }

std::string RewardAdCompletedProtocol::RequestText() const { return Line(requestId); }

std::string GMCommandProtocol::RequestText() const { return Line(requestId, command); }

// ============================================================ tasks

std::string TaskDataProtocol::RequestText() const { return Line(requestId); }
void TaskDataProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "daily_tasks_json", daily_tasks_json, "");
    Read(o, "major_tasks_json", major_tasks_json, "");
}

std::string TaskLootProtocol::RequestText() const { return Line(requestId, taskCfgId); }
void TaskLootProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "taskCfgId", taskCfgId, "");
    Read(o, "result", result, "");
    Read(o, "taskStatus", taskStatus, "");
}

void TaskUpdateProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "taskCfgId", taskCfgId, "");
    Read(o, "taskStatus", taskStatus, "");
    Read(o, "taskProgress", taskProgress, "");
}

// ============================================================ mail

void MailDataProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "mailList", mailList, "");
    Read(o, "new_state", new_state, "");
}

std::string MailAttachmentLootProtocol::RequestText() const { return Line(requestId, mailId); }
void MailAttachmentLootProtocol::ReadFields(const nlohmann::json& o) {
    Read(o, "result", result, "");
    Read(o, "mailId", mailId, "");
    Read(o, "attachmentList", attachmentList, "");
}
