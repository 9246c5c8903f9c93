#pragma once
// Every game-server message class.
//
// A request's text is its request id, then each argument preceded by one
// space (integers in decimal, texts unchanged, empty ones included);
// RequestText() gives it and Encode writes it into the frame writer.
// A reply or push is decoded from the frame's JSON parameters (the keys are
// the field names; missing keys keep the defaults, unknown keys are ignored,
// a value that does not fit its field fails the decoding with
// ProtocolDecodeError and changes nothing), and Process raises its message id
// on EventHelper with the message as the only argument, as a pointer to its
// class (ExcavateProtocol*), valid during the emission.
//
// Index:
//   login       LoginProtocol, CreateAccountProtocol, ExistUserProtocol,
//               NoUserProtocol, LoadFinishProtocol
//   relics      ExcavateProtocol, PromoteRelicProtocol, RelicDataProtocol
//   player      ExtendProtocol, ExtendImmediatelyProtocol, ExtendLootProtocol,
//               ExtendLootStatusUpdateProtocol, SettleAFKProtocol,
//               ServerTimestampProtocol, GoldUpdateProtocol, ExpUpdateProtocol,
//               RoleDataProtocol, GuideUpdateProtocol, RewardAdCompletedProtocol,
//               GMCommandProtocol
//   tasks       TaskDataProtocol, TaskLootProtocol, TaskUpdateProtocol
//   mail        MailDataProtocol, MailAttachmentLootProtocol
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/BaseProtocol.h"
#include "game/EventHelper.h"
#include "game/MailData.h"
#include "game/RelicData.h"
#include "game/RoleData.h"

namespace JsonFields {
class Members;  // game/JsonFields.h
}

namespace protocol_detail {
using ReadMembersFn = void (*)(void* target, const JsonFields::Members& object);
// Writes `text` as the current request frame.
void WriteRequest(Writer& writer, const std::string& text);
// Reads the frame's parameters as the members of one JSON object and hands
// them to `read`; missing parameters, bad JSON and misfits throw
// ProtocolDecodeError naming `type`.
void DecodeParams(Reader& reader, const std::type_info& type, ReadMembersFn read, void* target);
// Hands the members of `object` (none when it is not an object) to `read`;
// a misfit throws JsonFieldError.
void ReadObject(const nlohmann::json& object, ReadMembersFn read, void* target);
}  // namespace protocol_detail

enum class ProtocolKind { Request, Reply, Both };

// The shared behaviour of the message classes. Self provides
// `std::string RequestText() const` when it sends a request and
// `void ReadMembers(const JsonFields::Members&)` when it has a reply or push.
template <class Self, ProtocolKind Kind>
class GameProtocol : public BaseProtocol {
public:
    void Encode(Writer& writer) override {
        if constexpr (Kind != ProtocolKind::Reply)
            protocol_detail::WriteRequest(writer, static_cast<const Self&>(*this).RequestText());
    }
    void Decode(Reader& reader) override {
        if constexpr (Kind != ProtocolKind::Request) {
            Self fresh;
            fresh.DecodeFresh(reader);
            static_cast<Self&>(*this) = std::move(fresh);
        }
    }
    // Decode into a default object that is dropped when this throws (the factory's).
    void DecodeFresh(Reader& reader) {
        if constexpr (Kind != ProtocolKind::Request)
            protocol_detail::DecodeParams(reader, typeid(Self), &ReadInto, static_cast<Self*>(this));
    }
    // Reads the fields from a parsed JSON object (the keys are the field
    // names); a misfit throws JsonFieldError after the fields before it are set.
    void ReadFields(const nlohmann::json& object)
        requires(Kind != ProtocolKind::Request)
    {
        protocol_detail::ReadObject(object, &ReadInto, static_cast<Self*>(this));
    }
    void Process(const std::string& msgId) override {
        if constexpr (Kind != ProtocolKind::Request) EventHelper::Emit(msgId, static_cast<Self*>(this));
    }

