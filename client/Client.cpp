/*
 * Turns command-line arguments into options and runs the client from them, from set-up to
 * shutdown. ClientMain parses, then RunClient has StartClient set up paths, settings, libraries
 * and the first scene, in that order, because later steps read what earlier ones set. Frames are
 * then driven either by a play session or by the loop in RunClient, and both ways end in
 * StopClient. A signal only sets a shared flag that the loop reads between frames, so an
 * interrupted run still passes through StopClient. The exit status is 2 for bad arguments and 1
 * for a failed start or capture.
 */
#include "client/Client.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/ApplicationManager.h"
#include "assets/HotUpdateManager.h"
#include "client/PlaySession.h"
#include "engine/Application.h"
#include "engine/DeviceIdentifier.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/UIInspector.h"
#include "game/GameSettings.h"

#ifndef MUSEUM_DEFAULT_RES_DIR
// The weakest of three sources for the resources folder: MUSEUM_RES_DIR replaces it, and --res
// replaces both.
#define MUSEUM_DEFAULT_RES_DIR "res"
#endif

namespace {

std::atomic<bool> s_interrupted{false};

// Does nothing but store to an atomic, since very little else is allowed inside a signal handler.
void onSignal(int) { s_interrupted = true; }

// A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
// result is /home/u/.local/share/museum; with neither, a folder relative to the working directory.
std::string defaultDataRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/museum";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/museum";
    return "museum-data";
}

// Accepts text only when the number uses all of it: 12x reads as 12 with two characters used out
// of three, and is refused. The output may already have been written by then, so callers must not
// use it after false. Types other than long are read as a double.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    try {
        size_t used = 0;
        if constexpr (std::is_same_v<T, long>)
            out = std::stol(text, &used);
        else
            out = std::stod(text, &used);
        return used == text.size();
    } catch (const std::exception&) {  // std::invalid_argument, std::out_of_range
        return false;
    }
}

// "host:port" with a port of 1 to 65535.
bool isHostPort(const std::string& text) {
    // Splits at the last colon, so a host that itself contains colons, such as [::1]:8080, keeps
    // them. An empty host or an empty port is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    long port = 0;
    const std::string digits = text.substr(colon + 1);
    // std::stol would take a leading sign or blank, so the text must be digits alone first.
    // parseNumber then refuses a number too large for long, and the range check below refuses
    // ports such as 0 or 70000.
    if (digits.find_first_not_of("0123456789") != std::string::npos || !parseNumber(digits, port)) return false;
    return port >= 1 && port <= 65535;
}

// Reads the scene file and applies the mode and bundle-mode overrides to its application object.
nlohmann::json readScene(const std::string& path, const std::optional<std::string>& mode, bool bundles) {
    auto text = engine::ReadWholeFile(path);
    if (!text) throw std::runtime_error("scene file " + path + ": cannot be opened");
    nlohmann::json scene;
    try {
        scene = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // Keeps the "scene file" opening that StartClient looks for when it decides whether to add
        // the path to a message.
        throw std::runtime_error("scene file " + path + ": not valid JSON: " + e.what());
    }
    // Without overrides the scene goes back as parsed, even if it has no ApplicationManager;
    // StartClient checks for one after loading.
    if (!mode && !bundles) return scene;
    bool found = false;
    // A std::function because the visitor calls itself for children. It walks the whole tree and
    // does not stop at the first match, so each ApplicationManager gets the overrides.
    std::function<void(nlohmann::json&)> visit = [&](nlohmann::json& obj) {
        if (!obj.is_object()) return;
        if (obj.contains("components") && obj["components"].is_array())
            for (auto& c : obj["components"])
                if (c.is_object() && c.contains("type") && c["type"] == "ApplicationManager") {
                    // Missing values, or values that are not an object, are replaced by an empty
                    // object so that the keys below can be set.
                    if (!c.contains("values") || !c["values"].is_object()) c["values"] = nlohmann::json::object();
                    if (mode) c["values"]["m_AppMode"] = *mode;
                    if (bundles) c["values"]["m_useAssetsBundle"] = true;
                    found = true;
                }
        if (obj.contains("children") && obj["children"].is_array())
            for (auto& child : obj["children"]) visit(child);
    };
    if (scene.is_object() && scene.contains("objects") && scene["objects"].is_array())
        for (auto& o : scene["objects"]) visit(o);
    // Also reached when the scene has no objects array, since nothing was visited then. An
    // override that found no target is an error, not silently dropped.
    if (!found) throw std::runtime_error("scene file " + path + ": no ApplicationManager to set the mode on");
    return scene;
}

}  // namespace

