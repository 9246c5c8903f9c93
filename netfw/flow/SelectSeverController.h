#pragma once
// Downloads a region's server table (up to 10 attempts, one download at a
// time) and keeps the rows of this client's channel and version for the
// platform. A routine on the shared runtime behaviour. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "netfw/flow/SelectNetworkData.h"

class SelectSeverController {
public:
    using Rows = std::vector<std::shared_ptr<SelectNetworkData>>;
    // The kept rows in table order, or none when every attempt failed.
    using Completed = std::function<void(const std::optional<Rows>& rows)>;

    static inline Completed OnSelectServerComplete;
    static inline std::string downLoadFilePath;
    static inline std::string version;
    static inline engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    static inline std::string channel;
    // Whether a download of the controller is running.
    static inline bool www = false;

    static constexpr int c_attempts = 10;

    static void Start(const std::string& url, const std::string& version, engine::RuntimePlatform platform,
                      const std::string& channel, Completed callBack);
    static bool StringArrayHaveItem(const std::optional<std::vector<std::string>>& list, const std::string& item);
    // The rows of `rows` served to that channel, version and platform.
    static Rows Filter(const Rows& rows, const std::string& channel, const std::string& version,
                       engine::RuntimePlatform platform);
    static void ResetForTests();
};
