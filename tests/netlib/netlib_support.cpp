// Registrations of the netlib tests' message records.
#include "engine/TypeRegistry.h"
#include "NetTestUtil.h"

MUSEUM_REGISTER_TYPE(nettest::ChatMsg, SimpleNetCore::INetSerializable);
