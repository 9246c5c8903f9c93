#pragma once
// Every event of the game bus, declared once with its listeners' argument
// types. A key carries the text used on the bus; EventHelper's overloads that
// take a key only accept listeners and arguments of the key's types, so a
// wrong name or argument type does not compile.
//
// Game events are named after what they say; server messages keep their
// message id (raised by the message's Process, registered by ProtocolRegister).

#include <cstdint>
#include <functional>
#include <string>

class RelicData;
class TaskData;
class CreateAccountProtocol;
class ExistUserProtocol;
class LoadFinishProtocol;
class ExcavateProtocol;
class PromoteRelicProtocol;
class RelicDataProtocol;
class ExtendProtocol;
class ExtendImmediatelyProtocol;
class ExtendLootProtocol;
class ExtendLootStatusUpdateProtocol;
class SettleAFKProtocol;
class ServerTimestampProtocol;
class GoldUpdateProtocol;
class ExpUpdateProtocol;
class RoleDataProtocol;
class TaskDataProtocol;
class TaskLootProtocol;
class TaskUpdateProtocol;
class MailDataProtocol;
class MailAttachmentLootProtocol;

// The bus text of one event whose listeners take (T...).
template <class... T>
struct GameEvent {
    const char* text;
};

namespace GameEvents {
// Connection and sign-in.
inline constexpr GameEvent<> Connected{"conneted"};  // the text is spelt so on the bus
inline constexpr GameEvent<std::string> Error{"error"};
inline constexpr GameEvent<float> LoginProgress{"login_progress"};
inline constexpr GameEvent<std::string> LoginError{"login_error"};
inline constexpr GameEvent<> LoadingFinish{"loading_finish"};

// Player, hall and extension.
inline constexpr GameEvent<int64_t> UpdateGold{"update_gold"};
inline constexpr GameEvent<> UpdateExp{"update_exp"};
inline constexpr GameEvent<> ExtendState{"extend_state"};
inline constexpr GameEvent<> ExtendResponse{"extend_response"};
inline constexpr GameEvent<int, int> ExtendedResponse{"extended_response"};
inline constexpr GameEvent<> ResetHallItems{"reset_hall_items"};
inline constexpr GameEvent<float> ResetHallContent{"reset_hall_content"};
inline constexpr GameEvent<int> TriggerToggleTap{"trigger_toggle_tap"};
inline constexpr GameEvent<int, bool> ToggleTapNotice{"toggle_tap_notice"};

// Relics.
inline constexpr GameEvent<RelicData, RelicData> PromoteResponse{"promote_response"};
inline constexpr GameEvent<int> RelicPromoted{"relic_promoted"};
inline constexpr GameEvent<> ResetRelics{"reset_relics"};
inline constexpr GameEvent<float> RefreshContent{"refresh_content"};
inline constexpr GameEvent<> CloseRelicChanceWindow{"close_relic_chance_window"};

// Tasks and mail.
inline constexpr GameEvent<> TaskRefresh{"task_refresh"};
inline constexpr GameEvent<int, TaskData> TaskUpdate{"task_update"};
inline constexpr GameEvent<> MailRefresh{"mail_refresh"};
inline constexpr GameEvent<> GetNewMails{"get_new_mails"};

// Tips.
inline constexpr GameEvent<std::string, std::function<void()>> OpenMessageBox{"open_message_box"};

// Server messages: the message object is valid during the emission only.
inline constexpr GameEvent<CreateAccountProtocol*> sCreateAccount{"sCreateAccount"};
inline constexpr GameEvent<ExcavateProtocol*> sExcavate{"sExcavate"};
inline constexpr GameEvent<ExistUserProtocol*> sExistUser{"sExistUser"};
inline constexpr GameEvent<ExpUpdateProtocol*> sExpUpdate{"sExpUpdate"};
inline constexpr GameEvent<ExtendImmediatelyProtocol*> sExtendImmediately{"sExtendImmediately"};
inline constexpr GameEvent<ExtendProtocol*> sExtend{"sExtend"};
inline constexpr GameEvent<ExtendLootProtocol*> sExtendLoot{"sExtendLoot"};
inline constexpr GameEvent<ExtendLootStatusUpdateProtocol*> sExtendLootStatusUpdate{"sExtendLootStatusUpdate"};
inline constexpr GameEvent<GoldUpdateProtocol*> sGoldUpdate{"sGoldUpdate"};
inline constexpr GameEvent<LoadFinishProtocol*> sLoadFinish{"sLoadFinish"};
inline constexpr GameEvent<MailAttachmentLootProtocol*> sMailAttachmentLoot{"sMailAttachmentLoot"};
inline constexpr GameEvent<MailDataProtocol*> sMailData{"sMailData"};
inline constexpr GameEvent<> sNoUser{"sNoUser"};  // carries no message
inline constexpr GameEvent<PromoteRelicProtocol*> sPromoteRelic{"sPromoteRelic"};
inline constexpr GameEvent<RelicDataProtocol*> sRelicData{"sRelicData"};
inline constexpr GameEvent<RoleDataProtocol*> sRoleData{"sRoleData"};
inline constexpr GameEvent<ServerTimestampProtocol*> sServerTimestamp{"sServerTimestamp"};
inline constexpr GameEvent<SettleAFKProtocol*> sSettleAFK{"sSettleAFK"};
inline constexpr GameEvent<TaskDataProtocol*> sTaskData{"sTaskData"};
inline constexpr GameEvent<TaskLootProtocol*> sTaskLoot{"sTaskLoot"};
inline constexpr GameEvent<TaskUpdateProtocol*> sTaskUpdate{"sTaskUpdate"};
}  // namespace GameEvents
