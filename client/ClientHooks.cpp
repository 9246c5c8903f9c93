#include "client/Client.h"

void InstallClientHooks() {}
