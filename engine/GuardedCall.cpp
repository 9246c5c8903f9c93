#include "engine/GuardedCall.h"

namespace engine {

void LogCaughtException(const CatchLog& how) {
    const std::exception_ptr caught = std::current_exception();
    std::string text(how.prefix);
    text += how.causes ? ExceptionFullText(caught) : ExceptionMessage(caught);
    text += how.suffix;
    Debug::LogFormat(how.type, text);
}

}  // namespace engine