    // One freed block per class and thread is kept for the next object of that class.
    static void* operator new(std::size_t size) {
        if (size == sizeof(Self) && s_free.block) return std::exchange(s_free.block, nullptr);
        return ::operator new(size);
    }
    static void operator delete(void* block, std::size_t size) {
        if (size == sizeof(Self) && !s_free.block) {
            s_free.block = block;
            return;
        }
        ::operator delete(block);
    }

private:
    static void ReadInto(void* target, const JsonFields::Members& object) {
        static_cast<Self*>(target)->ReadMembers(object);
    }
    struct FreeBlock {
        void* block = nullptr;
        ~FreeBlock() { ::operator delete(std::exchange(block, nullptr)); }
    };
    static inline thread_local FreeBlock s_free;
};

// ---- login

// "_login <password> <roleId>"; the server answers "sNoUser" or "sExistUser".
class LoginProtocol : public GameProtocol<LoginProtocol, ProtocolKind::Request> {
public:
    std::string password;  // always empty
    int64_t roleId = 0;
    std::string RequestText() const;

private:
    std::string requestId = "_login";
};

// "cCreateAccount <nickName> <password>" -> "sCreateAccount".
class CreateAccountProtocol : public GameProtocol<CreateAccountProtocol, ProtocolKind::Both> {
public:
    enum Result : int32_t { en_Succeed = 0, en_ExistName = 1 };
    std::string nickName;
    std::string password;  // always empty
    int32_t result = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cCreateAccount";
};

// "sExistUser".
class ExistUserProtocol : public GameProtocol<ExistUserProtocol, ProtocolKind::Reply> {
public:
    int32_t nStatus = 0;  // 2 = the account is banned
    void ReadMembers(const JsonFields::Members& o);
};

// "sNoUser": its parameters are never read; raised with no argument.
class NoUserProtocol : public BaseProtocol {
public:
    void Process(const std::string& msgId) override;
};

// "cLoadFinish" -> "sLoadFinish".
class LoadFinishProtocol : public GameProtocol<LoadFinishProtocol, ProtocolKind::Both> {
public:
    int32_t result = 0;  // 1 = data error
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cLoadFinish";
};

// ---- relics

// "cExcavate <times>" -> "sExcavate".
class ExcavateProtocol : public GameProtocol<ExcavateProtocol, ProtocolKind::Both> {
public:
    int32_t times = 0;
    std::optional<std::vector<int32_t>> relicResult;  // relic ids; absent when not sent
    int32_t result = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cExcavate";
};

// "cPromoteRelic <relicCfgId>" -> "sPromoteRelic".
class PromoteRelicProtocol : public GameProtocol<PromoteRelicProtocol, ProtocolKind::Both> {
public:
    int32_t relicCfgId = 0;
    int32_t result = 0;
    std::optional<RelicData> relicData;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cPromoteRelic";
};

// "sRelicData".
class RelicDataProtocol : public GameProtocol<RelicDataProtocol, ProtocolKind::Reply> {
public:
    std::string relics_json;  // JSON list of relic records
    void ReadMembers(const JsonFields::Members& o);
};

// ---- player

// "cExtend" -> "sExtend".
class ExtendProtocol : public GameProtocol<ExtendProtocol, ProtocolKind::Both> {
public:
    int32_t result = 0;
    uint32_t extendFinishTimestamp = 0;
    uint8_t extendLootStatus = 0;
    int32_t level = 0;
    int64_t lastLevelGold = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cExtend";
};

// "cExtendImmediately" -> "sExtendImmediately".
class ExtendImmediatelyProtocol : public GameProtocol<ExtendImmediatelyProtocol, ProtocolKind::Both> {
public:
    int32_t result = 0;
    uint32_t extendFinishTimestamp = 0;
    uint8_t extendLootStatus = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cExtendImmediately";
};

// "cExtendLoot" -> "sExtendLoot".
class ExtendLootProtocol : public GameProtocol<ExtendLootProtocol, ProtocolKind::Both> {
public:
    int32_t result = 0;
    uint8_t extendLootStatus = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cExtendLoot";
};

// "sExtendLootStatusUpdate".
class ExtendLootStatusUpdateProtocol : public GameProtocol<ExtendLootStatusUpdateProtocol, ProtocolKind::Reply> {
public:
    uint8_t extendLootStatus = 0;
    uint32_t extendFinishTimestamp = 0;
    bool isTaskLoot = false;
    void ReadMembers(const JsonFields::Members& o);
};

