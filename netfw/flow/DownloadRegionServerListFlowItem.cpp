/*
 * Picks the game region in a chain of callbacks: geolocation, then the table download, then the
 * choice of a row. OnFlowStart begins the chain, ReciveIPDetail repeats or passes it on, and
 * RunDownloadRegionServer walks the addresses, using index as its cursor, until one yields a
 * region or the list runs out. The asynchronous callbacks of the step hold weak handles, so an
 * answer that arrives after the step is gone is dropped. The result is left in flow variables,
 * which must be written before Finish because finish handlers may start the next step.
 */
#include "netfw/flow/DownloadRegionServerListFlowItem.h"

#include <nlohmann/json.hpp>

#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "netfw/PingProbeManager.h"
#include "netfw/flow/DataTableExtend.h"
#include "netfw/flow/SimpleFlowManager.h"

MUSEUM_REGISTER_TYPE(DownloadRegionServerListFlowItem, void);

// Must run before the step starts. A missing list is stored as it is and only logged here; the
// step fails later, when RunDownloadRegionServer finds no addresses.
void DownloadRegionServerListFlowItem::SetURLs(const std::optional<std::vector<std::string>>& urls) {
    regionServerURLs = urls;
    if (!urls) engine::Debug::LogError("DownloadRegionServerListFlowItem.regionServerURLs is null!");
}

void DownloadRegionServerListFlowItem::OnFlowStart(const ObjectArray&) {
    // Starting again, also through the retry in ReciveIPDetail, goes back to the first address.
    index = 0;
    std::weak_ptr<DownloadRegionServerListFlowItem> self = WeakSelf<DownloadRegionServerListFlowItem>();
    IPGeolocationManager::GetIPGeolocation([self](const std::optional<IPGeolocationDetail>& detail) {
        if (auto step = self.lock()) step->ReciveIPDetail(detail);
    });
}

void DownloadRegionServerListFlowItem::ReciveIPDetail(const std::optional<IPGeolocationDetail>& detail) {
    if (detail) {
        iPGeolocationDetail = detail;
        // Comparing with an optional lets a missing country_code count as unequal instead of
        // needing its own check.
        if (detail->country_code == std::optional<std::string>("CN")) IsChinaIP = true;
        engine::Debug::Log("IP地区：" + detail->ipv4.value_or("") + " 国家:" + detail->country.value_or(""));
        if (flowManager) flowManager->SetVariable(P_IPGeolocationDetail, *detail);
    } else {
        // Counting from 0, the first failure gives 1 and asks again; the second gives 2, sets the
        // counter back to 0 and goes on without a geolocation. The counter is static, so it is
        // shared by all instances of the step.
        ++retryTimes;
        if (retryTimes < 2) {
            OnFlowStart({});
            return;
        }
        retryTimes = 0;
    }
    RunDownloadRegionServer();
}

void DownloadRegionServerListFlowItem::RunDownloadRegionServer() {
    // Also ends the chain of retries: with two addresses, index 0 and 1 are tried, and the call
    // that finds index 2 finishes the step with an error.
    if (!regionServerURLs || index >= static_cast<int32_t>(regionServerURLs->size())) {
        Finish("DownloadRegionServerList fail!");
        return;
    }
    std::optional<std::string> code;
    // A stored country code wins over the geolocated one. With neither, code stays empty and
    // ChooseRegion has to get by without a country.
    const std::string preferred = engine::PlayerPrefs::GetString(P_Country_Code, "");
    if (!preferred.empty())
        code = preferred;
    else if (iPGeolocationDetail)
        code = iPGeolocationDetail->country_code;
    engine::Debug::Log("使用Country code:" + code.value_or(""));
    const std::string url = (*regionServerURLs)[static_cast<size_t>(index)];
    // Advanced before the request starts, so that the failure path below can simply call this
    // method again and get the next address.
    ++index;
    std::weak_ptr<DownloadRegionServerListFlowItem> self = WeakSelf<DownloadRegionServerListFlowItem>();
    // url is captured by value because index has already moved on; the flow variable must hold the
    // address that really served the region, since HotupdateFlowItem derives its own address from
    // it.
    DownloadRegionServerList(url, code, [self, url](const std::optional<std::string>& error,
                                                    const std::shared_ptr<GameServerAreaData>& region) {
        auto step = self.lock();
        if (!step) return;
        if (!error && region) {
            if (step->flowManager) {
                step->flowManager->SetVariable(P_GameServerAreaData, region);
                step->flowManager->SetVariable(P_GameServerAreaDataConfigURL, url);
            }
            step->Finish(std::nullopt);
            return;
        }
        engine::Debug::LogError("RunDownloadRegionServer url:" + url + "\n error:" + error.value_or(""));
        // A failed download, an empty table and a failed region choice all come here, so each of
        // them moves on to the next address.
        step->RunDownloadRegionServer();
    });
}