// Defaults are filled in first and arguments then applied from left to right, so a repeated option
// takes its last value. Rules between two options are checked after the loop, which makes their
// order on the command line irrelevant.
std::optional<ClientOptions> ParseClientOptions(const std::vector<std::string>& args, std::string& error) {
    ClientOptions o;
    o.resourcesPath = MUSEUM_DEFAULT_RES_DIR;
    if (const char* env = std::getenv("MUSEUM_RES_DIR"); env && *env) o.resourcesPath = env;
    o.dataRoot = defaultDataRoot();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even if it begins with dashes, and moves i onto
        // it; the loop's own step then passes it. For --frames 10 at index 0, i becomes 1 here and
        // 2 in the loop.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--res") {
            if (!value(o.resourcesPath)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--data") {
            if (!value(o.dataRoot)) return std::nullopt;
        } else if (a == "--mode") {
            if (!value(v)) return std::nullopt;
            if (v != "Developing" && v != "QA" && v != "Release") {
                error = "--mode must be Developing, QA or Release";
                return std::nullopt;
            }
            o.mode = v;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            // Zero is allowed and differs from leaving the option out: the client starts, runs no
            // frame and stops.
            if (!parseNumber(v, n) || n < 0) {
                error = "--frames needs a whole number of frames";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, s) || s < 0) {
                error = "--seconds needs a number of seconds";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--account-server") {
            if (!value(v)) return std::nullopt;
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // does not search the rest of the text.
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                error = "--account-server needs an http:// or https:// URL";
                return std::nullopt;
            }
            o.accountServer = v;
        } else if (a == "--game-server") {
            if (!value(v)) return std::nullopt;
            if (!isHostPort(v)) {
                error = "--game-server needs HOST:PORT";
                return std::nullopt;
            }
            o.gameServer = v;
        } else if (a == "--dump-ui") {
            if (!value(v)) return std::nullopt;
            o.dumpUi = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--bundles") {
            if (!value(v)) return std::nullopt;
            o.bundles = v;
        } else if (a == "--hot-update") {
            if (!value(v)) return std::nullopt;
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                error = "--hot-update needs an http:// or https:// URL";
                return std::nullopt;
            }
            o.hotUpdate = v;
        } else if (a == "--help" || a == "-h") {
            // Returns at once, so arguments after it are not looked at; a bad argument before it
            // is still reported.
            o.help = true;
            return o;
        } else if (a == "--virtual-clock") {
            o.virtualClock = true;
        } else if (a == "--play") {
            o.play = true;
        } else if (a == "--script") {
            if (!value(v)) return std::nullopt;
            o.script = v;
        } else {
            error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    if (o.hotUpdate && !o.bundles) {
        error = "--hot-update needs --bundles";
        return std::nullopt;
    }
    if (o.play && o.script) {
        error = "--play and --script exclude each other";
        return std::nullopt;
    }
    return o;
}

const char* ClientUsage() {
    return "usage: museum [--res DIR] [--scene FILE] [--data DIR] [--mode Developing|QA|Release]\n"
           "              [--frames N] [--seconds S] [--virtual-clock]\n"
           "              [--account-server URL] [--game-server HOST:PORT]\n"
           "              [--bundles DIR [--hot-update URL]] [--dump-ui FILE] [--screenshot FILE.png]\n"
           "              [--play | --script FILE] [--help]\n";
}

int ClientMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto options = ParseClientOptions(args, error);
    if (!options) {
        err << "museum: " << error << "\n" << ClientUsage();
        return 2;
    }
    if (options->help) {
        out << ClientUsage();
        return 0;
    }
    return RunClient(*options);
}

namespace {

// Copies the shipped bundle set into the streaming folder, as a package install would.
bool installBundles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::cerr << "museum: --bundles " << folder << ": no such folder\n";
        return false;
    }
    // The streaming folder lies under the data root, so SetRoot must have run before this.
    const fs::path target = engine::Application::streamingAssetsPath();
    fs::create_directories(target, ec);
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        // Folders are not copied as such but made for the files in them, so an empty folder is
        // left out.
        if (!entry.is_regular_file()) continue;
        // Keeps the layout below the source folder: FOLDER/a/b.bin goes to a/b.bin under the
        // target.
        const fs::path to = target / fs::relative(entry.path(), folder);
        fs::create_directories(to.parent_path(), ec);
        // Files from an earlier start are overwritten, while files no longer in the set stay. A
        // parent folder that could not be made shows up as a failed copy, and a successful copy
        // clears the code, so the one check below covers both calls.
        fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::cerr << "museum: cannot install " << entry.path() << ": " << ec.message() << '\n';
            return false;
        }
    }
    return true;
}

void startHotUpdate(const std::string& url) {
    HotUpdateManager::StartHotUpdate(url, HotUpdateCallBack::Bind(&s_interrupted, [](const HotUpdateStatusInfo& info) {
        // The last reported state lives across callbacks, so a line is logged only when status or
        // progress changes. Progress begins at -1, so a first report of 0 is still logged.
        static HotUpdateStatusEnum last = HotUpdateStatusEnum::NoUpdate;
        static float lastProgress = -1;
        if (info.m_status == last && info.m_loadState->progress == lastProgress) return;
        last = info.m_status;
        lastProgress = info.m_loadState->progress;
        engine::Debug::Log(std::string("hot update: ") + HotUpdateStatusName(info.m_status) + " " +
                           std::to_string(info.m_loadState->progress) + (info.isFailed ? " (failed)" : ""));
    }));
}

}  // namespace

int StartClient(const ClientOptions& options) {
    engine::Debug::SetMainThread();
    engine::Application::builtinResourcesPath = options.resourcesPath;
    const std::string settings = options.resourcesPath + "/engine.json";
    // Both settings files are optional: when one is absent, loading is skipped and the start goes
    // on.
    if (std::filesystem::exists(settings)) engine::Application::LoadSettings(settings);
    engine::Application::SetRoot(options.dataRoot);
    // The data folder is the device: its identifier, made at its first start.
    engine::LoadOrCreateDeviceIdentifier();
    const std::string gameSettings = options.resourcesPath + "/" + GameSettings::c_fileName;
    if (std::filesystem::exists(gameSettings)) GameSettings::Load(gameSettings);
    // Applied after the settings file is loaded, so that the command line has the last word.
    if (options.accountServer) GameSettings::AccountServerURL = *options.accountServer;
    if (options.gameServer) GameSettings::GameServerAddress = *options.gameServer;
    InstallLibraries();
    if (options.bundles && !installBundles(*options.bundles)) return 1;
    // The game plays from its first scene on: the start-up in that scene's
    // hooks (the resource cache among it) runs in play mode, not before it.
    engine::Application::isPlaying = true;

    std::string scenePath = options.scene;
    // A relative scene path is taken from the resources folder, not the working directory: res and
    // Scenes/Main.json give res/Scenes/Main.json.
    if (!std::filesystem::path(scenePath).is_absolute()) scenePath = options.resourcesPath + "/" + scenePath;
    try {
        engine::SceneManager::LoadScene(readScene(scenePath, options.mode, options.bundles.has_value()));
    } catch (const std::exception& e) {
        std::string what = e.what();
        // Errors from readScene already name the file; those thrown while the scene is being
        // loaded may not, and get the path here.
        if (what.rfind("scene file ", 0) != 0) what = "scene file " + scenePath + ": " + what;
        std::cerr << "museum: " << what << '\n';
        return 1;
    }
    if (!engine::GameObject::FindObjectOfType<ApplicationManager>()) {
        std::cerr << "museum: scene file " << scenePath << ": holds no ApplicationManager\n";
        return 1;
    }
    if (options.hotUpdate) startHotUpdate(*options.hotUpdate);
    return 0;
}

