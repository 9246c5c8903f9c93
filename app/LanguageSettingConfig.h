#pragma once
// The localisation settings: the resource "LanguageConfig", JSON read by the
// reflection mapper.

#include <vector>

#include "engine/SystemLanguage.h"

struct LanguageSettingConfig {
    // Used when the system language is not chosen.
    engine::SystemLanguage defaultLanguage = engine::SystemLanguage::Unknown;
    // The languages that have text tables.
    std::vector<engine::SystemLanguage> gameExistLanguages;
    // Prefer the device's system language.
    bool useSystemLanguage = true;
};
