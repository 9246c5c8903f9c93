/*
 * Checks that class fields can be listed, read and written by name. Macros at namespace scope
 * register the classes, the enum and their fields before a test body runs, and the tests then
 * query TypeRegistry. Much of it turns on TrfDerived, whose registered base is not its first one:
 * field addresses, upcasts and pointer fields are right only if the offset between the two is
 * applied.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/TypeRegistry.h"

namespace {

enum class TrfMood { Calm = 0, Angry = 1 };

// Neither this class nor m_mixin is registered, so the field is missing from the walk and cannot
// be set by name.
struct TrfMixin {
    virtual ~TrfMixin() = default;
    int32_t m_mixin = 0;
};
struct TrfBase {
    virtual ~TrfBase() = default;
    int32_t m_a = 1;
    std::string m_b = "b";
};
// The second base makes the upcast to TrfBase move the pointer.
struct TrfDerived : TrfMixin, TrfBase {
    double m_c = 2;
    std::vector<TrfMood> m_moods;
};
// Shares the field name m_a with TrfBase but no base class, so a refusal has to rest on the class
// and not on how the fields look.
struct TrfOther {
    int32_t m_a = 0;
};
struct TrfHolder {
    std::shared_ptr<TrfBase> m_p;
    std::map<std::string, TrfOther> m_by;
};

}  // namespace

MUSEUM_REGISTER_ENUM(TrfMood, {{"Calm", 0}, {"Angry", 1}});
MUSEUM_REGISTER_FIELDS(TrfDerived, m_c, m_moods);  // before its class: kept until it registers
MUSEUM_REGISTER_TYPE(TrfBase, void);
MUSEUM_REGISTER_FIELDS(TrfBase, m_a, m_b);
// Markers combine as bits and apply to m_b alone; m_a stays unmarked.
MUSEUM_MARK_FIELD(TrfBase, m_b, ::engine::Marker::NotJsonSerialized | ::engine::Marker::RemoteInvocable);
MUSEUM_REGISTER_TYPE(TrfDerived, TrfBase);
MUSEUM_REGISTER_TYPE(TrfOther, void);
MUSEUM_REGISTER_FIELDS(TrfOther, m_a);
MUSEUM_REGISTER_TYPE(TrfHolder, void);
MUSEUM_REGISTER_FIELDS(TrfHolder, m_p, m_by);

using engine::TypeRegistry;
using engine::ValueKind;

TEST(TypeRegistryFields, WalksInheritedFieldsFirstWithTheirAddresses) {
    TrfDerived d;
    std::vector<std::string> names;
    std::vector<const void*> addresses;
    TypeRegistry::ForEachField(TypeRegistry::Of<TrfDerived>(), static_cast<const void*>(&d),
                               [&](const engine::FieldInfo& f, const void* address) {
                                   names.push_back(f.name);
                                   addresses.push_back(address);
                               });
    EXPECT_EQ(names, (std::vector<std::string>{"m_a", "m_b", "m_c", "m_moods"}));
    // Comparing with the real members shows that the inherited fields were reached through the
    // shifted TrfBase part.
    EXPECT_EQ(addresses, (std::vector<const void*>{&d.m_a, &d.m_b, &d.m_c, &d.m_moods}));
}

TEST(TypeRegistryFields, TypedGetAndSetByName) {
    TrfDerived d;
    TrfBase& asBase = d;
    // asBase is declared as TrfBase, but the lookup starts from the object's real class, so m_c is
    // within reach as well.
    EXPECT_EQ(TypeRegistry::GetField<int32_t>(asBase, "m_a"), 1);
    EXPECT_TRUE(TypeRegistry::SetField<double>(asBase, "m_c", 7.5));  // found through the object's own class
    EXPECT_EQ(d.m_c, 7.5);
    EXPECT_TRUE(TypeRegistry::SetField<std::string>(d, "m_b", "x"));
    EXPECT_EQ(d.m_b, "x");
    // The type must match exactly: an int32_t is not widened to int64_t, and the answer is empty.
    EXPECT_FALSE(TypeRegistry::GetField<int64_t>(d, "m_a"));  // another C++ type
    EXPECT_FALSE(TypeRegistry::SetField<int32_t>(d, "m_mixin", 3));  // not registered
    EXPECT_EQ(TypeRegistry::FieldPtr<std::vector<TrfMood>>(d, "m_moods"), &d.m_moods);
}

TEST(TypeRegistryFields, MarkersAndValueKinds) {
    const auto& fields = TypeRegistry::Of<TrfBase>()->fields;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_FALSE(fields[0].Has(engine::Marker::NotJsonSerialized));
    EXPECT_TRUE(fields[1].Has(engine::Marker::NotJsonSerialized));
    EXPECT_TRUE(fields[1].Has(engine::Marker::RemoteInvocable));

    const auto& holder = TypeRegistry::Of<TrfHolder>()->fields;
    EXPECT_EQ(holder[0].type->kind, ValueKind::Pointer);
    // For a pointer field, Class() names the class pointed to.
    EXPECT_EQ(holder[0].type->Class(), TypeRegistry::Of<TrfBase>());
    EXPECT_EQ(holder[1].type->kind, ValueKind::Map);
    EXPECT_EQ(holder[1].type->Name(), "map<string,TrfOther>");
    EXPECT_EQ(engine::ValueTypeOf<std::vector<TrfMood>>().Name(), "list<TrfMood>");
    EXPECT_EQ(engine::ValueTypeOf<int16_t>().minInt, -32768);
}

TEST(TypeRegistryFields, PointerFieldsKnowTheObjectsOwnClass) {
    const auto& vt = engine::ValueTypeOf<std::shared_ptr<TrfBase>>();
    std::shared_ptr<TrfBase> p = std::make_shared<TrfDerived>();
    engine::ObjectRef ref = vt.deref(&p);
    EXPECT_EQ(ref.type, TypeRegistry::Of<TrfDerived>());
    // p holds the address of the TrfBase part; the static_cast leads back to the start of the
    // whole object, which is what deref must return.
    EXPECT_EQ(ref.ptr, static_cast<const void*>(static_cast<TrfDerived*>(p.get())));

    std::shared_ptr<TrfBase> q;
    // The created object arrives under its own class and must be shifted to its TrfBase part when
    // stored; reading m_b below would go wrong otherwise.
    vt.assign(&q, TypeRegistry::Create(TypeRegistry::Of<TrfDerived>()));
    ASSERT_TRUE(q);
    EXPECT_NE(dynamic_cast<TrfDerived*>(q.get()), nullptr);
    EXPECT_EQ(q->m_b, "b");
    // A registered class that does not derive from TrfBase is refused with an exception.
    EXPECT_THROW(vt.assign(&q, TypeRegistry::Create(TypeRegistry::Of<TrfOther>())), std::invalid_argument);
    // An empty reference resets the pointer.
    vt.assign(&q, {});
    EXPECT_FALSE(q);
}

TEST(TypeRegistryFields, UpcastRefusesUnrelatedClasses) {
    TrfOther o;
    // Without a path from one class to the other the answer is null, not the same address under
    // another type.
    EXPECT_EQ(TypeRegistry::Upcast(&o, TypeRegistry::Of<TrfOther>(), TypeRegistry::Of<TrfBase>()), nullptr);
    // Existing creation by name still checks the base.
    EXPECT_TRUE(TypeRegistry::CreateAs<TrfBase>("TrfDerived"));
    EXPECT_FALSE(TypeRegistry::CreateAs<TrfBase>("TrfOther"));
}
