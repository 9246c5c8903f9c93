/*
 * Builds the JSON dialect once, on first use, and passes that same object to JsonUtils with each
 * read.
 */
#include "netlib/ReflectJsonUtils.h"

namespace SimpleNetManager {

const JsonDialect& ReflectJsonUtils::Dialect() {
    static const JsonDialect s_dialect{true, true, "Json:"};
    return s_dialect;
}

engine::ObjectPtr ReflectJsonUtils::FromJson(const engine::TypeInfo* type, std::string_view json) {
    return JsonUtils::FromJson(type, json, Dialect());
}

}  // namespace SimpleNetManager
