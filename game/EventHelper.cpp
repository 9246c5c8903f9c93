/*
 * Holds the event map shared by all users of the bus and its helpers that need no argument types.
 * Entries are keyed by event name; ClearEventByType drops one without listeners, and
 * HasEventListener only tests that an entry exists. The two Throw functions build the
 * type-mismatch errors.
 */
#include "game/EventHelper.h"

#include <cstdint>
#include <typeindex>
#include <unordered_map>

#include "app/ClassName.h"

std::map<std::string, std::shared_ptr<const EventHelper::ListenerList>> EventHelper::m_EventMap;

namespace eventhelper_detail {
std::string TypeName(const std::type_info& type) {
    // int64_t is long or long long depending on the platform, so both are listed; where they are
    // one type the second entry is ignored.
    static const std::unordered_map<std::type_index, std::string> names{
        {typeid(bool), "bool"},         {typeid(int8_t), "int8"},     {typeid(uint8_t), "byte"},
        {typeid(int16_t), "int16"},     {typeid(uint16_t), "uint16"}, {typeid(int32_t), "int"},
        {typeid(uint32_t), "uint32"},   {typeid(int64_t), "int64"},   {typeid(uint64_t), "uint64"},
        {typeid(long long), "int64"},   {typeid(float), "float"},     {typeid(double), "double"},
        {typeid(std::string), "string"}};
    if (auto it = names.find(type); it != names.end()) return it->second;
    return ClassNameOf(type);
}
}  // namespace eventhelper_detail

bool EventHelper::HasEventListener(const std::string& type) { return m_EventMap.count(type) > 0; }

void EventHelper::ClearEventByType(const std::string& type) {
    auto it = m_EventMap.find(type);
    // A null list counts as empty; one with listeners stays.
    if (it != m_EventMap.end() && (!it->second || it->second->IsEmpty())) m_EventMap.erase(it);
}

void EventHelper::ThrowWrongAdd(const std::string& type, const std::string& stored, const std::string& added) {
    throw std::runtime_error("try to add a wrong type for delegate " + type + "\xEF\xBC\x8C" "the event delegate is " +
                             stored + "\xEF\xBC\x8C" "the new one is " + added);
}

void EventHelper::ThrowWrongEmit(const std::string& type) {
    // The literal is split because the hex escape would otherwise swallow the first e of "event"
    // as another digit.
    throw std::runtime_error("event error\xEF\xBC\x9A" "event " + type + " has a deffrent type delegate");
}
