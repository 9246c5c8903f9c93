#pragma once
// HTTP client of the server-list service: form posts repeated until one
// succeeds or IsRequesting is set false; each failure is reported, and the
// next post waits s_retryDelay. A routine on the shared runtime behaviour.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/Application.h"

class SelectNetworkController {
public:
    // The answer's "SelectNetworkData" text, or none after a failed post.
    using Answer = std::function<void(const std::optional<std::string>& text)>;

    static inline std::string url;
    static inline bool isRequesting = false;
    // Wait between a failed post and the next one (real seconds).
    static inline float s_retryDelay = 1.0f;

    // The stored address; when empty, first the configured one (URLConfig
    // "SelectServerURL", replaced by the channel property of that name).
    static std::string URL();
    static void SetURL(const std::string& value);
    static std::string GetURI();

    static void GetAllSupportServers(Answer callBack);
    static void GetSupportServer(engine::RuntimePlatform platform, const std::string& group, Answer callBack);

    static bool IsRequesting() { return isRequesting; }
    // False stops a running request loop; true does nothing.
    static void SetIsRequesting(bool value) {
        if (!value) isRequesting = false;
    }
    static void ResetForTests();
};
