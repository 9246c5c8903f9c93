#pragma once
// Flow step: downloads the region table from the first of its addresses
// that serves a usable one and chooses a region by country code (the
// preference "country_Code", else geolocation), else by the country's
// continent, else by the best ping to the regions' probe hosts. Writes the
// flow variables "IPGeolocationDetail", "GameServerAreaData" and
// "GameServerAreaDataConfigURL". Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netfw/IPGeolocationManager.h"
#include "netfw/flow/FlowItemBase.h"
#include "netfw/flow/GameServerAreaData.h"

// One entry of the built-in resource "ContinentCountryTable".
struct ContinentCountryTableData {
    std::string continent_cname;
    std::string continent_name;
    std::string country_cname;
    std::string country_code;
    std::string country_name;
};

class DownloadRegionServerListFlowItem : public FlowItemBase {
public:
    static constexpr const char* P_IPGeolocationDetail = "IPGeolocationDetail";
    static constexpr const char* P_GameServerAreaData = "GameServerAreaData";
    static constexpr const char* P_GameServerAreaDataConfigURL = "GameServerAreaDataConfigURL";
    static constexpr const char* P_Country_Code = "country_Code";

    using RegionCallBack =
        std::function<void(const std::optional<std::string>& error, const std::shared_ptr<GameServerAreaData>& region)>;

    std::optional<std::vector<std::string>> regionServerURLs;
    int32_t index = 0;
    std::optional<IPGeolocationDetail> iPGeolocationDetail;
    bool IsChinaIP = false;

    static inline int32_t retryTimes = 0;
    static inline std::map<std::string, ContinentCountryTableData> continentCountryTableDic;

    void SetURLs(const std::optional<std::vector<std::string>>& urls);
    void ReciveIPDetail(const std::optional<IPGeolocationDetail>& detail);
    void RunDownloadRegionServer();
    void DownloadRegionServerList(const std::string& url, const std::optional<std::string>& countryCode,
                                  RegionCallBack completed);
    static std::optional<std::string> GetContinentByCountryCode(const std::string& countryCode);
    static bool ArrayContains(const std::vector<std::string>& list, const std::string& item);

protected:
    void OnFlowStart(const ObjectArray& paras) override;

private:
    void ChooseRegion(const std::vector<std::shared_ptr<GameServerAreaData>>& rows,
                      const std::optional<std::string>& countryCode, const RegionCallBack& completed);
};
