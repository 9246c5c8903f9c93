#pragma once
// Application, screen and device facts. Defaults come from a settings file
// (LoadSettings); tests set the fields directly. Main thread only.

#include <string>

#include "engine/Math.h"

namespace engine {

enum class RuntimePlatform { LinuxPlayer, LinuxEditor, WindowsEditor, OSXEditor, Android, IPhonePlayer };

const char* RuntimePlatformName(RuntimePlatform p);

class Application {
public:
    static inline RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    static inline bool isPlaying = false;
    static inline bool runInBackground = false;
    static inline std::string version = "1.0.0";
    static inline std::string productName = "museum";
    static inline std::string identifier = "com.museum.game";  // the package identifier
    static inline std::string companyName = "museum";
    static inline std::string systemLanguage = "ChineseSimplified";
    // The built-in resources folder (res/ of the build).
    static inline std::string builtinResourcesPath = "res";

    static bool isEditor();
    static bool isMobilePlatform();

    // The four folders under one root: data, persistent, streaming, cache.
    static void SetRoot(const std::string& root);
    static const std::string& root();
    static std::string dataPath();
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string temporaryCachePath();
    // The phone's shared storage root (on a phone "/storage/emulated/0");
    // here "<root>/shared" unless the settings name one ("sharedStoragePath").
    static std::string sharedStoragePath();
    static inline std::string s_sharedStoragePath;

    // Asks the host to quit after the current frame.
    static void Quit() { s_quitRequested = true; }
    static bool QuitRequested() { return s_quitRequested; }

    // Reads {"platform", "version", "productName", "companyName",
    // "systemLanguage", "root", "screen": {"width", "height", "dpi"},
    // "deviceUniqueIdentifier", "deviceModel", "sharedStoragePath"}; absent
    // keys keep their values.
    // Returns false (and logs) when the file cannot be read or parsed.
    static bool LoadSettings(const std::string& path);

    static void Internal_ResetRun() { s_quitRequested = false; }

private:
    static inline bool s_quitRequested = false;
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static inline int width = 1080;
    static inline int height = 1920;
    static inline float dpi = 440;
    static inline Rect safeArea{0, 0, 1080, 1920};
    static inline int sleepTimeout = SystemSetting;
};

class SystemInfo {
public:
    static inline std::string deviceUniqueIdentifier = "00000000-0000-0000-0000-000000000000";
    static inline std::string deviceModel = "headless";
    static inline std::string deviceName = "headless";
    static inline std::string operatingSystem = "Linux";
    static inline int systemMemorySize = 4096;
    static inline std::string processorType = "headless";
    static inline int processorCount = 1;
    static inline int graphicsMemorySize = 0;
    static inline int graphicsShaderLevel = 0;
    static inline std::string graphicsDeviceType = "Null";
};

}  // namespace engine
