#pragma once
// Maps the 21 server message ids to their message classes when the game
// starts. A scene component kept across scene loads; a second instance
// destroys its own object. Main thread only.
//
// The registration target is a plain function so that this file does not
// depend on the connection: Network::AddProtocol(msgId, factory) fits it, and
// Start registers through s_Target, which Network fills when it is created.

#include <functional>
#include <string>

#include "engine/Object.h"
#include "game/SceneSingleton.h"
#include "game/BaseProtocol.h"

class ProtocolRegister : public engine::Behaviour, public SceneSingleton<ProtocolRegister> {
public:
    // Adds (or replaces) the mapping of one message id.
    using AddProtocolFn = std::function<void(const std::string& msgId, ProtocolFactory factory)>;

    // Where Start registers (Network::AddProtocol); empty: Start logs an error.
    static inline AddProtocolFn s_Target;

    // The start scene's instance, or null (never created on demand).
    static ProtocolRegister* Instance() { return m_Instace.get(); }

    // Calls `add` once per reply or push, in the fixed order.
    static void RegistAllProtocols(const AddProtocolFn& add);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
};
