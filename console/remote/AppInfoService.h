/*
 * Turns typed values into JSON table entries and sorts them into named groups. A call to a
 * collecter helper passes down to AppInfoService::AddInfoValue, whose overloads reduce the value
 * to an optional. The template at the end serialises it, takes the matching type name from
 * InfoTypeName and hands both to AddInfoJson. The helpers are static and share infoDatas, so
 * callers need no service object.
 */
#pragma once
// The application-information table ("AppInfo"): process-wide entries that
// reach each console client at login, and every later change as it happens.
// AppInfoCollecter writes the system and engine facts when the server starts;
// GameInfoCollecter holds the application's own groups. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/remote/ConsoleMessages.h"
#include "console/remote/CustomServiceBase.h"

namespace RemoteConsole {

// The full type name a value travels with.
template <class T>
struct InfoTypeName;
// The primary template has no definition, so AddInfoValue with a type not listed here, such as
// uint32_t, fails to compile. A new value type needs its own specialization.
template <> struct InfoTypeName<std::string> { static constexpr const char* value = "System.String"; };
template <> struct InfoTypeName<int32_t> { static constexpr const char* value = "System.Int32"; };
template <> struct InfoTypeName<int64_t> { static constexpr const char* value = "System.Int64"; };
template <> struct InfoTypeName<bool> { static constexpr const char* value = "System.Boolean"; };
template <> struct InfoTypeName<float> { static constexpr const char* value = "System.Single"; };
template <> struct InfoTypeName<double> { static constexpr const char* value = "System.Double"; };

class AppInfoService : public CustomServiceBase {
public:
    // Being static, the entries outlive any single service object or connection. AddInfoJson keeps
    // each path unique; code that edits the list directly bypasses that check and sends nothing to
    // clients.
    static inline std::vector<ShowInfoData> infoDatas;

    std::string FunctionName() const override { return "AppInfo"; }
    // Opening or closing the function changes nothing here: entries are sent at login and on
    // change in either state.
    void OnFunctionClose() override {}
    void OnFunctionOpen() override {}
    void OnPlayerLogin(const std::shared_ptr<SimpleNetManager::Player>& player) override;

    // Adds or updates an entry (an entry never changes its type); a change is
    // sent to every logged-in client. Errors are logged, the list unchanged.
    template <class T>
    static void AddInfoValue(const std::string& typeName, const std::string& label, const std::string& key,
                             const std::optional<T>& value, const std::string& description = "");
    // An argument that is already a std::optional picks the overload above, which is more
    // specialized. That is why the forwarding call below ends there instead of calling itself.
    template <class T>
    static void AddInfoValue(const std::string& typeName, const std::string& label, const std::string& key,
                             const T& value, const std::string& description = "") {
        AddInfoValue(typeName, label, key, std::optional<T>(value), description);
    }
    // A null pointer becomes an absent value, which AddInfoJson logs and rejects; building a
    // std::string from null would be undefined behaviour. String literals land here too, because a
    // non-template wins over an equally good template, and so they are stored as System.String.
    static void AddInfoValue(const std::string& typeName, const std::string& label, const std::string& key,
                             const char* value, const std::string& description = "") {
        AddInfoValue(typeName, label, key, value ? std::optional<std::string>(value) : std::nullopt, description);
    }
    // The value already as JSON with its type name; nullopt stands for an absent value.
    static void AddInfoJson(const std::string& typeName, const std::string& label, const std::string& key,
                            const std::optional<std::string>& json, const std::string& valueTypeStr,
                            const std::string& description);

    // Returns null when no entry matches. The pointer leads into infoDatas, so use it before
    // another entry is added.
    static const ShowInfoData* GetShowInfoData(const std::string& typeName, const std::string& label,
                                               const std::string& key);
    static void Send2Client(const std::shared_ptr<SimpleNetManager::Player>& player, const ShowInfoData& data);
    static void Send2AllPlayer(const ShowInfoData& data);
};

class AppInfoCollecter : public SimpleNetManager::ServiceBase {
public:
    // Group names are the first part of an entry's path, so changing one gives its entries a new
    // identity.
    static constexpr const char* TypeName_SystemInfo = "System Info";
    static constexpr const char* TypeName_EngineInfo = "Engine Info";
    static constexpr const char* TypeName_CustomInfo = "Custom Info";
    static constexpr const char* INFO_Label_APP = "App";
    static constexpr const char* INFO_Key_Version = "EngineRemoteConsole Version";
    static constexpr const char* INFO_Key_MinClientVersion = "EngineRemoteConsole Client Version Required";

    void OnStart() override;
    static void CreateSystemInfo();
    static void CreateEngineInfo();

    // T is deduced from the value and fixes the entry's type: 5.0f is stored as System.Single but
    // 5.0 as System.Double, and a later call with the other one is rejected.
    template <class T>
    static void AddSystemInfoValue(const std::string& label, const std::string& key, const T& value,
                                   const std::string& description = "") {
        AppInfoService::AddInfoValue(TypeName_SystemInfo, label, key, value, description);
    }
    template <class T>
    static void AddEngineInfoValue(const std::string& label, const std::string& key, const T& value,
                                   const std::string& description = "") {
        AppInfoService::AddInfoValue(TypeName_EngineInfo, label, key, value, description);
    }
    template <class T>
    static void AddCustomInfoValue(const std::string& label, const std::string& key, const T& value,
                                   const std::string& description = "") {
        AppInfoService::AddInfoValue(TypeName_CustomInfo, label, key, value, description);
    }
};

// The application's own entries, all in the group "Custom Info".
class GameInfoCollecter {
public:
    // For example, key "Level" ends up at the path "Custom Info/Player/Level".
    template <class T>
    static void AddPlayerInfoValue(const std::string& key, const T& value, const std::string& description = "") {
        AppInfoCollecter::AddCustomInfoValue("Player", key, value, description);
    }
    template <class T>
    static void AddNetworkStateInfoValue(const std::string& key, const T& value, const std::string& description = "") {
        AppInfoCollecter::AddCustomInfoValue("NetworkState", key, value, description);
    }
    // The label equals INFO_Label_APP, but the entries do not clash with the engine's, because the
    // group name is part of the identity.
    template <class T>
    static void AddAppInfoValue(const std::string& key, const T& value, const std::string& description = "") {
        AppInfoCollecter::AddCustomInfoValue("App", key, value, description);
    }
    // The label is free; passing "Player" reaches the same entries as AddPlayerInfoValue.
    template <class T>
    static void AddCustomInfoValue(const std::string& label, const std::string& key, const T& value,
                                   const std::string& description = "") {
        AppInfoCollecter::AddCustomInfoValue(label, key, value, description);
    }
};

}  // namespace RemoteConsole

#include "netlib/ReflectJsonUtils.h"

// The definition sits in the header because each caller instantiates it for its own T, and after
// the include above because it needs ToJson.
template <class T>
void RemoteConsole::AppInfoService::AddInfoValue(const std::string& typeName, const std::string& label,
                                                 const std::string& key, const std::optional<T>& value,
                                                 const std::string& description) {
    std::optional<std::string> json;
    // Without a value json stays nullopt, and the error is left to AddInfoJson, which logs it with
    // the entry's names.
    if (value) json = SimpleNetManager::ReflectJsonUtils::ToJson(*value);
    AddInfoJson(typeName, label, key, json, InfoTypeName<T>::value, description);
}
