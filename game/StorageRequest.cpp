#include "game/StorageRequest.h"

#include "engine/Engine.h"
#include "game/Network.h"

void SendRequest(BaseProtocol& message) {
    try {
        Network::Instance()->Send(message);
    } catch (...) {
        engine::Engine::LogCurrentException();
    }
}
