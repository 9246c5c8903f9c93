#pragma once
// The SDK scheme read from the configuration "SDKConfig_Android", entry
// "SDKInfo": one JSON object of six service lists. A list missing from the
// text is empty.

#include <string>
#include <vector>

// One configured service: its class name and the JSON object of its public
// fields, held as a text.
struct SDKConfigData {
    std::string SDKName;
    std::string SDKContent;
};

struct SchemeData {
    std::string SchemeName;
    bool UseNewSDKManager = false;
    std::vector<SDKConfigData> LogScheme;
    std::vector<SDKConfigData> LoginScheme;
    std::vector<SDKConfigData> ADScheme;
    std::vector<SDKConfigData> PayScheme;
    std::vector<SDKConfigData> RealNameScheme;
    std::vector<SDKConfigData> OtherScheme;
};
