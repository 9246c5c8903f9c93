#include "netfw/NetWorkMessage.h"

namespace {

void Release(NetMessageData& data, int depth) {
    if (depth >= 64) return;
    if (auto* items = data.get_ptr<NetMessageData::array_t*>()) {
        for (auto& item : *items)
            if (item.is_structured()) Release(item, depth + 1);
        // Each value left is a scalar or an emptied container: one call each.
        NetMessageData::array_t().swap(*items);
    } else if (auto* members = data.get_ptr<NetMessageData::object_t*>()) {
        for (auto& member : *members)
            if (member.second.is_structured()) Release(member.second, depth + 1);
        NetMessageData::object_t().swap(*members);
    }
}

}  // namespace

void ReleaseMessageData(NetMessageData& data) { Release(data, 0); }
