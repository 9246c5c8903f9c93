#include "app/GlobalEvent.h"

#include <unordered_map>

#include "app/WalkList.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace {

// Lists are shared so that a walk keeps its list alive when a handler drops
// the key; dropping a list clears it, which ends the walks over it.
using HandleList = WalkList<EventHandle>;
using HandleListPtr = std::shared_ptr<HandleList>;

struct Maps {
    std::map<GlobalEvent::EnumKey, EventHandle> mEventDic;
    std::map<GlobalEvent::EnumKey, HandleListPtr> mUseOnceEventDic;
    std::unordered_map<std::string, HandleListPtr> m_stringEventDic;
    std::unordered_map<std::string, HandleListPtr> m_stringOnceEventDic;
    std::map<std::type_index, std::unique_ptr<GlobalEvent::EventDispatcher>> mTypeEventDic;
    std::map<std::type_index, std::unique_ptr<GlobalEvent::EventDispatcher>> mTypeUseOnceEventDic;
};

Maps& maps() {
    static Maps m;
    return m;
}

template <class Map, class Key>
HandleListPtr find(Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

template <class Map, class Key>
HandleList& getOrCreate(Map& map, const Key& key) {
    auto& slot = map[key];
    if (!slot) slot = std::make_shared<HandleList>();
    return *slot;
}

// Drops the key's list; with `only`, only when the key still holds that list.
template <class Map, class Key>
void drop(Map& map, const Key& key, const HandleList* only = nullptr) {
    auto it = map.find(key);
    if (it == map.end() || (only && it->second.get() != only)) return;
    HandleListPtr list = std::move(it->second);
    map.erase(it);
    list->Clear();
}

template <class Map>
void dropAll(Map& map) {
    Map old;
    old.swap(map);
    for (auto& [key, list] : old) list->Clear();
}

// Appends unless an equal handler is already there (then warns).
void addUnique(HandleList& list, const std::string& keyName, const EventHandle& handle) {
    if (list.Contains(handle)) {
        engine::Debug::LogWarning("already existing EventType: " + keyName + " handle: " + handle.ToString());
        return;
    }
    list.Append(handle);
}

// Each single callback of the handler is guarded by itself. `handle` is an
// item of a HandleList visit: the list parks it rather than change it.
void invokeEach(const EventHandle& handle, const ObjectArray& args) {
    handle.InvokeEach<true>([](const auto& call) { engine::GuardedCall(call); }, args);
}

void walkEach(HandleList& list, const ObjectArray& args) {
    list.Walk([&](const EventHandle& h) { invokeEach(h, args); });
}

// Runs a one-shot list once, then drops it from its key.
template <class Map, class Key>
void drainOnce(Map& map, const Key& key, const ObjectArray& args) {
    HandleListPtr list = find(map, key);
    if (!list) return;
    list->Drain([&](const EventHandle& h) { invokeEach(h, args); });
    drop(map, key, list.get());
}

}  // namespace

// ---- enumeration keys

void GlobalEvent::AddEnumEvent(const EnumKey& key, const EventHandle& handle, bool isUseOnce) {
    if (isUseOnce) {
        addUnique(getOrCreate(maps().mUseOnceEventDic, key), engine::TypeRegistry::EnumName(key.type, key.value),
                  handle);
        return;
    }
    maps().mEventDic[key].Add(handle);
}

void GlobalEvent::RemoveEnumEvent(const EnumKey& key, const EventHandle& handle) {
    auto& m = maps();
    if (HandleListPtr once = find(m.mUseOnceEventDic, key)) {
        once->Remove(handle);
        if (once->empty()) drop(m.mUseOnceEventDic, key);
    }
    auto it = m.mEventDic.find(key);
    if (it != m.mEventDic.end()) it->second.Remove(handle);
}

void GlobalEvent::RemoveEnumKey(const EnumKey& key) {
    maps().mEventDic.erase(key);
    drop(maps().mUseOnceEventDic, key);
}

void GlobalEvent::DispatchEnumEvent(const EnumKey& key, const ObjectArray& args) {
    auto& m = maps();
    auto it = m.mEventDic.find(key);
    if (it != m.mEventDic.end() && !it->second.IsEmpty()) {
        // One guarded multicast call: a failing handler ends it. Invoke
        // walks its own snapshot, so a handler may drop this key.
        const EventHandle& persistent = it->second;
        engine::GuardedCall([&] { persistent.Invoke(args); });
    }
    drainOnce(m.mUseOnceEventDic, key, args);
}

// ---- text keys

void GlobalEvent::AddEvent(const std::string& eventKey, const EventHandle& handle, bool isUseOnce) {
    auto& map = isUseOnce ? maps().m_stringOnceEventDic : maps().m_stringEventDic;
    addUnique(getOrCreate(map, eventKey), eventKey, handle);
}

void GlobalEvent::RemoveEvent(const std::string& eventKey, const EventHandle& handle) {
    if (HandleListPtr list = find(maps().m_stringEventDic, eventKey)) list->Remove(handle);
    if (HandleListPtr list = find(maps().m_stringOnceEventDic, eventKey)) list->Remove(handle);
}

void GlobalEvent::RemoveEvent(const std::string& eventKey) {
    drop(maps().m_stringEventDic, eventKey);
    drop(maps().m_stringOnceEventDic, eventKey);
}

void GlobalEvent::DispatchEvent(const std::string& eventKey, const ObjectArray& args) {
    auto& m = maps();
    if (HandleListPtr list = find(m.m_stringEventDic, eventKey)) walkEach(*list, args);
    drainOnce(m.m_stringOnceEventDic, eventKey, args);
}

// ---- whole maps

void GlobalEvent::RemoveAllEvent() {
    auto& m = maps();
    m.mEventDic.clear();
    dropAll(m.mUseOnceEventDic);
    dropAll(m.m_stringEventDic);
}

void GlobalEvent::ResetForTests() {
    RemoveAllEvent();
    auto& m = maps();
    dropAll(m.m_stringOnceEventDic);
    m.mTypeEventDic.clear();
    m.mTypeUseOnceEventDic.clear();
}

std::map<std::type_index, std::unique_ptr<GlobalEvent::EventDispatcher>>& GlobalEvent::TypeMap(bool isOnce) {
    return isOnce ? maps().mTypeUseOnceEventDic : maps().mTypeEventDic;
}
