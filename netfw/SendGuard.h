#pragma once
// The send guard of the two network facades (NetworkManager and
// NetClientManager). Main thread.

#include "netfw/NetWorkMessage.h"

class INetworkInterface;

namespace sendguard {

// False, with an error logged, when not connected.
bool Connected(bool connected);

// Sends `data` as the type its "MT" field names (a non-text one as its JSON
// text). Refused with an error when not connected or without "MT"; a
// failure is logged, never thrown. `layer` is used only when connected.
void SendByType(INetworkInterface* layer, bool connected, const NetMessageData& data);

}  // namespace sendguard
