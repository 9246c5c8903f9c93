/*
 * Starts the console server from the module's creation hook, ignoring ConsoleStart's result.
 */
#include "console/remote/ConsoleModuleAdapter.h"

#include "console/remote/ConsoleServerStarter.h"

namespace RemoteConsole {

void ConsoleModuleAdapter::OnCreate() { ConsoleServerStarter::ConsoleStart(); }

}  // namespace RemoteConsole