int StopClient(const ClientOptions& options, int status) {
    // The screen as it stands when the client stops.
    if (options.dumpUi && !engine::UIInspector::DumpToFile(*options.dumpUi)) status = 1;
    if (options.screenshot && !engine::ScreenCapture::CaptureScreenshot(*options.screenshot)) status = 1;
    // The captures above come first because they need the scene that these two calls shut down. A
    // failed capture changes only the status, so the shutdown still runs.
    engine::Engine::SendQuit();
    engine::Engine::Reset();
    return status;
}

namespace {

// The commands of --play (standard input) or --script FILE.
int runPlay(const ClientOptions& options) {
    // The last argument is true only for --play on the real clock; a script gets false with or
    // without --virtual-clock.
    PlaySession session(std::cout, std::cerr, !options.virtualClock && options.play);
    if (!options.script) return session.Run(std::cin, false);
    std::ifstream file(*options.script);
    if (!file) {
        // The engine is already running here, and the caller passes this status to StopClient, so
        // a script that cannot be opened still ends in a normal shutdown.
        std::cerr << "museum: --script " << *options.script << ": cannot be opened\n";
        return 1;
    }
    return session.Run(file, true);
}

}  // namespace

int RunClient(const ClientOptions& options) {
    // A failed start returns directly, without StopClient, so no dump or screenshot is written.
    if (const int status = StartClient(options)) return status;
    if (options.play || options.script) return StopClient(options, runPlay(options));

    // Installed only for the frame loop: a play session has already returned above and keeps the
    // default handling of both signals.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration<double>(1.0 / options.framesPerSecond);
    const auto start = clock::now();
    auto last = start;
    auto next = start + frameTime;
    long frames = 0;
    double elapsed = 0;
    while (!engine::Application::QuitRequested() && !s_interrupted) {
        // Tests whether a limit was given, not whether it is non-zero. With both limits set, the
        // one reached first ends the loop.
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && elapsed >= *options.seconds) break;
        float delta;
        if (options.virtualClock) {
            // With a fixed delta, elapsed counts game time, so --seconds 2 at 60 frames per second
            // runs about 120 frames however fast the machine is.
            delta = static_cast<float>(frameTime.count());
        } else {
            // Sleeps until a deadline, not for a fixed time, so the time a frame takes comes out
            // of the wait. Deadlines advance by whole frame times, and small oversleeps do not add
            // up. The delta is the time measured between two wake-ups.
            std::this_thread::sleep_until(next);
            auto now = clock::now();
            delta = std::chrono::duration<float>(now - last).count();
            last = now;
            next += std::chrono::duration_cast<clock::duration>(frameTime);
            // At 60 frames per second a stall of half a second is made up by about 30 frames
            // without a wait. After one of three seconds it would be about 180, so the deadline is
            // moved to the present instead.
            if (now > next + std::chrono::seconds(1)) next = now;  // do not race to catch up a long stall
        }
        engine::Engine::RunFrame(delta);
        ++frames;
        elapsed += delta;
    }
    return StopClient(options);
}
