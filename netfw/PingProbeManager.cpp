/*
 * Turns the single results of ping probes into per-host statistics, report texts and a choice
 * among hosts. Ping starts one probe and gathers its lines in a shared text that is delivered when
 * the probe completes. PingGetOptimalItem calls Ping for each host, collects the statistics in the
 * static pingStatistics list, and passes them to SelectPingResult when the last host is in.
 */
#include "netfw/PingProbeManager.h"

#include <memory>

#include "engine/Log.h"

std::string PingStatistics::ToString() const {
    std::string s = "Ping:" + host + "\n" + "Ping Times:" + std::to_string(pingTimes) +
                    " Pass Times:" + std::to_string(pingPass) + "\n";
    if (pingPass > 0)
        s += "Min Ping:" + std::to_string(minPingTime) + "ms Max Ping:" + std::to_string(maxPingTime) +
             "ms AVG:" + std::to_string(averagePingTime) + "\n";
    return s;
}

PingStatistics PingProbeManager::Summarise(const std::string& host, const std::vector<PingResult>& results) {
    PingStatistics st;
    st.host = host;
    st.pingTimes = static_cast<int>(results.size());
    // -1 stands for no minimum yet; otherwise the first success could not replace a starting 0.
    st.minPingTime = -1;
    long long sum = 0;
    for (const auto& r : results) {
        if (!r.isSuccess) continue;
        ++st.pingPass;
        sum += r.pingTime;
        if (r.pingTime > st.maxPingTime) st.maxPingTime = r.pingTime;
        if (st.minPingTime < 0 || r.pingTime < st.minPingTime) st.minPingTime = r.pingTime;
    }
    // Failed requests count in pingTimes but not in the average. Successes of 10, 25 and 12 ms
    // give 47 / 3 = 15 in whole numbers, with minimum 10 and maximum 25.
    if (st.pingPass > 0) st.averagePingTime = static_cast<int>(sum / st.pingPass);
    else st.maxPingTime = 0;
    // The requests of one probe share the address resolved at its start, so any result could
    // supply it.
    st.ip = results.empty() ? std::string() : results.back().ip;
    return st;
}

bool PingProbeManager::Ping(const std::string& host, float timeOut, int pingTimes, ReportCallback resultCallBack) {
    if (host.empty() || pingTimes < 1) {
        if (pingTimes < 1) engine::Debug::LogError("Ping runTimes cant < 1, now:" + std::to_string(pingTimes));
        return false;
    }
    // Both callbacks run after Ping has returned, so they share ownership of the text: onResult
    // adds a line per request and onComplete adds the totals.
    auto report = std::make_shared<std::string>("Start Ping " + host + "\n");
    auto onResult = [report](const PingResult& r) {
        *report += "return:" + std::string(r.isSuccess ? "Success" : ErrorReasonName(r.errorReason)) +
                   " time:" + std::to_string(r.pingTime) + "\n";
    };
    auto onComplete = [report, host, resultCallBack](const std::vector<PingResult>& results) {
        PingStatistics st = Summarise(host, results);
        *report += "Ping Times:" + std::to_string(st.pingTimes) + " Pass Times:" + std::to_string(st.pingPass) + "\n";
        if (st.pingPass > 0)
            *report += "Min Ping:" + std::to_string(st.minPingTime) + "ms Max Ping:" + std::to_string(st.maxPingTime) +
                       "ms AVG:" + std::to_string(st.averagePingTime) + "\n";
        if (resultCallBack) resultCallBack(*report, st);
        else engine::Debug::Log(*report);
    };
    return PingProbe::CreatePing(host, onResult, onComplete, timeOut, pingTimes) != nullptr;
}

void PingProbeManager::PingGetOptimalItem(const std::vector<std::string>& hostList, OptimalCallback resultCallBack,
                                          float timeOut, int pingTimes) {
    // While a search runs, another call is dropped and its callback is not called.
    if (isRunPingGetOptimalItem) return;
    isRunPingGetOptimalItem = true;
    pingStatistics.clear();
    if (hostList.empty()) {
        engine::Debug::LogError("hostList is Empty!");
        isRunPingGetOptimalItem = false;
        SelectPingResult({}, resultCallBack);
        return;
    }
    const size_t total = hostList.size();
    // Captures by value, because it is called from probes that finish after this function has
    // returned. Records arrive in the order of completion, not in list order.
    auto add = [total, resultCallBack](const PingStatistics& st) {
        if (!isRunPingGetOptimalItem) return;
        pingStatistics.push_back(st);
        // Counts records, not distinct names, so a host listed twice is probed twice and adds two
        // records.
        if (pingStatistics.size() == total) {
            isRunPingGetOptimalItem = false;
            SelectPingResult(pingStatistics, resultCallBack);
        }
    };
    for (const auto& host : hostList) {
        bool started = Ping(host, timeOut, pingTimes, [add](const std::string&, const PingStatistics& st) { add(st); });
        if (!started) {
            PingStatistics none;
            none.host = host;
            add(none);
        }
    }
}

void PingProbeManager::SelectPingResult(const std::vector<PingStatistics>& list, const OptimalCallback& resultCallBack) {
    if (!resultCallBack) return;
    if (list.empty()) {
        resultCallBack(PingStatistics{});
        return;
    }
    if (list.size() == 1) {
        resultCallBack(list.front());
        return;
    }
    // Hosts that answered at least half of their requests come first: 2 of 4 qualifies, 1 of 4
    // does not. When none qualifies, the whole list competes.
    std::vector<const PingStatistics*> candidates;
    for (const auto& s : list)
        if (s.pingTimes > 0 && static_cast<double>(s.pingPass) / s.pingTimes >= 0.5) candidates.push_back(&s);
    if (candidates.empty())
        for (const auto& s : list) candidates.push_back(&s);
    // The comparison is strict, so on a tie the earlier record stays: among qualifying averages of
    // 40, 25 and 25 ms the second is chosen.
    const PingStatistics* best = candidates.front();
    for (size_t i = 1; i < candidates.size(); ++i)
        if (candidates[i]->pingPass > 0 && candidates[i]->averagePingTime < best->averagePingTime) best = candidates[i];
    resultCallBack(*best);
}
