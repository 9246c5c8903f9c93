/*
 * Registers the NetworkState names with the type registry; each number must equal the value in the
 * enum.
 */
#include "ui/NetworkState.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(NetworkState, {{"Connected", 0},
                                    {"Connecting", 1},
                                    {"ConnectBreak", 2},
                                    {"FaildToConnect", 3},
                                    {"NetworkError", 4}});
