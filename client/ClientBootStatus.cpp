#include "client/ClientBootStatus.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ClientBootStatus, IApplicationStatus);

void ClientBootStatus::OnEnterStatus() {
    ++s_enterCount;
    engine::Debug::Log("museum: entered the first status ClientBootStatus");
}

void ClientBootStatus::OnExitStatus() { engine::Debug::Log("museum: left the first status ClientBootStatus"); }
