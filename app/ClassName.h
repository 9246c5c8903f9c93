#pragma once
// Class names for the by-name registries (statuses, windows, global logic):
// the name registered with the type registry, else the compiler's name
// without namespace, so that a named and a generic form reach one entry.

#include <string>
#include <typeinfo>

std::string ClassNameOf(const std::type_info& type);

template <class T>
std::string ClassNameOf() {
    return ClassNameOf(typeid(T));
}
