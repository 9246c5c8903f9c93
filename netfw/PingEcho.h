#pragma once
// The echo facility of the ping probes and the ping plugin: one echo request
// to an address text, polled until done, then destroyed. ICMP echo where the
// process may send it; otherwise a UDP echo to the peer's echo port. The
// device's reachability reading lives here too. Main thread, except the
// echo's own waiting thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class IPingEcho {
public:
    virtual ~IPingEcho() = default;
    virtual bool isDone() const = 0;
    // Round trip in milliseconds; -1 when the echo failed or timed out.
    virtual int time() const = 0;
};

class PingEcho {
public:
    using Factory = std::function<std::unique_ptr<IPingEcho>(const std::string& ip)>;

    // UDP port of the echo peer when ICMP is not permitted.
    static inline std::atomic<int> s_udpEchoPort{7};
    // False: always the UDP echo (tests of the echo peer).
    static inline std::atomic<bool> s_preferIcmp{true};
    // An echo without answer gives up after this many milliseconds.
    static inline std::atomic<int> s_giveUpMs{10000};
    // The reachability the platform reports (settable: tests pose offline).
    static inline std::atomic<NetworkReachability> s_reachability{NetworkReachability::ReachableViaLocalAreaNetwork};

    static std::unique_ptr<IPingEcho> Create(const std::string& ip);
    // Replaces the facility (an empty function restores it).
    static void SetFactory(Factory factory);
    // True when this process may send ICMP echo requests.
    static bool IcmpPermitted();
    static NetworkReachability Reachability() { return s_reachability; }
};
