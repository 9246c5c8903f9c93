/*
 * Runs a series of echo requests to one host and reports them. CreatePing makes the scene object
 * and stores the callbacks, StartRun resolves the host and queues one PingRuntimeData per request,
 * and Update moves each entry from its start delay through waiting to finished. Finished entries
 * become PingResults, handed out one by one; once the queue is empty the whole list goes to the
 * completion callback, and the object destroys itself half a second later.
 */
#include "netfw/PingProbe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(PingProbe, engine::Behaviour);
MUSEUM_REGISTER_ENUM(ErrorReason, {{"None", 0}, {"NetNotReachable", 1}, {"UnreachableAddress", 2}, {"TimeOut", 3}});

const char* ErrorReasonName(ErrorReason reason) {
    switch (reason) {
        case ErrorReason::None: return "None";
        case ErrorReason::NetNotReachable: return "NetNotReachable";
        case ErrorReason::UnreachableAddress: return "UnreachableAddress";
        case ErrorReason::TimeOut: return "TimeOut";
    }
    return "None";
}

namespace {

std::string FormV4(const unsigned char* b) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

// Writes all eight groups in full without shortening zeros: the loopback address ::1 becomes seven
// groups of 0000 and a last one of 0001.
std::string FormV6(const unsigned char* b) {
    std::string out;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && i % 2 == 0) out += ':';
        std::snprintf(hex, sizeof hex, "%02x", b[i]);
        out += hex;
    }
    return out;
}

}  // namespace

std::pair<std::string, std::string> PingProbe::ResolveHostNameToIP(const std::string& host) {
    unsigned char buf[16];
    // Address literals are recognised first, so they need no name lookup. The lookup below blocks
    // the calling thread until it answers or fails.
    if (inet_pton(AF_INET, host.c_str(), buf) == 1) return {FormV4(buf), "InterNetwork"};
    if (inet_pton(AF_INET6, host.c_str(), buf) == 1) return {FormV6(buf), "InterNetworkV6"};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &res);
    if (rc != 0) {
        engine::Debug::LogError(host + " Dns.GetHostAddresses:" + gai_strerror(rc));
        return {"", "Unknown"};
    }
    std::pair<std::string, std::string> out{"", "Unknown"};
    // The first IPv4 or IPv6 entry in the resolver's order wins; neither family is preferred here.
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family == AF_INET) {
            out = {FormV4(reinterpret_cast<unsigned char*>(&reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr)),
                   "InterNetwork"};
            break;
        }
        if (p->ai_family == AF_INET6) {
            out = {FormV6(reinterpret_cast<unsigned char*>(&reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr)),
                   "InterNetworkV6"};
            break;
        }
    }
    freeaddrinfo(res);
    return out;
}

PingProbe* PingProbe::CreatePing(const std::string& host, ResultCallback pingResultCallback,
                                 CompleteCallback OnComplete, float timeOut, int runTimes) {
    if (host.empty() || !pingResultCallback) return nullptr;
    auto* go = engine::GameObject::Create("[EnginePing]");
    engine::GameObject::DontDestroyOnLoad(go);
    auto* probe = go->AddComponent<PingProbe>();
    probe->s_pingResultCallback = std::move(pingResultCallback);
    probe->s_OnComplete = std::move(OnComplete);
    // StartRun destroys the object when runTimes is below 1, so the probe is followed through a
    // Ref, which then reads null.
    engine::Ref<PingProbe> ref(probe);
    probe->StartRun(host, timeOut, runTimes);
    return ref.get();  // null when it could not start
}

