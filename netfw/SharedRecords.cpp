/*
 * Registers the shared records for JSON and converts key/value pairs between list and map form,
 * keeping their order both ways.
 */
#include "netfw/SharedRecords.h"

#include <stdexcept>

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(GameRewardData, void);
MUSEUM_REGISTER_FIELDS(GameRewardData, rewardType, key, number, reason);
MUSEUM_REGISTER_TYPE(KeyValueData, void);
MUSEUM_REGISTER_FIELDS(KeyValueData, key, value);
MUSEUM_REGISTER_TYPE(ClientReport2Server, void);
MUSEUM_REGISTER_FIELDS(ClientReport2Server, eventName, datas);

KeyValueData::Map KeyValueData::KeyValueDataList2Dictionary(const std::vector<KeyValueData>& list) {
    Map out;
    for (const auto& kv : list) {
        // The check comes before the write because operator[] would silently replace the earlier
        // value. The list a=1, a=2 throws at its second entry and returns no partial map.
        if (out.find(kv.key) != out.end())
            throw std::invalid_argument("An item with the same key has already been added. Key: " + kv.key);
        out[kv.key] = kv.value;
    }
    return out;
}

std::vector<KeyValueData> KeyValueData::Dictionary2KeyValueDataList(const Map& map) {
    std::vector<KeyValueData> out;
    // ordered_map iterates in insertion order, so a list turned into a map and back comes out
    // unchanged.
    for (const auto& [k, v] : map) out.emplace_back(k, v);
    return out;
}
