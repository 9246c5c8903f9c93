/*
 * Joins prefix, exception text and suffix into one text and logs it as the given type.
 */
#include "engine/GuardedCall.h"

namespace engine {

void LogException(const std::exception_ptr& caught, const CatchLog& how) {
    std::string text(how.prefix);
    text += how.causes ? ExceptionFullText(caught) : ExceptionMessage(caught);
    text += how.suffix;
    Debug::LogFormat(how.type, text);
}

}  // namespace engine
