#pragma once
// The museum client's entry: parses the command line, loads the first scene
// and runs the frame loop in real time until the application quits, or for a
// number of frames or seconds. Main thread.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct ClientOptions {
    std::string resourcesPath;  // built-in resources folder
    std::string scene = "Scenes/Main.json";  // relative to resourcesPath unless absolute
    std::string dataRoot;       // root of the data, persistent, streaming and cache folders
    std::optional<std::string> mode;  // overrides the scene's application mode
    std::optional<long> frames;
    std::optional<double> seconds;
    int framesPerSecond = 60;
    bool virtualClock = false;  // run frames back to back with a fixed delta
    std::optional<std::string> accountServer;  // overrides GameSettings::AccountServerURL
    std::optional<std::string> gameServer;     // overrides GameSettings::GameServerAddress (host:port)
    std::optional<std::string> dumpUi;         // the UI tree as JSON, written when the client stops
    std::optional<std::string> screenshot;     // the screen as PNG, written when the client stops
    std::optional<std::string> bundles;        // bundle mode: the shipped bundle set to install in the streaming folder
    std::optional<std::string> hotUpdate;      // bundle mode: the hot-update server to update from at start
    bool play = false;                         // play from commands on standard input (client/PlaySession.h)
    std::optional<std::string> script;         // play the commands of this file
    bool help = false;                         // --help or -h: print the usage and stop
};

// The usage lines that --help prints.
const char* ClientUsage();

// Parses arguments; on a bad argument returns nothing and fills `error`.
std::optional<ClientOptions> ParseClientOptions(const std::vector<std::string>& args, std::string& error);

// Runs the client; returns the process exit status.
int RunClient(const ClientOptions& options);

// The executable's main: --help or -h prints the usage to `out` and returns
// 0; a bad argument prints the fault and the usage to `err` and returns 2;
// else RunClient.
int ClientMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// RunClient in two halves, for callers that drive the frames themselves:
// StartClient sets the engine up and loads the first scene (0 when ready,
// else the exit status, with the reason on standard error); StopClient
// writes the UI dump and screenshot, shuts the engine down and returns the
// exit status (`status` unless a capture fails).
int StartClient(const ClientOptions& options);
int StopClient(const ClientOptions& options, int status = 0);

// Runs the installer of every library (called by RunClient).
void InstallLibraries();
