#pragma once
// Runs ping probes, sums each host's results into a PingStatistics with a
// readable report, and picks the best host of a list. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "netfw/PingProbe.h"

struct PingStatistics {
    std::string host;
    std::string ip;
    int pingTimes = 0;
    int pingPass = 0;
    int maxPingTime = 0;
    int minPingTime = 0;
    int averagePingTime = 0;

    std::string ToString() const;
};

class PingProbeManager {
public:
    using ReportCallback = std::function<void(const std::string& report, const PingStatistics& statistics)>;
    using OptimalCallback = std::function<void(const PingStatistics& best)>;

    static inline bool isRunPingGetOptimalItem = false;
    static inline std::vector<PingStatistics> pingStatistics;

    // Probes one host; without a callback the report goes to the log. False
    // when no probe could start (empty host, fewer than one request).
    static bool Ping(const std::string& host, float timeOut, int pingTimes, ReportCallback resultCallBack);
    // One search at a time; a host that cannot be probed counts at once as
    // a record without results, so the search still ends.
    static void PingGetOptimalItem(const std::vector<std::string>& hostList, OptimalCallback resultCallBack,
                                   float timeOut, int pingTimes);
    static void SelectPingResult(const std::vector<PingStatistics>& list, const OptimalCallback& resultCallBack);

    // The statistics of one host's results.
    static PingStatistics Summarise(const std::string& host, const std::vector<PingResult>& results);
};
