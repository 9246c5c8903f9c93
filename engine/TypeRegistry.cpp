/*
 * Keeps the registered classes and enumerations in one process-wide set of tables behind a single
 * mutex, and answers lookups, field walks and creation from them. Lookups return plain pointers
 * into deques that only grow, so a result stays valid after the lock is released. Links to a base
 * or to a field's class are held as std::type_index and resolved on first use, which lets static
 * initialisers register in any order. Walks climb base links through Find, which takes the lock,
 * so they must start without it; they read field lists unlocked, so registration must be finished
 * by then.
 */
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
    // The transparent std::less<> lets Find look up a string_view without building a std::string.
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::type_index, const TypeInfo*> byType;
    std::deque<EnumInfo> enums;
    std::map<std::type_index, const EnumInfo*> enumByType;
    std::map<std::string, const EnumInfo*, std::less<>> enumByName;
    // Fields registered before their class.
    std::map<std::type_index, std::vector<FieldInfo>> pendingFields;
};

Registry& reg() {
    // Built on the first call, so a static initialiser in another source file can register
    // whatever the initialisation order is.
    static Registry r;
    return r;
}

}  // namespace

const TypeInfo* TypeInfo::Base() const {
    if (!baseType) return nullptr;
    if (const void* p = baseCache.p.load(std::memory_order_acquire)) return static_cast<const TypeInfo*>(p);
    const TypeInfo* b = TypeRegistry::Find(*baseType);
    // A miss is not cached, so a base registered later is still found. Threads racing here store
    // the same pointer; the release pairs with the acquire above.
    if (b) baseCache.p.store(b, std::memory_order_release);
    return b;
}

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(info.type);
    // The first registration of a type wins; a repeat gets the stored entry back and its own info
    // is dropped.
    if (it != r.byType.end()) return *it->second;
    // Fields that arrived before their class are merged before the entry is stored, so the two
    // registrations may run in either order.
    if (auto pending = r.pendingFields.find(info.type); pending != r.pendingFields.end()) {
        for (auto& f : pending->second) info.fields.push_back(std::move(f));
        r.pendingFields.erase(pending);
    }
    r.types.push_back(std::move(info));
    const TypeInfo* p = &r.types.back();
    // `info` has been moved from, so the keys are read from the stored entry.
    r.byType[p->type] = p;
    // emplace keeps the earlier owner of a name: after a::Item and then b::Item, "Item" finds
    // a::Item, while "b::Item" still finds the second.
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
    // Comparing addresses is enough because a type has a single stored TypeInfo. A type counts as
    // derived from itself, and a null type gives false.
    for (const TypeInfo* t = type; t; t = t->Base())
        if (t == base) return true;
    return false;
}

// Applies one toBase per level, since a base part may sit at another address than the whole
// object. For C : B : A, going from C to A converts C to B, then B to A. The result is null when a
// non-null `to` is not on the chain.
void* TypeRegistry::Upcast(void* p, const TypeInfo* from, const TypeInfo* to) {
    const TypeInfo* t = from;
    for (; t && t != to; t = t->Base()) {
        if (!t->toBase) return nullptr;
        p = t->toBase(p);
    }
    return t == to ? p : nullptr;
}

const EnumInfo& TypeRegistry::AddEnum(EnumInfo info) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.enumByType.find(info.type);
    if (it != r.enumByType.end()) return *it->second;
    r.enums.push_back(std::move(info));
    const EnumInfo* p = &r.enums.back();
    r.enumByType[p->type] = p;
    // Two enumerations with the same plain name are both found by type, but by name only the first
    // one is.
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
    // When several names share a number, the one declared first is returned.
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
    // Reached when no name matched. The number must use up the whole text: "-3" gives -3, while
    // "3x", "+3", an empty text or a number beyond int64_t gives nullopt. It need not be a
    // declared value.
    int64_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size() && !text.empty()) return v;
    return std::nullopt;
}

// ---- Fields

namespace {

// The caller holds the lock. For a class not yet registered this creates its pending list, which
// Add later moves into the class.
std::vector<FieldInfo>* fieldListLocked(Registry& r, std::type_index type) {
    auto it = r.byType.find(type);
    if (it != r.byType.end()) return &const_cast<TypeInfo*>(it->second)->fields;
    return &r.pendingFields[type];
}

// The class chain from the root base down to `type`.
int chainOf(const TypeInfo* type, const TypeInfo** chain, int cap) {
    // chain[0] is `type` itself and chain[n - 1] the topmost base reached, so callers go backwards
    // to start at the root.
    int n = 0;
    for (const TypeInfo* t = type; t && n < cap; t = t->Base()) chain[n++] = t;
    return n;
}

constexpr int kMaxChain = 64;

}  // namespace

void TypeRegistry::AddFieldInfo(std::type_index type, FieldInfo field) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<FieldInfo>* list = fieldListLocked(r, type);
    // Only the class's own list is checked, so a derived class may reuse the name of an inherited
    // field.
    for (const auto& f : *list)
        if (f.name == field.name) return;
    list->push_back(std::move(field));
}

