#pragma once
// Remote invocation: the registration table of the operations a console
// client may call, their marks and parameter descriptions, and the service
// ("RemoteInvoking") that describes them at login and runs the calls.
// Main thread.

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/remote/ConsoleMessages.h"
#include "console/remote/CustomServiceBase.h"

namespace RemoteConsole {

// The mark on a callable operation.
struct RemoteInvokingAttribute {
    static constexpr const char* MethodType_Custom = "Custom";
    static constexpr const char* MethodType_System = "System";

    std::string m_methodType;
    std::string name;
    std::string description;

    std::string methodType() const { return m_methodType.empty() ? MethodType_Custom : m_methodType; }
};

// The description of one parameter.
struct ParamsDescriptionAttribute {
    std::string paramName;
    std::string paramsDescriptionName;
    std::string getDefaultValueMethodName;
    std::vector<std::string> selectItemValues;

    static const ParamsDescriptionAttribute* GetParamsDescription(
        const std::vector<ParamsDescriptionAttribute>& descriptions, const std::string& paramName);
};

// One parameter of a registered operation: its type's full name, how its
// JSON is read (nullopt when unreadable), its type's default instance as
// JSON, and the choices the type itself offers (booleans, enumerations).
struct RemoteParam {
    std::string name;
    std::string typeFullName;
    std::function<std::optional<std::any>(const std::string& json)> read;
    std::string defaultJson;
    std::vector<std::string> typeSelectItems;

    static RemoteParam String(const std::string& name);
    static RemoteParam Bool(const std::string& name);
    static RemoteParam Int(const std::string& name);
    // An enumeration sent as its number; `names` in value order from 0.
    static RemoteParam Enum(const std::string& name, const std::string& typeFullName, std::vector<std::string> names);
};

// A static operation a class offers for a parameter's current value.
struct RemoteDefaultGetter {
    std::string name;
    std::string returnTypeFullName;
    std::function<std::string()> json;  // the value as JSON; may throw
};

struct RemoteMethod {
    std::string classFullName;
    std::string methodName;
    RemoteInvokingAttribute mark;
    std::vector<RemoteParam> params;
    std::vector<ParamsDescriptionAttribute> descriptions;
    std::function<void(const std::vector<std::any>& args)> invoke;
};

class RemoteInvokingRegistry {
public:
    // Appends an operation; descriptions follow registration order.
    static void Add(RemoteMethod method);
    static void AddDefaultGetter(const std::string& classFullName, RemoteDefaultGetter getter);
    static const std::vector<RemoteMethod>& Methods();
    static const RemoteDefaultGetter* FindDefaultGetter(const std::string& classFullName, const std::string& name);
    // The program's own marked operations (done once; later calls do nothing).
    static void RegisterBuiltIns();

private:
    static std::vector<RemoteMethod>& methods();
    static std::vector<std::pair<std::string, RemoteDefaultGetter>>& getters();
};

class RemoteInvokingService : public CustomServiceBase {
public:
    // Classes and their operations, in registration order.
    std::vector<std::pair<std::string, std::vector<const RemoteMethod*>>> invokeMothodsInfos;

    std::string FunctionName() const override { return "RemoteInvoking"; }
    void OnStart() override;
    void OnStop() override;
    void OnFunctionOpen() override {}
    void OnFunctionClose() override {}
    void OnPlayerLogin(const std::shared_ptr<SimpleNetManager::Player>& player) override;
    void OnRemoteInvokingEvent(const SimpleNetCore::NetMessageData& data);

    void AddMethodInfo(const std::string& classFullName, const RemoteMethod* method);
    static MethodData Describe(const RemoteMethod& method);
    static std::string GetDefaultValueString(const RemoteMethod& method, const RemoteParam& param,
                                             const ParamsDescriptionAttribute* description);
    static std::vector<std::string> GetTypeSelectItemValues(const RemoteParam& param,
                                                            const ParamsDescriptionAttribute* description);
    // Runs one call: 0 when it ran, -1 (with the reason) when the request or an
    // argument cannot be read or the operation threw, -2 when no registered
    // operation has that class and name or the switch is off.
    UseMethod2Client Run(const UseMethod2Server& request);
};

}  // namespace RemoteConsole
