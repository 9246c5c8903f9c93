/*
 * Logs the exception currently being handled as one error text, between the caller's prefix and
 * suffix.
 */
#include "app/GuardedCall.h"

#include <exception>
#include <string>

#include "engine/Log.h"

// Call it from inside a catch block; elsewhere std::current_exception returns null.
void LogCaughtException(std::string_view prefix, std::string_view suffix) {
    std::string text(prefix);
    text += engine::ExceptionFullText(std::current_exception());
    text += suffix;
    engine::Debug::LogError(text);
}
