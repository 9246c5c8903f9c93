#pragma once
// The console as an application module: creating it starts the console
// server. Nothing drives module hooks yet. Main thread.

#include "app/AppModuleBase.h"

namespace RemoteConsole {

class ConsoleModuleAdapter : public AppModuleBase {
public:
    void OnCreate() override;
};

}  // namespace RemoteConsole
