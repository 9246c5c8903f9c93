#pragma once
// Connection state of the framework network, as the transports report it;
// it lives here because the input bus carries it as a network event
// (nothing reports NetworkError).

enum class NetworkState { Connected = 0, Connecting = 1, ConnectBreak = 2, FaildToConnect = 3, NetworkError = 4 };
