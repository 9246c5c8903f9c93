#include "game/StorageRequest.h"

#include "engine/GuardedCall.h"
#include "game/Network.h"

// Sends through the connection's instance inside a guard that logs a thrown exception.
void SendRequest(BaseProtocol& message) {
    engine::GuardedCall([&] { Network::Instance()->Send(message); }, engine::c_logAsException);
}
