#pragma once
// How the storages send a request: handed to the game connection without
// waiting; the reply arrives later as an event. A request while the socket is
// closed fails in the connection (which shows its notice); the failure is
// logged here and goes no further, so the handler that sent it carries on.
// Main thread only.

class BaseProtocol;

void SendRequest(BaseProtocol& message);
