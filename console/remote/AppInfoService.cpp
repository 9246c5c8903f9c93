/*
 * Keeps one list of labelled values and mirrors it to the console clients. Values enter through
 * AddInfoJson, which checks them, finds or appends the entry in the static infoDatas and sends it
 * to the current console players if something changed. A client that logs in later gets the whole
 * list from OnPlayerLogin, so both paths end in Send2Client. AppInfoCollecter fills the list on
 * start with device and engine facts, some read from the engine and many constant.
 */
#include "console/remote/AppInfoService.h"

#include "app/ApplicationManager.h"
#include "console/remote/ServerVersionInfo.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/TypeRegistry.h"
#include "netlib/NetFacades.h"

MUSEUM_REGISTER_TYPE(RemoteConsole::CustomServiceBase, SimpleNetManager::ServiceBase);
MUSEUM_REGISTER_TYPE(RemoteConsole::AppInfoService, RemoteConsole::CustomServiceBase);
MUSEUM_REGISTER_TYPE(RemoteConsole::AppInfoCollecter, SimpleNetManager::ServiceBase);

namespace RemoteConsole {

using SimpleNetManager::Player;

// Replays the table to one client in insertion order, one message per entry.
void AppInfoService::OnPlayerLogin(const std::shared_ptr<Player>& player) {
    for (const auto& d : infoDatas) Send2Client(player, d);
}

// Adds or updates by the triple typeName, label and key. The checks come before the first write,
// so a rejected call leaves an existing entry exactly as it was.
void AppInfoService::AddInfoJson(const std::string& typeName, const std::string& label, const std::string& key,
                                 const std::optional<std::string>& json, const std::string& valueTypeStr,
                                 const std::string& description) {
    // The three parts form the entry's identity and its path, as in "System Info/Device/Memory",
    // so none may be empty.
    if (typeName.empty() || label.empty() || key.empty()) {
        engine::Debug::LogError("typeName or label or key cant be null");
        return;
    }
    // An empty optional or a null char pointer given to AddInfoValue arrives here as nullopt.
    if (!json) {
        engine::Debug::LogError("value cant be null! typeName:" + typeName + " label:" + label + " key:" + key);
        return;
    }
    for (auto& d : infoDatas) {
        if (d.typeName != typeName || d.label != label || d.key != key) continue;
        // The first add fixes the type. Once "Max Tex Size" is stored as System.Int32, a string
        // for the same path is logged and dropped, and the stored 0 remains.
        if (d.valueTypeStr != valueTypeStr) {
            engine::Debug::LogError(" Path:" + d.GetPath() + " already have value Type:" + d.valueTypeStr +
                                    " can not set Value Type:" + valueTypeStr);
            return;
        }
        bool changed = false;
        // The JSON texts are compared, so setting an equal value again causes no network traffic.
        if (d.value != *json) {
            d.value = *json;
            changed = true;
        }
        // An empty description means "keep the old one": a caller that omits the default argument
        // does not wipe the text. It also means a description can be replaced here but not
        // cleared.
        if (!description.empty() && d.discription != description) {
            d.discription = description;
            changed = true;
        }
        if (changed) Send2AllPlayer(d);
        // Without this return an updated entry would also be appended below as a duplicate.
        return;
    }
    // The push may move the vector's storage, which invalidates pointers handed out earlier by
    // GetShowInfoData.
    infoDatas.push_back(ShowInfoData{typeName, label, key, valueTypeStr, *json, description});
    Send2AllPlayer(infoDatas.back());
}

const ShowInfoData* AppInfoService::GetShowInfoData(const std::string& typeName, const std::string& label,
                                                    const std::string& key) {
    for (const auto& d : infoDatas)
        if (d.typeName == typeName && d.label == label && d.key == key) return &d;
    return nullptr;
}

void AppInfoService::Send2Client(const std::shared_ptr<Player>& player, const ShowInfoData& data) {
    // The message is dropped silently when there is no player or no net manager. The entry stays
    // in infoDatas, so a later login still delivers it.
    if (!player || !SimpleNetManager::NetServer::NetManager()) return;
    AppInfoData2Client msg;
    msg.data = data;
    SendToSession(player->session(), msg);
}

void AppInfoService::Send2AllPlayer(const ShowInfoData& data) {
    for (const auto& p : ConsolePlayers()) Send2Client(p, data);
}

// On the first start this order is also the order in the table. Since the table is static, a
// second start finds the entries and only updates them.
void AppInfoCollecter::OnStart() {
    CreateSystemInfo();
    CreateEngineInfo();
}

void AppInfoCollecter::CreateSystemInfo() {
    using engine::Screen;
    using engine::SystemInfo;
    const std::string deviceType = "Handheld";
    AddSystemInfoValue("Device", "UniqueIdentifier", SystemInfo::deviceUniqueIdentifier);
    AddSystemInfoValue("Device", "DeviceName", SystemInfo::deviceName);
    AddSystemInfoValue("Device", "DeviceModel", SystemInfo::deviceModel);
    AddSystemInfoValue("Device", "DeviceType", deviceType);
    AddSystemInfoValue("Device", "Operating System", SystemInfo::operatingSystem);
    AddSystemInfoValue("Device", "System Language", engine::Application::systemLanguage);
    // The unit makes this text: 8192 is stored as "8192MB" with type System.String, not as a
    // number.
    AddSystemInfoValue("Device", "Memory", std::to_string(SystemInfo::systemMemorySize) + "MB");
    AddSystemInfoValue("Device", "Network", std::string("ReachableViaLocalAreaNetwork"));
    AddSystemInfoValue("Display", "Resolution", std::to_string(Screen::width) + " x " + std::to_string(Screen::height));
    // The cast drops the fraction, so 160.9 is shown as "160".
    AddSystemInfoValue("Display", "DPI", std::to_string(static_cast<int>(Screen::dpi)));
    AddSystemInfoValue("Display", "Brightness", std::string("1"));
    AddSystemInfoValue("Display", "Screen Orientation", std::string("Portrait"));
    AddSystemInfoValue("Display", "Fullscreen", std::string("True"));
    AddSystemInfoValue("Display", "Screen Timeout", std::to_string(Screen::sleepTimeout));
    AddSystemInfoValue("CPU", "Processor Type", std::string("headless"));
    AddSystemInfoValue("CPU", "Processor Frequency", std::string("0MHz"));
    AddSystemInfoValue("CPU", "Processor Count", std::string("1"));
    AddSystemInfoValue("Graphics", "Graphics Device Name", std::string("headless"));
    AddSystemInfoValue("Graphics", "Device Type", deviceType);
    AddSystemInfoValue("Graphics", "Graphics Memory Size", std::string("0MB"));
    AddSystemInfoValue("Graphics", "Graphics Device ID", std::string("0"));
    AddSystemInfoValue("Graphics", "Graphics Device Version", std::string("none"));
    AddSystemInfoValue("Graphics", "Device Vendor", std::string("none"));
    // The C++ type of the argument decides the type name sent: this travels as System.Int32 and
    // the bool entries as System.Boolean, while their neighbours are System.String.
    AddSystemInfoValue("Graphics", "Max Tex Size", int32_t(0));
    AddSystemInfoValue("Graphics", "NPOT Support", std::string("None"));
    AddSystemInfoValue("Graphics", "Sparse Textures", false);
    AddSystemInfoValue("Graphics", "Compute Shaders", false);
    AddSystemInfoValue("Sensor", "Vibration", std::string("False"));
    AddSystemInfoValue("Sensor", "Location Service", std::string("False"));
    AddSystemInfoValue("Sensor", "Motion Vectors", std::string("False"));
    AddSystemInfoValue("Sensor", "Accelerometer", false);
    AddSystemInfoValue("Sensor", "Gyroscope", false);
}

void AppInfoCollecter::CreateEngineInfo() {
    using engine::Application;
    AddEngineInfoValue("Engine", "Engine Pro", std::string("False"));
    AddEngineInfoValue("Engine", "Engine Version", std::string("headless"));
    AddEngineInfoValue("Engine", "Absolute URL", std::string());
    AddEngineInfoValue("Engine", "Temporary Cache Path", Application::temporaryCachePath());
    AddEngineInfoValue("Engine", "Persistent Data Path", Application::persistentDataPath());
    AddEngineInfoValue("Engine", "Streaming Assets Path", Application::streamingAssetsPath());
    AddEngineInfoValue("Engine", "Data Path", Application::dataPath());
    AddEngineInfoValue("Engine", "Installer Name", std::string());
    AddEngineInfoValue("Engine", "Target Frame Rate", std::string("-1"));
    AddEngineInfoValue("Engine", "BuildGUID", std::string());
    AddEngineInfoValue("Engine", "Native Build", std::string("Yes"));
    // These two keys differ from the plain "Version" key added below under the same label, so the
    // console's version and the application's version are separate entries.
    AddEngineInfoValue(INFO_Label_APP, INFO_Key_Version, std::string(ServerVersionInfo::Version));
    AddEngineInfoValue(INFO_Label_APP, INFO_Key_MinClientVersion, std::string(ServerVersionInfo::MinClientVersion));
    AddEngineInfoValue(INFO_Label_APP, "Product Name", Application::productName);
    AddEngineInfoValue(INFO_Label_APP, "CompanyName", Application::companyName);
    // Company "Foo" and product "Bar" give "com.Foo.Bar"; spaces or capitals in the names are
    // kept.
    AddEngineInfoValue(INFO_Label_APP, "BundleIdentifier",
                       "com." + Application::companyName + "." + Application::productName);
    AddEngineInfoValue(INFO_Label_APP, "Version", Application::version);
    AddEngineInfoValue(INFO_Label_APP, "Current Level", engine::SceneManager::ActiveSceneName() + " (Index: 0)");
    AddEngineInfoValue(INFO_Label_APP, "Quality Level", std::string("Default (0)"));
    AddEngineInfoValue(INFO_Label_APP, "AntiAliasing", std::string("0"));
}

}  // namespace RemoteConsole