// Joins download and choice into one result: completed gets either an error and a null region, or
// no error and a region. If the step has gone by the time the table arrives, completed is not
// called.
void DownloadRegionServerListFlowItem::DownloadRegionServerList(const std::string& url,
                                                                const std::optional<std::string>& countryCode,
                                                                RegionCallBack completed) {
    std::weak_ptr<DownloadRegionServerListFlowItem> self = WeakSelf<DownloadRegionServerListFlowItem>();
    DataTableExtend::DownLoadTableConfig<GameServerAreaData>(
        url, [self, countryCode, completed](const std::vector<std::shared_ptr<GameServerAreaData>>& rows,
                                            const std::optional<std::string>& error) {
            auto step = self.lock();
            if (!step) return;
            if (error) {
                engine::Debug::LogError("DownloadRegionServerList download fail!");
                completed("download fail! " + *error, nullptr);
                return;
            }
            step->ChooseRegion(rows, countryCode, completed);
        });
}

// Tries country, continent and ping in that order and stops at the first that gives a row. Within
// the first two, the earliest matching row of the table wins, so row order matters when regions
// overlap. For a country listed by no row but lying on a continent that two rows name, the upper
// row is taken.
void DownloadRegionServerListFlowItem::ChooseRegion(const std::vector<std::shared_ptr<GameServerAreaData>>& rows,
                                                    const std::optional<std::string>& countryCode,
                                                    const RegionCallBack& completed) {
    if (rows.empty()) {
        engine::Debug::LogError("DownloadRegionServerList GameServerAreaData is Empty!");
        completed(std::string("GameServerAreaData is Empty!"), nullptr);
        return;
    }
    if (countryCode && !countryCode->empty()) {
        for (const auto& row : rows)
            if (ArrayContains(row->m_CountryCode, *countryCode)) {
                engine::Debug::Log("国家选定大区key：" + row->m_key);
                completed(std::nullopt, row);
                return;
            }
    }
    // A missing country code is looked up as empty text. When no continent is found, or no row
    // serves it, the choice falls through to the ping.
    if (std::optional<std::string> continent = GetContinentByCountryCode(countryCode.value_or(""))) {
        for (const auto& row : rows)
            if (ArrayContains(row->m_ContinentName, *continent)) {
                engine::Debug::Log("根据大洲选定大区key：" + row->m_key);
                completed(std::nullopt, row);
                return;
            }
    }
    engine::Debug::Log("使用ping选择大区：" + std::to_string(rows.size()));
    std::vector<std::string> hosts;
    for (const auto& row : rows) hosts.push_back(row->m_SpecialServerHost);
    // The answer comes through a callback, so rows and completed are captured by value to keep the
    // rows alive until then. The step itself needs no handle here, as completed carries the weak
    // one from RunDownloadRegionServer.
    PingProbeManager::PingGetOptimalItem(
        hosts,
        [rows, completed](const PingStatistics& best) {
            engine::Debug::Log("选出最优Ping:" + best.ToString());
            // The probe reports a host, not a row, so the row is found again by its host. If two
            // rows share a host, the first is used.
            for (const auto& row : rows)
                if (row->m_SpecialServerHost == best.host) {
                    completed(std::nullopt, row);
                    return;
                }
            completed(std::string("Select Ping Result Error!"), nullptr);
        },
        4, 4);
}

// Maps a country code to the continent_name that ChooseRegion compares with the rows. The table is
// read from the built-in resource into a static map on first use and then reused; while the map is
// still empty, as after a missing resource, the next call tries to load again.
std::optional<std::string> DownloadRegionServerListFlowItem::GetContinentByCountryCode(const std::string& countryCode) {
    if (continentCountryTableDic.empty()) {
        try {
            std::optional<std::string> text = ResourceManager::LoadText("ContinentCountryTable");
            if (!text) throw std::runtime_error("the resource ContinentCountryTable is missing");
            nlohmann::json array = nlohmann::json::parse(*text);
            if (!array.is_array()) throw std::runtime_error("ContinentCountryTable is not an array");
            for (const nlohmann::json& item : array) {
                ContinentCountryTableData data;
                data.continent_cname = item.at("continent_cname").get<std::string>();
                data.continent_name = item.at("continent_name").get<std::string>();
                data.country_cname = item.at("country_cname").get<std::string>();
                data.country_code = item.at("country_code").get<std::string>();
                data.country_name = item.at("country_name").get<std::string>();
                // emplace does not overwrite, so a repeated code is noticed here and ends the
                // loading with a logged error.
                if (!continentCountryTableDic.emplace(data.country_code, data).second)
                    throw std::runtime_error("country_code given twice: " + data.country_code);
            }
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("ContinentCountryTable: ") + e.what());
        }
    }
    auto it = continentCountryTableDic.find(countryCode);
    if (it != continentCountryTableDic.end()) return it->second.continent_name;
    engine::Debug::LogError("数据缺失，没有找到对应的大洲 countryCode：" + countryCode);
    return std::nullopt;
}

// The comparison is exact, including case and spaces: "cn" does not match an entry "CN".
bool DownloadRegionServerListFlowItem::ArrayContains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& entry : list)
        if (entry == item) return true;
    return false;
}
