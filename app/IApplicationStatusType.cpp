// Statuses are created by class name and must derive from this base.
#include "app/IApplicationStatus.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(IApplicationStatus, void);
