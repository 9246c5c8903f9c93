#pragma once
// The type registry: plain and full names, base, default factory, and
// enumerations with their value names.
//
// Every create-by-class-name goes through it; a name that is not registered,
// or whose type does not derive from the expected base, creates nothing.
// Registration happens from static initialisers (MUSEUM_REGISTER_TYPE) and is
// read from the main thread afterwards.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

struct TypeInfo {
    std::string name;      // class name without namespace
    std::string fullName;  // with namespace
    std::type_index type{typeid(void)};
    std::optional<std::type_index> baseType;
    // Creates a default instance as a pointer to `type`; empty for abstract types.
    std::function<std::shared_ptr<void>()> factory;
    // Converts a pointer to `type` into a pointer to the base type.
    void* (*toBase)(void*) = nullptr;

    const TypeInfo* Base() const;
};

struct EnumInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::vector<std::pair<std::string, int64_t>> values;  // declaration order
};

class TypeRegistry {
public:
    template <class T, class Base = void>
    static const TypeInfo& Register(std::string name, std::string fullName = {}) {
        TypeInfo info;
        // "ns::Name" registers as plain name "Name" with full name "ns::Name".
        if (fullName.empty()) {
            fullName = name;
            if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        }
        info.fullName = std::move(fullName);
        info.name = std::move(name);
        info.type = typeid(T);
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base of T");
            info.baseType = std::type_index(typeid(Base));
            info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
        }
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.factory = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        }
        return Add(std::move(info));
    }

    // By plain or full name; null when unknown.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() { return Find(std::type_index(typeid(T))); }

    // True when `type` is `base` or derives from it.
    static bool IsDerived(const TypeInfo* type, const TypeInfo* base);

    // A new instance of the class of that name as a Base; null when the name is
    // unknown, the type is abstract or does not derive from Base.
    template <class Base>
    static std::shared_ptr<Base> CreateAs(std::string_view name) {
        const TypeInfo* t = Find(name);
        const TypeInfo* b = Of<Base>();
        if (!t || !b || !t->factory || !IsDerived(t, b)) return nullptr;
        std::shared_ptr<void> obj = t->factory();
        void* p = Upcast(obj.get(), t, b);
        return std::shared_ptr<Base>(obj, static_cast<Base*>(p));
    }

    // Converts a pointer to `from` into a pointer to its base `to`.
    static void* Upcast(void* p, const TypeInfo* from, const TypeInfo* to);

    // Enumerations.
    template <class E>
    static const EnumInfo& RegisterEnum(std::string name,
                                        std::initializer_list<std::pair<const char*, int64_t>> values) {
        EnumInfo info;
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        info.name = std::move(name);
        info.type = typeid(E);
        for (const auto& v : values) info.values.emplace_back(v.first, v.second);
        return AddEnum(std::move(info));
    }
    static const EnumInfo* FindEnum(std::type_index type);
    static const EnumInfo* FindEnum(std::string_view name);

    // The value's name, or its number as text when it has none.
    static std::string EnumName(std::type_index type, int64_t value);
    template <class E>
    static std::string EnumName(E value) {
        return EnumName(std::type_index(typeid(E)), static_cast<int64_t>(value));
    }
    // Parses a value name (exact letter case) or a decimal number.
    static std::optional<int64_t> EnumParse(std::type_index type, std::string_view text);
    template <class E>
    static std::optional<E> EnumParse(std::string_view text) {
        auto v = EnumParse(std::type_index(typeid(E)), text);
        if (!v) return std::nullopt;
        return static_cast<E>(*v);
    }

    static std::vector<const TypeInfo*> All();

private:
    static const TypeInfo& Add(TypeInfo info);
    static const EnumInfo& AddEnum(EnumInfo info);
};

}  // namespace engine

#define MUSEUM_REG_CAT2(a, b) a##b
#define MUSEUM_REG_CAT(a, b) MUSEUM_REG_CAT2(a, b)

// Registers T (derived from Base, or void) under its class name.
#define MUSEUM_REGISTER_TYPE(T, Base)                                                          \
    static const ::engine::TypeInfo& MUSEUM_REG_CAT(s_museumTypeReg_, __COUNTER__) =          \
        ::engine::TypeRegistry::Register<T, Base>(#T)

// Registers an enumeration with its value names: MUSEUM_REGISTER_ENUM(E, {{"A", 0}, ...}).
#define MUSEUM_REGISTER_ENUM(E, ...)                                                           \
    static const ::engine::EnumInfo& MUSEUM_REG_CAT(s_museumEnumReg_, __COUNTER__) =          \
        ::engine::TypeRegistry::RegisterEnum<E>(#E, __VA_ARGS__)
