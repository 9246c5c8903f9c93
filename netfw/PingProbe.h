#pragma once
// A ping probe: resolves a host once, sends a number of echo requests 0.05 s
// apart, each with its own time-out, and reports every result and then all
// of them. A component on its own scene object "[EnginePing]" kept across
// scene loads, driven by its per-frame callback. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "netfw/PingEcho.h"

enum class ErrorReason { None = 0, NetNotReachable = 1, UnreachableAddress = 2, TimeOut = 3 };

struct PingResult {
    bool isSuccess = false;
    ErrorReason errorReason = ErrorReason::None;
    std::string host;
    std::string ip;
    int pingTime = -1;
};

struct PingRuntimeData {
    std::string host;
    std::string ip;
    float s_timeout = 2;
    bool isFinish = false;
    float currentUseTime = 0;
    float delayStartTime = 0;
    ErrorReason errorReason = ErrorReason::None;
    std::unique_ptr<IPingEcho> ping;
    bool started = false;
};

class PingProbe : public engine::Behaviour {
public:
    using ResultCallback = std::function<void(const PingResult&)>;
    using CompleteCallback = std::function<void(const std::vector<PingResult>&)>;

    ResultCallback s_pingResultCallback;
    CompleteCallback s_OnComplete;
    NetworkReachability network = NetworkReachability::NotReachable;
    std::vector<std::shared_ptr<PingRuntimeData>> pingRuntimeDatas;
    std::vector<std::shared_ptr<PingRuntimeData>> pingFinishedDatas;
    std::vector<PingResult> pingResults;

    // Null (nothing made, nothing reported) for an empty host or a missing
    // result callback; null too when fewer than one request was asked (the
    // object is made and destroyed at once).
    static PingProbe* CreatePing(const std::string& host, ResultCallback pingResultCallback,
                                 CompleteCallback OnComplete, float timeOut, int runTimes);
    void StartRun(const std::string& host, float timeOut, int runTimes);

    // The address pinged for a host and its family name ("InterNetwork",
    // "InterNetworkV6"; "Unknown" with the empty text when none).
    static std::pair<std::string, std::string> ResolveHostNameToIP(const std::string& host);

    void Update() override;
    void OnDestroy() override;

private:
    void Finish(PingRuntimeData& d, ErrorReason reason);
    float m_destroyIn = -1;
};

const char* ErrorReasonName(ErrorReason reason);
