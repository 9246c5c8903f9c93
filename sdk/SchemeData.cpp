/*
 * Registers both scheme structs and their listed fields by name with the engine's type registry,
 * at namespace scope.
 */
#include "sdk/SchemeData.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(SDKConfigData, void);
MUSEUM_REGISTER_FIELDS(SDKConfigData, SDKName, SDKContent);
MUSEUM_REGISTER_TYPE(SchemeData, void);
MUSEUM_REGISTER_FIELDS(SchemeData, SchemeName, UseNewSDKManager, LogScheme, LoginScheme, ADScheme, PayScheme,
                       RealNameScheme, OtherScheme);
