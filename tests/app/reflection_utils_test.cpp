/*
 * Covers access to registered types at run time: finding them by name, creating instances, listing
 * derived types, reading and writing fields, and printing type names. Failed calls return null, an
 * empty handle or an empty optional instead of throwing, and the log capture checks which of them
 * also report an error.
 */
#include <gtest/gtest.h>

#include "JsonMapTypes.h"
#include "support/LogCapture.h"
#include "app/ReflectionUtils.h"

using engine::TypeRegistry;

TEST(ReflectionUtils, TypeLookupByNameLogsWhenUnknown) {
    testsupport::LogCapture log;
    EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName("JmItem"), TypeRegistry::Of<JmItem>());
    // An empty name gives null without an error, even with logging left on; for other unknown
    // names the second argument turns the error off.
    EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName(""), nullptr);
    EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName("NoSuch", false), nullptr);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName("NoSuch"), nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"无法找到类型：NoSuch"});
}

TEST(ReflectionUtils, DefaultInstancesAndTheirFailures) {
    testsupport::LogCapture log;
    auto item = ReflectionUtils::CreateDefultInstance(TypeRegistry::Of<JmItem>());
    ASSERT_TRUE(item);
    EXPECT_EQ(item.As<JmItem>()->m_id, 0);
    // A null type and an abstract type both give an empty handle, with a different message for
    // each.
    EXPECT_FALSE(ReflectionUtils::CreateDefultInstance(nullptr));
    EXPECT_FALSE(ReflectionUtils::CreateDefultInstance(TypeRegistry::Of<JmAbstract>()));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Type不可为：null", "创建默认实例失败！Type:JmAbstract"}));
}

TEST(ReflectionUtils, ChildTypesDirectOrDepthFirst) {
    const auto* shape = TypeRegistry::Of<JmShape>();
    EXPECT_EQ(ReflectionUtils::GetChildTypes(shape, false),
              (std::vector<const engine::TypeInfo*>{TypeRegistry::Of<JmCircle>(), TypeRegistry::Of<JmSquare>()}));
    // Depth first: JmBigCircle comes straight after its parent JmCircle, ahead of JmCircle's
    // sibling JmSquare.
    EXPECT_EQ(ReflectionUtils::GetChildTypes(shape, true),
              (std::vector<const engine::TypeInfo*>{TypeRegistry::Of<JmCircle>(), TypeRegistry::Of<JmBigCircle>(),
                                                    TypeRegistry::Of<JmSquare>()}));
}

TEST(ReflectionUtils, FieldAccessByName) {
    testsupport::LogCapture log;
    JmBigCircle big;
    const auto* type = TypeRegistry::Of<JmBigCircle>();
    EXPECT_TRUE(ReflectionUtils::SetFieldInfo<std::string>(type, &big, "m_name", "inherited"));
    EXPECT_TRUE(ReflectionUtils::SetFieldInfo<int32_t>(type, &big, "m_rings", 4));
    EXPECT_EQ(big.m_name, "inherited");
    EXPECT_EQ(ReflectionUtils::GetFieldInfo<int32_t>(type, &big, "m_rings"), 4);
    EXPECT_TRUE(log.Errors().empty());
    // The requested type must match the field exactly. An int32_t field is not widened to int64_t;
    // the result is empty and an error is logged.
    EXPECT_FALSE(ReflectionUtils::GetFieldInfo<int64_t>(type, &big, "m_rings"));  // another C++ type
    EXPECT_FALSE(ReflectionUtils::GetFieldInfo<int32_t>(type, &big, "m_nothing"));
    EXPECT_FALSE(ReflectionUtils::GetFieldInfo<int32_t>(type, nullptr, "m_rings"));
    ASSERT_EQ(log.Errors().size(), 3u);
    // Errors follow the order of the calls, so index 1 belongs to the unknown field name.
    EXPECT_EQ(log.Errors()[1], "获取失败：type:JmBigCircle  fieldName: m_nothing");
}

TEST(ReflectionUtils, SourceFormNames) {
    // The printed form drops "std::", calls a vector "list", shortens int64_t to int64 and puts no
    // blank after the comma.
    EXPECT_EQ(ReflectionUtils::GetTypeName4CodeFormat(engine::ValueTypeOf<std::vector<std::shared_ptr<JmItem>>>()),
              "list<shared_ptr<JmItem>>");
    EXPECT_EQ(ReflectionUtils::GetTypeName4CodeFormat(engine::ValueTypeOf<std::map<JmColor, int64_t>>()),
              "map<JmColor,int64>");
}
