/*
 * Turns a C++ type into a short name: the registered name as it stands, else the demangled one
 * without its leading namespaces.
 */
#include "app/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>

#include "engine/TypeRegistry.h"

std::string ClassNameOf(const std::type_info& type) {
    if (const engine::TypeInfo* t = engine::TypeRegistry::Find(std::type_index(type))) return t->name;
    int status = 0;
    // The demangler returns malloc memory, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop the namespaces of the class itself, not those of template arguments.
    const size_t end = name.find('<');
    // Searching back from the first '<' leaves the arguments whole: a::Box<b::Item> becomes
    // Box<b::Item>.
    const size_t colon = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    if (colon != std::string::npos && (end == std::string::npos || colon < end)) name.erase(0, colon + 2);
    return name;
}
