// The SDK scheme (the configuration entry "SDKInfo") and the values of the
// "Channel" properties file. Input starting with "{" is a scheme: it is read
// as LoadGameSchemeConfig reads it, must write and read back the same, and
// each configured service is made from its class name and content. Any
// other input is a property value: the pay platform list of "StoreName" and
// the "|" lists of "LoginPlatform".
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/JsonUtils.h"
#include "netfw/SDKRecords.h"
#include "sdk/SDKManager.h"
#include "sdk/SchemeData.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(FuzzText(data, size));
    if (text.empty() || text[0] != '{') {
        for (const auto& platform : PayPlatformInfo::GetAllPayPlatform(text))
            if (!platform) std::abort();
        return 0;
    }
    SchemeData scheme;
    if (!JsonUtils::TryFromJson(scheme, text)) return 0;
    const std::string json = JsonUtils::ToJson(scheme);
    SchemeData again;
    if (!JsonUtils::TryFromJson(again, json) || JsonUtils::ToJson(again) != json) {
        std::fprintf(stderr, "the scheme does not read back from %s\n", json.c_str());
        std::abort();
    }
    for (const auto* list : {&scheme.LogScheme, &scheme.LoginScheme, &scheme.ADScheme, &scheme.PayScheme,
                             &scheme.RealNameScheme, &scheme.OtherScheme})
        for (const SDKConfigData& config : *list) {
            try {
                (void)SDKManager::AnalysisConfig(&config);
            } catch (const std::invalid_argument&) {
            } catch (const std::runtime_error&) {
            }
        }
    return 0;
}
