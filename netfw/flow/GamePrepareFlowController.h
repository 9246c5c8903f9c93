#pragma once
// Builds the pre-game flow (region, hot update, preload, server) on one
// manager that lives for the process, and holds the region test switch
// (preferences "GamePrepareFlow_UseTestMode" and
// "GamePrepareFlow_TestDownloadRegionURL", read at the next Init). The host
// starts each step and decides what runs next. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "netfw/IPGeolocationManager.h"
#include "netfw/flow/SimpleFlowManager.h"

class GamePrepareFlowController {
public:
    static constexpr const char* UseTestMode = "GamePrepareFlow_UseTestMode";
    static constexpr const char* TestDownloadRegionURL = "GamePrepareFlow_TestDownloadRegionURL";

    static inline std::unique_ptr<SimpleFlowManager> m_FlowManager;
    static inline bool IsChinaIP = false;
    static inline std::optional<IPGeolocationDetail> iPGeolocationDetail;

    // The manager, created on first use.
    static SimpleFlowManager& FlowManager();

    static void Init(const std::optional<std::vector<std::string>>& urls);
    static void Start(const std::type_info& stepType);
    template <class T>
    static void Start() {
        Start(typeid(T));
    }
    static void RetryCurrenStatus();
    static void SetServerTestMode(bool isTestMode, const std::string& testURL);

    static void ResetForTests();
};
