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
