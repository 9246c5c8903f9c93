#pragma once
// Records shared by the framework controllers and the SDK layer; their JSON
// keys are the field names.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct GameRewardData {
    std::string rewardType;
    std::string key;  // the item key
    int32_t number = 0;
    std::string reason;
};

struct KeyValueData {
    std::string key;
    std::string value;

    KeyValueData() = default;
    KeyValueData(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}

    using Map = nlohmann::ordered_map<std::string, std::string>;
    // Throws std::invalid_argument when a key occurs twice.
    static Map KeyValueDataList2Dictionary(const std::vector<KeyValueData>& list);
    // One pair per entry, in the map's order.
    static std::vector<KeyValueData> Dictionary2KeyValueDataList(const Map& map);
};

// The analytics report request.
struct ClientReport2Server {
    std::string eventName;
    std::vector<KeyValueData> datas;
};
