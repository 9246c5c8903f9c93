/*
 * Registers the settings type and its fields for the reflection mapper.
 */
#include "app/LanguageSettingConfig.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(LanguageSettingConfig, void);
MUSEUM_REGISTER_FIELDS(LanguageSettingConfig, defaultLanguage, gameExistLanguages, useSystemLanguage);
