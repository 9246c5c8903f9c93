// Weak stand-ins for the event bus's enumeration-key operations, so that the
// table tests link before the bus itself is in the library. The library's own
// definitions replace them at link time; delete this file once they exist.
#include <map>

#include "app/GlobalEvent.h"

namespace {

struct Handlers {
    EventHandle persistent;
    EventHandle once;
};

std::map<GlobalEvent::EnumKey, Handlers>& Bus() {
    static std::map<GlobalEvent::EnumKey, Handlers> bus;
    return bus;
}

}  // namespace

__attribute__((weak)) void GlobalEvent::AddEnumEvent(const EnumKey& key, const EventHandle& handle, bool isUseOnce) {
    (isUseOnce ? Bus()[key].once : Bus()[key].persistent).Add(handle);
}

__attribute__((weak)) void GlobalEvent::RemoveEnumEvent(const EnumKey& key, const EventHandle& handle) {
    auto it = Bus().find(key);
    if (it == Bus().end()) return;
    it->second.persistent.Remove(handle);
    it->second.once.Remove(handle);
}

__attribute__((weak)) void GlobalEvent::DispatchEnumEvent(const EnumKey& key, const ObjectArray& args) {
    auto it = Bus().find(key);
    if (it == Bus().end()) return;
    Handlers h = it->second;
    it->second.once.Clear();
    h.persistent.Invoke(args);
    h.once.Invoke(args);
}