// "cSettleAFK" -> "sSettleAFK".
class SettleAFKProtocol : public GameProtocol<SettleAFKProtocol, ProtocolKind::Both> {
public:
    int32_t result = 0;
    uint32_t lastSettleTimestamp = 0;
    int64_t lastLevelGold = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cSettleAFK";
};

// "cRequestServerTimestamp" -> "sServerTimestamp" (the game never sends it).
class ServerTimestampProtocol : public GameProtocol<ServerTimestampProtocol, ProtocolKind::Both> {
public:
    uint32_t time = 0;
    uint32_t date = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cRequestServerTimestamp";
};

// "sGoldUpdate".
class GoldUpdateProtocol : public GameProtocol<GoldUpdateProtocol, ProtocolKind::Reply> {
public:
    int64_t currentGold = 0;
    int64_t variance = 0;
    void ReadMembers(const JsonFields::Members& o);
};

// "sExpUpdate".
class ExpUpdateProtocol : public GameProtocol<ExpUpdateProtocol, ProtocolKind::Reply> {
public:
    int64_t currentExp = 0;
    int32_t level = 0;
    void ReadMembers(const JsonFields::Members& o);
};

// "sRoleData".
class RoleDataProtocol : public GameProtocol<RoleDataProtocol, ProtocolKind::Reply> {
public:
    std::optional<RoleData> roleData;
    void ReadMembers(const JsonFields::Members& o);
};

// "cGuideUpdate <guide>"; no reply.
class GuideUpdateProtocol : public GameProtocol<GuideUpdateProtocol, ProtocolKind::Request> {
public:
    int32_t guide = 0;
    std::string RequestText() const;
    bool AwaitsReply() const override { return false; }

private:
    std::string requestId = "cGuideUpdate";
};

// "cRewardAdCompleted"; no reply.
class RewardAdCompletedProtocol : public GameProtocol<RewardAdCompletedProtocol, ProtocolKind::Request> {
public:
    std::string RequestText() const;
    bool AwaitsReply() const override { return false; }

private:
    std::string requestId = "cRewardAdCompleted";
};

// "cGMCommand <command>" (the command unchanged, spaces included); no reply.
class GMCommandProtocol : public GameProtocol<GMCommandProtocol, ProtocolKind::Request> {
public:
    std::string command;
    std::string RequestText() const;
    bool AwaitsReply() const override { return false; }

private:
    std::string requestId = "cGMCommand";
};

// ---- tasks

// "cRequestTask" -> "sTaskData".
class TaskDataProtocol : public GameProtocol<TaskDataProtocol, ProtocolKind::Both> {
public:
    std::string daily_tasks_json;  // JSON lists of task records
    std::string major_tasks_json;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cRequestTask";
};

// "cTaskLoot <taskCfgId>" -> "sTaskLoot".
class TaskLootProtocol : public GameProtocol<TaskLootProtocol, ProtocolKind::Both> {
public:
    int32_t taskCfgId = 0;
    int32_t result = 0;
    uint8_t taskStatus = 0;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cTaskLoot";
};

// "sTaskUpdate".
class TaskUpdateProtocol : public GameProtocol<TaskUpdateProtocol, ProtocolKind::Reply> {
public:
    int32_t taskCfgId = 0;
    uint8_t taskStatus = 0;
    int32_t taskProgress = 0;
    void ReadMembers(const JsonFields::Members& o);
};

// ---- mail

// "sMailData".
class MailDataProtocol : public GameProtocol<MailDataProtocol, ProtocolKind::Reply> {
public:
    std::optional<std::vector<MailData>> mailList;
    uint8_t new_state = 0;
    void ReadMembers(const JsonFields::Members& o);
};

// "cMailAttachmentLoot <mailId>" (-9: every mail) -> "sMailAttachmentLoot".
class MailAttachmentLootProtocol : public GameProtocol<MailAttachmentLootProtocol, ProtocolKind::Both> {
public:
    static constexpr int64_t AllMails = -9;
    int32_t result = 0;
    int64_t mailId = 0;
    std::optional<std::vector<AttachmentData>> attachmentList;
    std::string RequestText() const;
    void ReadMembers(const JsonFields::Members& o);

private:
    std::string requestId = "cMailAttachmentLoot";
};
