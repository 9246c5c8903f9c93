/*
 * Turns game messages into request text and JSON parameters back into message fields. For sending,
 * each RequestText joins its id and arguments through Line, and WriteRequest puts the text into
 * the frame. For receiving, DecodeParams parses the parameters into a reusable member list and
 * calls the class's ReadMembers, which pulls out its fields by key. Errors in the JSON leave
 * DecodeParams as one exception type that names the message class.
 */
#include "game/Protocols.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/ClassName.h"
#include "game/JsonFields.h"
#include "game/Reader.h"
#include "game/Writer.h"

using JsonFields::Read;

namespace protocol_detail {

void WriteRequest(Writer& writer, const std::string& text) { writer.WriteString(text); }

namespace {
// The members list of one decode, kept from one to the next with its storage;
// a decode that starts while another runs takes a fresh one.
class ScratchMembers {
public:
    // Takes the spare and leaves an empty list behind, which is what a nested decode then finds.
    ScratchMembers() : m_members(std::exchange(s_spare, {})) {}
    ~ScratchMembers() {
        // Cleared before it is handed back, so the next decode starts with no members from this
        // one.
        m_members.Clear();
        s_spare = std::move(m_members);
    }
    // Not copyable, so each list is handed back by a single owner.
    ScratchMembers(const ScratchMembers&) = delete;
    ScratchMembers& operator=(const ScratchMembers&) = delete;
    JsonFields::Members& Get() { return m_members; }

private:
    // One spare per thread, so taking and returning it needs no lock.
    static inline thread_local JsonFields::Members s_spare;
    JsonFields::Members m_members;
};
}  // namespace

// When this throws, target may already hold the fields read before the misfit.
// GameProtocol::Decode therefore reads into a fresh object and moves it over only on success.
void DecodeParams(Reader& reader, const std::type_info& type, ReadMembersFn read, void* target) {
    // The class name is looked up only for an error.
    const std::optional<std::string_view> params = reader.GetParamsView();
    if (!params) throw ProtocolDecodeError(ClassNameOf(type) + ": the frame has no parameters");
    ScratchMembers members;
    try {
        if (!JsonFields::ParseMembers(*params, members.Get(), "parameters"))
            throw JsonFieldError("parameters: not a JSON object");
        // The members are used while the reader's view of the parameters is still in scope;
        // ReadMembers stores what it needs in its own fields.
        read(target, members.Get());
    } catch (const JsonFieldError& e) {
        // Adds the class name, which the field error lacks. Other exception types pass through
        // unchanged.
        throw ProtocolDecodeError(ClassNameOf(type) + ": " + e.what());
    }
}

// For an object that is already parsed, so it needs no scratch list. A JsonFieldError leaves here
// as it is, without the class name.
void ReadObject(const nlohmann::json& object, ReadMembersFn read, void* target) {
    read(target, JsonFields::Members(object));
}

}  // namespace protocol_detail

namespace {
// Request id, then each argument after one space.
std::string Line(const std::string& id) { return id; }
// Line("cExcavate", 10) gives "cExcavate 10". The comma fold appends the arguments from left to
// right, so the order at the call is the order in the request.
template <class... A>
std::string Line(const std::string& id, const A&... args) {
    std::string out = id;
    auto add = [&out](const auto& a) {
        out += ' ';
        // The branch is chosen at compile time, as std::to_string has no overload for a string.
        // Small integers such as uint8_t come out as digits, not as a character.
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>)
            out += a;
        else
            out += std::to_string(a);
    };
    (add(args), ...);
    return out;
}
}  // namespace

// ---- login

std::string LoginProtocol::RequestText() const { return Line(requestId, password, roleId); }

std::string CreateAccountProtocol::RequestText() const { return Line(requestId, nickName, password); }
void CreateAccountProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "nickName", nickName, "");
    Read(o, "password", password, "");
    Read(o, "result", result, "");
}

void ExistUserProtocol::ReadMembers(const JsonFields::Members& o) { Read(o, "nStatus", nStatus, ""); }

// Ignores the id it is given and raises the fixed key without an argument, to match listeners that
// take none.
void NoUserProtocol::Process(const std::string&) { EventHelper::Emit(GameEvents::sNoUser); }

std::string LoadFinishProtocol::RequestText() const { return Line(requestId); }
void LoadFinishProtocol::ReadMembers(const JsonFields::Members& o) { Read(o, "result", result, ""); }

// ---- relics

