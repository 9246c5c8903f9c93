/*
 * Supplies fallbacks, so a message class overrides only the directions it uses.
 */
#include "game/BaseProtocol.h"

#include "engine/Log.h"

std::string BaseProtocol::GetProtocol() {
    engine::Debug::LogError("can't get Protocol");
    return "0";
}

void BaseProtocol::Decode(Reader&) {}

void BaseProtocol::Encode(Writer&) {}
