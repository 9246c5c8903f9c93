#include "game/StorageRequest.h"

#include "engine/Engine.h"
#include "game/Network.h"

void SendRequest(BaseProtocol& message) {
    engine::Engine::Guard([&] { Network::Instance()->Send(message); });
}