std::string ExcavateProtocol::RequestText() const { return Line(requestId, times); }
void ExcavateProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "times", times, "");
    // An optional list, so a reply without the key can be told apart from one with an empty list.
    Read(o, "relicResult", relicResult, "");
    Read(o, "result", result, "");
}

std::string PromoteRelicProtocol::RequestText() const { return Line(requestId, relicCfgId); }
void PromoteRelicProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "result", result, "");
    Read(o, "relicData", relicData, "");
}

// The value is itself JSON text; it is kept as a string here and not parsed.
void RelicDataProtocol::ReadMembers(const JsonFields::Members& o) { Read(o, "relics_json", relics_json, ""); }

// ---- player

std::string ExtendProtocol::RequestText() const { return Line(requestId); }
void ExtendProtocol::ReadMembers(const JsonFields::Members& o) {
    // A reply without "result" keeps 0, which PlayerStorage::OnExtend handles as a success.
    Read(o, "result", result, "");
    Read(o, "extendFinishTimestamp", extendFinishTimestamp, "");
    Read(o, "extendLootStatus", extendLootStatus, "");
    Read(o, "level", level, "");
    Read(o, "lastLevelGold", lastLevelGold, "");
}

std::string ExtendImmediatelyProtocol::RequestText() const { return Line(requestId); }
void ExtendImmediatelyProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "result", result, "");
    Read(o, "extendFinishTimestamp", extendFinishTimestamp, "");
    Read(o, "extendLootStatus", extendLootStatus, "");
}

std::string ExtendLootProtocol::RequestText() const { return Line(requestId); }
void ExtendLootProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "result", result, "");
    Read(o, "extendLootStatus", extendLootStatus, "");
}

// A push with no "result" key, so its listener applies it without checking a code.
void ExtendLootStatusUpdateProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "extendLootStatus", extendLootStatus, "");
    Read(o, "extendFinishTimestamp", extendFinishTimestamp, "");
    Read(o, "isTaskLoot", isTaskLoot, "");
}

std::string SettleAFKProtocol::RequestText() const { return Line(requestId); }
void SettleAFKProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "result", result, "");
    Read(o, "lastSettleTimestamp", lastSettleTimestamp, "");
    Read(o, "lastLevelGold", lastLevelGold, "");
}

std::string ServerTimestampProtocol::RequestText() const { return Line(requestId); }
void ServerTimestampProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "time", time, "");
    Read(o, "date", date, "");
}

void GoldUpdateProtocol::ReadMembers(const JsonFields::Members& o) {
    // The new balance and the change are separate keys: the client stores the first and shows the
    // second, and does not derive one from the other.
    Read(o, "currentGold", currentGold, "");
    Read(o, "variance", variance, "");
}

void ExpUpdateProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "currentExp", currentExp, "");
    Read(o, "level", level, "");
}

// Stays empty when the key is missing, and PlayerStorage::OnRoleData then keeps the record it has.
void RoleDataProtocol::ReadMembers(const JsonFields::Members& o) { Read(o, "roleData", roleData, ""); }

std::string GuideUpdateProtocol::RequestText() const { return Line(requestId, guide); }

std::string RewardAdCompletedProtocol::RequestText() const { return Line(requestId); }

std::string GMCommandProtocol::RequestText() const { return Line(requestId, command); }

// ---- tasks

std::string TaskDataProtocol::RequestText() const { return Line(requestId); }
// Both lists arrive as JSON text inside the JSON parameters and stay unparsed here.
void TaskDataProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "daily_tasks_json", daily_tasks_json, "");
    Read(o, "major_tasks_json", major_tasks_json, "");
}

std::string TaskLootProtocol::RequestText() const { return Line(requestId, taskCfgId); }
void TaskLootProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "taskCfgId", taskCfgId, "");
    Read(o, "result", result, "");
    Read(o, "taskStatus", taskStatus, "");
}

void TaskUpdateProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "taskCfgId", taskCfgId, "");
    Read(o, "taskStatus", taskStatus, "");
    Read(o, "taskProgress", taskProgress, "");
}

// ---- mail

void MailDataProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "mailList", mailList, "");
    Read(o, "new_state", new_state, "");
}

// With mailId set to AllMails the text is "cMailAttachmentLoot -9".
std::string MailAttachmentLootProtocol::RequestText() const { return Line(requestId, mailId); }
void MailAttachmentLootProtocol::ReadMembers(const JsonFields::Members& o) {
    Read(o, "result", result, "");
    Read(o, "mailId", mailId, "");
    Read(o, "attachmentList", attachmentList, "");
}