// Also reaches pending fields, so a mark may run before the class registers, but the field itself
// must already be there.
bool TypeRegistry::MarkFieldInfo(std::type_index type, std::string_view name, Marker markers) {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& f : *fieldListLocked(r, type))
        if (f.name == name) {
            f.markers = f.markers | markers;
            return true;
        }
    return false;
}

void TypeRegistry::ForEachField(const TypeInfo* type, void* object,
                                FunctionRef<void(const FieldInfo& field, void* address)> visit) {
    const TypeInfo* chain[kMaxChain];
    int n = chainOf(type, chain, kMaxChain);
    // For C : B : A the chain is {C, B, A}, so A's fields are visited first. A field's address
    // function expects the class that registered it, hence the conversion to that level. No lock
    // is held here, so the visitor may call the registry.
    for (int i = n - 1; i >= 0; --i) {
        if (chain[i]->fields.empty()) continue;
        void* owner = i == 0 ? object : Upcast(object, type, chain[i]);
        if (!owner) continue;
        for (const FieldInfo& f : chain[i]->fields) visit(f, f.Ptr(owner));
    }
}

void TypeRegistry::ForEachField(const TypeInfo* type, const void* object,
                                FunctionRef<void(const FieldInfo& field, const void* address)> visit) {
    ForEachField(type, const_cast<void*>(object),
                 [&](const FieldInfo& f, void* address) { visit(f, static_cast<const void*>(address)); });
}

const FieldInfo* TypeRegistry::FindField(const TypeInfo* type, void* object, std::string_view name, void** address) {
    // The search starts at the most derived class, so its field hides an inherited one of the same
    // name.
    for (const TypeInfo* t = type; t; t = t->Base())
        for (const FieldInfo& f : t->fields)
            if (f.name == name) {
                // Without `address` the object is not touched, so a lookup by class alone can pass
                // a null object.
                if (address) {
                    void* owner = t == type ? object : Upcast(object, type, t);
                    *address = owner ? f.Ptr(owner) : nullptr;
                    if (!owner) return nullptr;
                }
                return &f;
            }
    return nullptr;
}

bool TypeRegistry::HasFields(const TypeInfo* type) {
    for (const TypeInfo* t = type; t; t = t->Base())
        if (!t->fields.empty()) return true;
    return false;
}

ObjectPtr TypeRegistry::Create(const TypeInfo* type) {
    if (!type || !type->factory) return {};
    return {type->factory(), type};
}

// ---- Value types

const TypeInfo* ValueType::Class() const {
    if (kind != ValueKind::Object && kind != ValueKind::Pointer) return nullptr;
    // The cached pointer is untyped. The kind check above makes this cast right, since Enum()
    // keeps an EnumInfo in the same member.
    if (const void* p = resolved.p.load(std::memory_order_acquire)) return static_cast<const TypeInfo*>(p);
    const TypeInfo* t = TypeRegistry::Find(target);
    if (t) resolved.p.store(t, std::memory_order_release);
    return t;
}

const EnumInfo* ValueType::Enum() const {
    if (kind != ValueKind::Enum) return nullptr;
    if (const void* p = resolved.p.load(std::memory_order_acquire)) return static_cast<const EnumInfo*>(p);
    const EnumInfo* e = TypeRegistry::FindEnum(target);
    if (e) resolved.p.store(e, std::memory_order_release);
    return e;
}

// Containers recurse: a map from std::string to std::vector<int32_t> gives
// "map<string,list<int32>>".
std::string ValueType::Name() const {
    switch (kind) {
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "int" + std::to_string(bits);
        case ValueKind::UInt: return "uint" + std::to_string(bits);
        case ValueKind::Float: return "float";
        case ValueKind::Double: return "double";
        case ValueKind::String: return "string";
        case ValueKind::Any: return "JsonValue";
        case ValueKind::Enum: {
            const EnumInfo* e = Enum();
            return e ? e->name : std::string("unregistered enumeration ") + target.name();
        }
        case ValueKind::Object: {
            const TypeInfo* t = Class();
            return t ? t->fullName : std::string("unregistered class ") + target.name();
        }
        case ValueKind::Pointer: {
            const TypeInfo* t = Class();
            return "shared_ptr<" + (t ? t->fullName : std::string("unregistered class ") + target.name()) + ">";
        }
        case ValueKind::List: return "list<" + element->Name() + ">";
        case ValueKind::Map: return "map<" + key->Name() + "," + element->Name() + ">";
    }
    return "?";
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Filled under the lock in registration order, so the caller can iterate without it.
    std::vector<const TypeInfo*> out;
    for (const auto& t : r.types) out.push_back(&t);
    return out;
}

std::vector<std::string> TypeRegistry::AllEnumNames() {
    Registry& r = reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> out;
    for (const auto& e : r.enums) out.push_back(e.name);
    return out;
}

}  // namespace engine

