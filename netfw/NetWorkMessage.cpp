#include "netfw/NetWorkMessage.h"

namespace {

// Frees values whose own lists are emptied, each one's teardown inlined
// (values deeper than the release goes are freed by the library's teardown).
[[gnu::flatten]] void FreeFlat(NetMessageData::array_t& items) { NetMessageData::array_t().swap(items); }
[[gnu::flatten]] void FreeFlat(NetMessageData::object_t& members) { NetMessageData::object_t().swap(members); }

void Release(NetMessageData& data, int depth) {
    if (depth >= 64) return;
    if (auto* items = data.get_ptr<NetMessageData::array_t*>()) {
        for (auto& item : *items)
            if (item.is_structured()) Release(item, depth + 1);
        FreeFlat(*items);
    } else if (auto* members = data.get_ptr<NetMessageData::object_t*>()) {
        for (auto& member : *members)
            if (member.second.is_structured()) Release(member.second, depth + 1);
        FreeFlat(*members);
    }
}

}  // namespace

void ReleaseMessageData(NetMessageData& data) { Release(data, 0); }
