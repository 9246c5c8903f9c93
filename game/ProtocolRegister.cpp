#include "game/ProtocolRegister.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/Protocols.h"

// Scenes name it as a component.
MUSEUM_REGISTER_TYPE(ProtocolRegister, engine::Behaviour);

void ProtocolRegister::RegistAllProtocols(const AddProtocolFn& add) {
    add("sCreateAccount", ProtocolFactoryOf<CreateAccountProtocol>());
    add("sExcavate", ProtocolFactoryOf<ExcavateProtocol>());
    add("sExistUser", ProtocolFactoryOf<ExistUserProtocol>());
    add("sExpUpdate", ProtocolFactoryOf<ExpUpdateProtocol>());
    add("sExtendImmediately", ProtocolFactoryOf<ExtendImmediatelyProtocol>());
    add("sExtend", ProtocolFactoryOf<ExtendProtocol>());
    add("sExtendLoot", ProtocolFactoryOf<ExtendLootProtocol>());
    add("sExtendLootStatusUpdate", ProtocolFactoryOf<ExtendLootStatusUpdateProtocol>());
    add("sGoldUpdate", ProtocolFactoryOf<GoldUpdateProtocol>());
    add("sLoadFinish", ProtocolFactoryOf<LoadFinishProtocol>());
    add("sMailAttachmentLoot", ProtocolFactoryOf<MailAttachmentLootProtocol>());
    add("sMailData", ProtocolFactoryOf<MailDataProtocol>());
    add("sNoUser", ProtocolFactoryOf<NoUserProtocol>());
    add("sPromoteRelic", ProtocolFactoryOf<PromoteRelicProtocol>());
    add("sRelicData", ProtocolFactoryOf<RelicDataProtocol>());
    add("sRoleData", ProtocolFactoryOf<RoleDataProtocol>());
    add("sServerTimestamp", ProtocolFactoryOf<ServerTimestampProtocol>());
    add("sSettleAFK", ProtocolFactoryOf<SettleAFKProtocol>());
    add("sTaskData", ProtocolFactoryOf<TaskDataProtocol>());
    add("sTaskLoot", ProtocolFactoryOf<TaskLootProtocol>());
    add("sTaskUpdate", ProtocolFactoryOf<TaskUpdateProtocol>());
}

void ProtocolRegister::Awake() { ClaimInstance(this); }

void ProtocolRegister::Start() {
    if (!IsInstance(this)) return;
    if (!s_Target) {
        engine::Debug::LogError("ProtocolRegister: no connection to register the messages with");
        return;
    }
    RegistAllProtocols(s_Target);
}

void ProtocolRegister::OnDestroy() {
    if (m_Instace.get() == this) m_Instace = nullptr;
}
