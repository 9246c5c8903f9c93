/*
 * Looks up language texts by id and fills their placeholders, turning a failed lookup into a log
 * entry instead of an exception for the calling window.
 */
#include "game/screens/ScreenText.h"

#include <exception>

#include "app/TextFormat.h"
#include "engine/Log.h"
#include "game/CommonDefinde.h"

std::string ScreenText::Get(int id, const std::vector<std::string>& args) {
    try {
        return TextFormat::Format(CommonDefinde::LanguageText(id), args);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("ScreenText: ") + e.what());
        return std::string();
    }
}

// A failing id ends the loop, but the texts gathered before it are kept and still filled, whereas
// Get returns an empty string.
std::string ScreenText::Join(const std::vector<int>& ids, const std::vector<std::string>& args) {
    std::string format;
    try {
        for (int id : ids) format += CommonDefinde::LanguageText(id);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("ScreenText: ") + e.what());
    }
    return TextFormat::Format(format, args);
}
