// The discovery reply: a responder's device record as the library's JSON,
// read as DiscoveryPeerManager::Update reads it, then added to the peer
// table. What reads must write and read back the same record.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "netlib/Discovery.h"
#include "netlib/ReflectJsonUtils.h"
#include "FuzzInput.h"

using namespace SimpleNetManager;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = ReflectJsonUtils::FromJson<RemoteDeviceInfo>(FuzzText(data, size));
    if (!info) return 0;
    const std::string json = ReflectJsonUtils::ToJson(*info);
    const auto again = ReflectJsonUtils::FromJson<RemoteDeviceInfo>(json);
    if (!again || !(*again == *info) || again->otherData != info->otherData) {
        std::fprintf(stderr, "the device record does not read back from %s\n", json.c_str());
        std::abort();
    }
    DiscoveryPeerManager peers(std::vector<NetworkInfo>{});
    peers.Add(*info, UDPEndPoint{"127.0.0.1", 1, true});
    peers.Add(*again, UDPEndPoint{"::1", 2, false});
    for (const auto& peer : peers.GetDiscoverPeers()) (void)peer.ToString();
    return 0;
}
