/*
 * Checks how a type becomes a name: the registered name if there is one, otherwise the class name.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ClassName.h"
#include "engine/TypeRegistry.h"

namespace shop::detail {
struct Plain {};
template <class T>
struct Boxed {};
struct Registered {};
}  // namespace shop::detail

MUSEUM_REGISTER_TYPE(shop::detail::Registered, void);

namespace {

TEST(ClassName, UsesTheRegisteredNameElseTheClassNameWithoutNamespace) {
    EXPECT_EQ(ClassNameOf<shop::detail::Plain>(), "Plain");
    // Only the namespace of the outer class is cut; the template argument keeps its own.
    EXPECT_EQ(ClassNameOf<shop::detail::Boxed<shop::detail::Plain>>(), "Boxed<shop::detail::Plain>");
    EXPECT_EQ(ClassNameOf<shop::detail::Registered>(), "Registered");  // registered plain name
    EXPECT_EQ(ClassNameOf<int>(), "int");
}

}  // namespace
