#include "engine/TypeRegistry.h"

#include <charconv>
#include <deque>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::deque<TypeInfo> types;  // stable addresses
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::type_index, const TypeInfo*> byType;
    std::deque<EnumInfo> enums;
    std::map<std::type_index, const EnumInfo*> enumByType;
    std::map<std::string, const EnumInfo*, std::less<>> enumByName;
};

Registry& reg() {
    static Registry r;
    return r;
}

}  // namespace

const TypeInfo* TypeInfo::Base() const { return baseType ? TypeRegistry::Find(*baseType) : nullptr; }

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(info.type);
    if (it != r.byType.end()) return *it->second;
    r.types.push_back(std::move(info));
    const TypeInfo* p = &r.types.back();
    r.byType[p->type] = p;
    r.byName.emplace(p->name, p);
    if (p->fullName != p->name) r.byName.emplace(p->fullName, p);
    return *p;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

bool TypeRegistry::IsDerived(const TypeInfo* type, const TypeInfo* base) {
    for (const TypeInfo* t = type; t; t = t->Base())
        if (t == base) return true;
    return false;
}

void* TypeRegistry::Upcast(void* p, const TypeInfo* from, const TypeInfo* to) {
    for (const TypeInfo* t = from; t && t != to; t = t->Base()) {
        if (!t->toBase) return nullptr;
        p = t->toBase(p);
    }
    return p;
}

const EnumInfo& TypeRegistry::AddEnum(EnumInfo info) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.enumByType.find(info.type);
    if (it != r.enumByType.end()) return *it->second;
    r.enums.push_back(std::move(info));
    const EnumInfo* p = &r.enums.back();
    r.enumByType[p->type] = p;
    r.enumByName.emplace(p->name, p);
    return *p;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.enumByType.find(type);
    return it == r.enumByType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.enumByName.find(name);
    return it == r.enumByName.end() ? nullptr : it->second;
}

std::string TypeRegistry::EnumName(std::type_index type, int64_t value) {
    if (const EnumInfo* e = FindEnum(type))
        for (const auto& [n, v] : e->values)
            if (v == value) return n;
    return std::to_string(value);
}

std::optional<int64_t> TypeRegistry::EnumParse(std::type_index type, std::string_view text) {
    const EnumInfo* e = FindEnum(type);
    if (!e) return std::nullopt;
    for (const auto& [n, v] : e->values)
        if (n == text) return v;
    int64_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size() && !text.empty()) return v;
    return std::nullopt;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<const TypeInfo*> out;
    for (const auto& t : r.types) out.push_back(&t);
    return out;
}

}  // namespace engine

