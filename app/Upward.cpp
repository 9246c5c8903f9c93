/*
 * Writes the warning for a missing service; the once-only flag is kept by the calling template.
 */
#include "app/Upward.h"

#include <string>

#include "engine/Log.h"

namespace upward_detail {

void LogMissing(std::string_view serviceName) {
    engine::Debug::LogWarning(std::string(serviceName) + " is not registered; its calls do nothing");
}

}  // namespace upward_detail
