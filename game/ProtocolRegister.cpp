/*
 * Tells the connection which message class to build for each server message id. Start, on the
 * instance claimed in Awake, passes s_Target to RegistAllProtocols, which hands over each id with
 * its factory.
 */
#include "game/ProtocolRegister.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/GameEvents.h"
#include "game/Protocols.h"

// Scenes name it as a component.
MUSEUM_REGISTER_TYPE(ProtocolRegister, engine::Behaviour);

namespace {
// The message class is the one its event key carries.
template <class P>
void Add(const ProtocolRegister::AddProtocolFn& add, const GameEvent<P*>& key) {
    // P is deduced from the event key, so the class built is the one that key's listeners take.
    add(key.text, ProtocolFactoryOf<P>());
}
}  // namespace

void ProtocolRegister::RegistAllProtocols(const AddProtocolFn& add) {
    Add(add, GameEvents::sCreateAccount);
    Add(add, GameEvents::sExcavate);
    Add(add, GameEvents::sExistUser);
    Add(add, GameEvents::sExpUpdate);
    Add(add, GameEvents::sExtendImmediately);
    Add(add, GameEvents::sExtend);
    Add(add, GameEvents::sExtendLoot);
    Add(add, GameEvents::sExtendLootStatusUpdate);
    Add(add, GameEvents::sGoldUpdate);
    Add(add, GameEvents::sLoadFinish);
    Add(add, GameEvents::sMailAttachmentLoot);
    Add(add, GameEvents::sMailData);
    // This key carries no message pointer to deduce a class from, so the class is named.
    add(GameEvents::sNoUser.text, ProtocolFactoryOf<NoUserProtocol>());
    Add(add, GameEvents::sPromoteRelic);
    Add(add, GameEvents::sRelicData);
    Add(add, GameEvents::sRoleData);
    Add(add, GameEvents::sServerTimestamp);
    Add(add, GameEvents::sSettleAFK);
    Add(add, GameEvents::sTaskData);
    Add(add, GameEvents::sTaskLoot);
    Add(add, GameEvents::sTaskUpdate);
}

void ProtocolRegister::Awake() { ClaimInstance(this); }

void ProtocolRegister::Start() {
    if (!IsInstance(this)) return;
    // s_Target must be filled before Start runs; registration is not retried.
    if (!s_Target) {
        engine::Debug::LogError("ProtocolRegister: no connection to register the messages with");
        return;
    }
    RegistAllProtocols(s_Target);
}

void ProtocolRegister::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the claimed instance.
    if (m_Instace.get() == this) m_Instace = nullptr;
}
