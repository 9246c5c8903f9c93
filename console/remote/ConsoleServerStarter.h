#pragma once
// The remote console's starter: a behaviour on the scene object
// "[ConsoleServer]" (kept across scene loads) that brings up the console's
// message server and discovery responder on the configured address and port,
// pumps them every frame and stops them at quit. It starts only in the
// Developing and QA modes and only with usable settings. Main thread.

#include <memory>
#include <string>

#include "engine/Object.h"

namespace RemoteConsole {

class SimplePlayerLoginHandler;

class ConsoleServerStarter : public engine::Behaviour {
public:
    static inline engine::Ref<ConsoleServerStarter> Instance;
    static inline bool isStart = false;
    bool isInit = false;

    // Ensures the starter object exists and is kept across scene loads.
    static void Init();
    // Starts the server; true only for the call that started it. Failures are
    // logged as errors and a later call tries again.
    static bool ConsoleStart();

    // The listening TCP port and the discovery responder's UDP port (0 before a start).
    static int Port();
    static int DiscoveryPort() { return s_discoveryPort; }

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnApplicationQuit() override;

    // Stops the server and forgets the starter (tests).
    static void ResetForTests();

private:
    static bool StartServer();

    static inline std::shared_ptr<SimplePlayerLoginHandler> s_loginHandler;
    static inline int s_discoveryPort = 0;
};

}  // namespace RemoteConsole