void PingProbe::StartRun(const std::string& host, float timeOut, int runTimes) {
    if (runTimes < 1) {
        engine::Debug::LogError("Ping runTimes cant < 1, now:" + std::to_string(runTimes));
        engine::GameObject::DestroyImmediate(gameObject());
        return;
    }
    auto [ip, family] = ResolveHostNameToIP(host);
    engine::Debug::Log("host :" + host + " to ip :" + ip + " AddressFamily:" + family);
    network = PingEcho::Reachability();
    for (int i = 1; i <= runTimes; ++i) {
        auto d = std::make_shared<PingRuntimeData>();
        d->host = host;
        d->ip = ip;
        d->s_timeout = timeOut;
        // Spreads the requests out: three runs get delays of 0.05, 0.10 and 0.15 seconds.
        d->delayStartTime = i * 0.05f;
        // Without an address the entries are queued as already finished, so the next Update
        // reports each of them through the usual path, with no echo made.
        if (ip.empty()) {
            d->isFinish = true;
            d->errorReason = ErrorReason::UnreachableAddress;
        }
        pingRuntimeDatas.push_back(d);
    }
}

void PingProbe::Finish(PingRuntimeData& d, ErrorReason reason) {
    d.isFinish = true;
    d.errorReason = reason;
}

static bool Reachable(NetworkReachability r) {
    return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
           r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

void PingProbe::Update() {
    const float dt = engine::Time::unscaledDeltaTime;
    // A value of 0 or more means that all results are out and only the countdown to destruction is
    // left.
    if (m_destroyIn >= 0) {
        m_destroyIn -= dt;
        if (m_destroyIn <= 0) engine::GameObject::Destroy(gameObject());
        return;
    }
    pingFinishedDatas.clear();
    for (auto& d : pingRuntimeDatas) {
        if (d->isFinish) {
            pingFinishedDatas.push_back(d);
            continue;
        }
        if (d->delayStartTime > 0) {
            d->delayStartTime -= dt;
            continue;
        }
        if (!d->started) {
            d->started = true;
            d->ping = PingEcho::Create(d->ip);
        }
        if (!Reachable(network)) {
            Finish(*d, ErrorReason::NetNotReachable);
            // The stored reading fails this request and is then renewed, so the next entry in the
            // loop is judged by the new one.
            network = PingEcho::Reachability();
        } else if (d->ping && d->ping->isDone()) {
            Finish(*d, d->ping->time() == -1 ? ErrorReason::TimeOut : ErrorReason::None);
        } else {
            // The time-out counts unscaled frame time from the frame in which the request started,
            // so pausing the game does not stretch it.
            d->currentUseTime += dt;
            if (d->currentUseTime >= d->s_timeout)
                Finish(*d, Reachable(PingEcho::Reachability()) ? ErrorReason::TimeOut : ErrorReason::NetNotReachable);
        }
    }
    if (pingFinishedDatas.empty()) return;
    // Entries leave the queue in this second pass, because erasing them in the loop above would
    // invalidate its iterators.
    for (auto& d : pingFinishedDatas) {
        std::erase(pingRuntimeDatas, d);
        PingResult r;
        r.errorReason = d->errorReason;
        r.isSuccess = d->errorReason == ErrorReason::None;
        r.host = d->host;
        r.ip = d->ip;
        r.pingTime = d->ping ? d->ping->time() : -1;
        // Destroying a socket echo joins its waiting thread, so its time is read first.
        d->ping.reset();
        pingResults.push_back(r);
        if (s_pingResultCallback) s_pingResultCallback(r);
    }
    pingFinishedDatas.clear();
    if (pingRuntimeDatas.empty()) {
        // The callback may destroy this object, and OnDestroy clears the members. It therefore
        // works on copies, and m_destroyIn is set before the call.
        auto complete = s_OnComplete;
        auto results = pingResults;
        m_destroyIn = 0.5f;
        if (complete) complete(results);
    }
}

void PingProbe::OnDestroy() {
    // Dropping the callbacks also releases what they captured, and clearing the queue ends echoes
    // that are still waiting.
    s_pingResultCallback = nullptr;
    s_OnComplete = nullptr;
    pingRuntimeDatas.clear();
    pingFinishedDatas.clear();
    pingResults.clear();
}
