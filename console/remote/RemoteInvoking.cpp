/*
 * Offers a table of operations to console clients and runs the one a client names. Each table
 * entry joins a class and method name, parameter readers and a callable. OnStart groups the
 * entries by class, OnPlayerLogin describes them to the new client, and Run looks up a request,
 * converts its JSON values and calls the operation. The service keeps pointers into the table's
 * vector, so entries have to be added before OnStart; a later Add may move the elements and leave
 * those pointers dangling.
 */
#include "console/remote/RemoteInvoking.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <stdexcept>

#include "app/ApplicationManager.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "netfw/flow/GamePrepareFlowController.h"
#include "netfw/flow/HotupdateFlowItem.h"
#include "netlib/MessageDispatcher.h"
#include "netlib/ReflectJsonUtils.h"

MUSEUM_REGISTER_TYPE(RemoteConsole::RemoteInvokingService, RemoteConsole::CustomServiceBase);

namespace RemoteConsole {

using SimpleNetManager::MessageHandlerDelegate;
using SimpleNetManager::Player;
using SimpleNetManager::ReflectJsonUtils;

// ---- marks

const ParamsDescriptionAttribute* ParamsDescriptionAttribute::GetParamsDescription(
    const std::vector<ParamsDescriptionAttribute>& descriptions, const std::string& paramName) {
    // The first description with the name wins. The result points into the caller's vector and
    // lives no longer than that; null means the parameter has no description.
    for (const auto& d : descriptions)
        if (d.paramName == paramName) return &d;
    return nullptr;
}

namespace {
// A parameter of one plain type, read from its JSON value.
template <class T>
RemoteParam PlainParam(const std::string& name, const char* typeFullName, const T& defaultValue,
                       std::vector<std::string> selectItems) {
    // The reader puts exactly a T into the any, and the operation must take it out with any_cast
    // of the same T. A mismatch throws bad_any_cast, which Run turns into code -1. A text that
    // cannot be read gives nullopt instead of an exception.
    return RemoteParam{name, typeFullName,
                       [](const std::string& json) -> std::optional<std::any> {
                           auto v = ReflectJsonUtils::FromJsonValue<T>(json);
                           if (!v) return std::nullopt;
                           return std::any(*v);
                       },
                       ReflectJsonUtils::ToJson(defaultValue), std::move(selectItems)};
}
}  // namespace

RemoteParam RemoteParam::String(const std::string& name) {
    return PlainParam(name, "System.String", std::string(), {});
}

RemoteParam RemoteParam::Bool(const std::string& name) {
    // The two choices belong to the type, so GetTypeSelectItemValues prefers them to any list in a
    // description.
    return PlainParam(name, "System.Boolean", false, {"true", "false"});
}

RemoteParam RemoteParam::Int(const std::string& name) { return PlainParam(name, "System.Int32", int32_t(0), {}); }

// The value handed on is the position in names as an int32_t, so the names must stand in the order
// of the enum's values, from 0 without gaps. For logType, both 2 and "Warning" give 2, while 5 and
// "warning" are refused.
RemoteParam RemoteParam::Enum(const std::string& name, const std::string& typeFullName,
                              std::vector<std::string> names) {
    // The reader outlives this call and needs its own list, because names itself is moved into the
    // choices at the end.
    const std::vector<std::string> copy = names;
    return RemoteParam{name, typeFullName,
                       [copy](const std::string& json) -> std::optional<std::any> {
                           // With exceptions turned off, a malformed text gives a discarded value
                           // that is neither integer nor string, so it ends at nullopt like true
                           // or 1.5.
                           const auto j = nlohmann::json::parse(json, nullptr, false);
                           if (j.is_number_integer()) {
                               const auto v = j.get<int64_t>();
                               // The range is tested in 64 bits before the value is narrowed, so a
                               // large number cannot wrap round into a valid position.
                               if (v >= 0 && v < static_cast<int64_t>(copy.size())) return std::any(int32_t(v));
                           } else if (j.is_string()) {
                               for (size_t i = 0; i < copy.size(); ++i)
                                   if (copy[i] == j.get<std::string>()) return std::any(int32_t(i));
                           }
                           return std::nullopt;
                       },
                       "0", std::move(names)};
}

// ---- table

std::vector<RemoteMethod>& RemoteInvokingRegistry::methods() {
    // A local static is built on first use, so static initializers in other files can add entries
    // whatever order the files are initialized in.
    static std::vector<RemoteMethod> s_methods;
    return s_methods;
}

std::vector<std::pair<std::string, RemoteDefaultGetter>>& RemoteInvokingRegistry::getters() {
    static std::vector<std::pair<std::string, RemoteDefaultGetter>> s_getters;
    return s_getters;
}

void RemoteInvokingRegistry::Add(RemoteMethod method) { methods().push_back(std::move(method)); }

void RemoteInvokingRegistry::AddDefaultGetter(const std::string& classFullName, RemoteDefaultGetter getter) {
    getters().emplace_back(classFullName, std::move(getter));
}

// The built-in operations join on the first read, behind whatever Add has stored by then. The
// result is the live table, not a copy.
const std::vector<RemoteMethod>& RemoteInvokingRegistry::Methods() {
    RegisterBuiltIns();
    return methods();
}

// Both the class and the getter name must match. The pointer stays valid until another getter is
// added.
const RemoteDefaultGetter* RemoteInvokingRegistry::FindDefaultGetter(const std::string& classFullName,
                                                                     const std::string& name) {
    for (const auto& [c, g] : getters())
        if (c == classFullName && g.name == name) return &g;
    return nullptr;
}

// ---- the program's operations

namespace {

// These class names are lookup keys as well as labels: clients receive them in the method data,
// and Run compares them with the classFullName of a request.
const char* c_system = "RemoteConsole.RemoteInvoking_SystemFunction";
const char* c_panel = "ConsolePanelFunction_Interaction";
const char* c_frame = "Frame";

// Trims both ends; a text of blanks alone gives "".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void logWithType(const std::string& content, int32_t type) {
    switch (static_cast<engine::LogType>(type)) {
        // Errors and warnings have their own log calls; the other types are passed on with their
        // type. The Enum reader has already limited the number to the listed names.
        case engine::LogType::Error: engine::Debug::LogError(content); break;
        case engine::LogType::Warning: engine::Debug::LogWarning(content); break;
        default: engine::Debug::LogFormat(static_cast<engine::LogType>(type), content); break;
    }
}

// Download addresses must be http(s): anything else fails the call.
void requireHttpAddress(const std::string& address) {
    std::string scheme;
    for (char c : address.substr(0, 8)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool http = scheme.rfind("http://", 0) == 0 && address.size() > 7;
    const bool https = scheme.rfind("https://", 0) == 0 && address.size() > 8;
    bool clean = true;
    // Refuses blanks, control characters and 0x7f anywhere in the address. Reading the bytes as
    // unsigned keeps those above 0x7f from comparing as negative numbers.
    for (unsigned char c : address) clean = clean && c > 0x20 && c != 0x7f;
    if (!(http || https) || !clean) throw std::invalid_argument("only http(s) addresses are accepted");
}

}  // namespace

void RemoteInvokingRegistry::RegisterBuiltIns() {
    static bool s_done = false;
    if (s_done) return;
    // Methods() comes through here on each read; the flag keeps the operations from being added
    // again.
    s_done = true;

    Add(RemoteMethod{c_system, "Log", {RemoteInvokingAttribute::MethodType_System, "Log", "Print a Log"},
                     {RemoteParam::String("content"),
                      RemoteParam::Enum("logType", "Engine.LogType", {"Error", "Assert", "Warning", "Log", "Exception"})},
                     {ParamsDescriptionAttribute{"content", "Log content", "", {}}},
                     [](const std::vector<std::any>& a) {
                         // The positions in a follow the parameter list above: a[0] is content,
                         // a[1] is logType. Reordering the parameters means changing these indexes
                         // too.
                         logWithType(std::any_cast<std::string>(a[0]), std::any_cast<int32_t>(a[1]));
                     }});
    Add(RemoteMethod{c_system, "ClearPreferences",
                     {RemoteInvokingAttribute::MethodType_System, "Clear Preferences", "Deletes all preferences"},
                     {},
                     {},
                     [](const std::vector<std::any>&) {
                         // The whole store is emptied, including the values other operations here
                         // save and the log switch. With its preference gone, LogService takes the
                         // engine logger's state at its next start.
                         engine::PlayerPrefs::DeleteAll();
                         engine::PlayerPrefs::Save();
                     }});

    // The mode is checked before it is stored: a text that names no mode
    // fails the call and leaves the stored mode as it was.
    Add(RemoteMethod{c_panel, "SetAppMode", {c_frame, "设置程序运行模式", ""},
                     {RemoteParam::String("m_AppMode")},
                     {ParamsDescriptionAttribute{"m_AppMode", "", "", {" Developing", "QA", "Release"}}},
                     [](const std::vector<std::any>& a) {
                         const std::string text = std::any_cast<std::string>(a[0]);
                         // The first choice offered, " Developing", begins with a blank, so the
                         // text is trimmed before it is parsed.
                         const AppMode mode = ApplicationManager::ParseAppMode(trim(text));
                         engine::PlayerPrefs::SetString("AppMode", text);
                         engine::PlayerPrefs::Save();
                         // With a running application the mode changes at once; without an
                         // instance only the preference is set.
                         if (auto* app = ApplicationManager::Instance()) app->m_AppMode = mode;
                     }});
    Add(RemoteMethod{c_panel, "SetServerTestMode", {c_frame, "大区测试模式开关", ""},
                     {RemoteParam::Bool("isTestMode"), RemoteParam::String("testNetAreaURL")},
                     {ParamsDescriptionAttribute{"testNetAreaURL", "测试大区地址", "", {}}},
                     [](const std::vector<std::any>& a) {
                         const bool on = std::any_cast<bool>(a[0]);
                         const std::string url = std::any_cast<std::string>(a[1]);
                         // Checked before anything is changed, so a refused address leaves the
                         // test mode as it was. An empty address skips the check, which lets the
                         // mode be switched without one.
                         if (!url.empty()) requireHttpAddress(url);
                         GamePrepareFlowController::SetServerTestMode(on, url);
                         engine::PlayerPrefs::Save();
                         engine::Debug::Log(std::string("Console SetServerTestMode: test mode ") + (on ? "on" : "off") +
                                            (url.empty() ? std::string() : ", region list address " + url));
                     }});
    // The getter runs whenever the method is described, so a client sees the path stored at its
    // login. Its declared type has to equal the parameter's, or GetDefaultValueString ignores it.
    AddDefaultGetter(c_panel, RemoteDefaultGetter{"GetNowHotUpdateTestPath", "System.String", [] {
                                                      return ReflectJsonUtils::ToJson(engine::PlayerPrefs::GetString(
                                                          HotupdateFlowItem::P_SelectHotUpdateTestPath, ""));
                                                  }});
    // An empty path takes the test path back (the downloaded one applies again).
    Add(RemoteMethod{c_panel, "SetHotUpdateTestPath", {c_frame, "设置热更新测试地址", ""},
                     {RemoteParam::String("testPath")},
                     {ParamsDescriptionAttribute{"testPath", "热更新地址", "GetNowHotUpdateTestPath", {}}},
                     [](const std::vector<std::any>& a) {
                         const std::string path = std::any_cast<std::string>(a[0]);
                         // The throw comes before the store, so a refused path keeps the previous
                         // one.
                         if (!path.empty()) requireHttpAddress(path);
                         engine::PlayerPrefs::SetString(HotupdateFlowItem::P_SelectHotUpdateTestPath, path);
                         engine::PlayerPrefs::Save();
                         engine::Debug::Log("Console SetHotUpdateTestPath: " + (path.empty() ? "(none)" : path));
                     }});
    AddDefaultGetter(c_panel, RemoteDefaultGetter{"GetCurrentCountryCode", "System.String", [] {
                                                      return ReflectJsonUtils::ToJson(
                                                          engine::PlayerPrefs::GetString("country_Code", ""));
                                                  }});
    // The four codes are choices for the client to show; the reader takes any other string as
    // well. The preselected value is the stored code, or "" when none is set.
    Add(RemoteMethod{c_panel, "SetDeviceLoginCountryCode", {c_frame, "设置登录地区Country Code(IOS-3166)", ""},
                     {RemoteParam::String("countryCode")},
                     {ParamsDescriptionAttribute{"countryCode", "国家码", "GetCurrentCountryCode",
                                                 {"CN", "TW", "US", "DE"}}},
                     [](const std::vector<std::any>& a) {
                         engine::PlayerPrefs::SetString("country_Code", std::any_cast<std::string>(a[0]));
                         engine::PlayerPrefs::Save();
                     }});
}

// ---- service

void RemoteInvokingService::AddMethodInfo(const std::string& classFullName, const RemoteMethod* method) {
    // Classes stay in the order of their first entry, and methods in table order within a class;
    // clients receive them in that order.
    for (auto& [c, list] : invokeMothodsInfos)
        if (c == classFullName) {
            list.push_back(method);
            return;
        }
    invokeMothodsInfos.emplace_back(classFullName, std::vector<const RemoteMethod*>{method});
}

void RemoteInvokingService::OnStart() {
    // A service that is started again would otherwise list each method twice.
    invokeMothodsInfos.clear();
    // The loop variable must be a reference: the address of a copy would be invalid after each
    // round.
    for (const auto& m : RemoteInvokingRegistry::Methods()) AddMethodInfo(m.classFullName, &m);
    if (auto* d = Dispatcher())
        d->RegisterMsgEvent<UseMethod2Server>(
            MessageHandlerDelegate::Bind(this, &RemoteInvokingService::OnRemoteInvokingEvent));
}

void RemoteInvokingService::OnStop() {
    // Takes off the login and switch hooks of the base; only the hook added in OnStart is left to
    // remove here.
    CustomServiceBase::OnStop();
    if (auto* d = Dispatcher())
        d->UnregisterMsgEvent<UseMethod2Server>(
            MessageHandlerDelegate::Bind(this, &RemoteInvokingService::OnRemoteInvokingEvent));
}

// Prefers the getter named in the description and falls back to the parameter's fixed default when
// no getter is named or found, its type differs or it throws. For countryCode,
// GetCurrentCountryCode returns System.String like the parameter, so the stored code is used.
std::string RemoteInvokingService::GetDefaultValueString(const RemoteMethod& method, const RemoteParam& param,
                                                         const ParamsDescriptionAttribute* description) {
    if (description && !description->getDefaultValueMethodName.empty()) {
        const RemoteDefaultGetter* g =
            RemoteInvokingRegistry::FindDefaultGetter(method.classFullName, description->getDefaultValueMethodName);
        if (g && g->returnTypeFullName != param.typeFullName) {
            engine::Debug::LogError("GetDefaultValueString Method:" + method.classFullName + "." + g->name +
                                    " ReturnType(" + g->returnTypeFullName + ") is different from parameterType(" +
                                    param.typeFullName + ")");
        } else if (g) {
            try {
                return g->json();
            } catch (const std::exception& e) {
                engine::Debug::LogError(e.what());
            }
        }
    }
    return param.defaultJson;
}

std::vector<std::string> RemoteInvokingService::GetTypeSelectItemValues(
    const RemoteParam& param, const ParamsDescriptionAttribute* description) {
    // Choices that come with the type win. A description's list counts only for strings, so an Int
    // parameter gets no choices even if its description has some.
    if (!param.typeSelectItems.empty()) return param.typeSelectItems;
    if (param.typeFullName == "System.String" && description) return description->selectItemValues;
    return {};
}

MethodData RemoteInvokingService::Describe(const RemoteMethod& m) {
    MethodData d;
    d.methodType = m.mark.methodType();
    d.showName = m.mark.name;
    d.description = m.mark.description;
    d.classFullName = m.classFullName;
    d.methodName = m.methodName;
    for (const auto& p : m.params) {
        // Null for a parameter without a description, such as logType of Log; its descriptionName
        // is then empty.
        const auto* desc = ParamsDescriptionAttribute::GetParamsDescription(m.descriptions, p.name);
        ParamsData pd;
        pd.descriptionName = desc ? desc->paramsDescriptionName : std::string();
        pd.paraName = p.name;
        pd.paraTypeFullName = p.typeFullName;
        // A default that cannot be built leaves defaultValueStr unset, but the parameter and its
        // method are still sent.
        try {
            pd.defaultValueStr = GetDefaultValueString(m, p, desc);
        } catch (const std::exception& e) {
            engine::Debug::LogError(m.classFullName + "." + m.methodName + "\n" + e.what());
        }
        pd.selectItemValues = GetTypeSelectItemValues(p, desc);
        d.paramsDatas.push_back(std::move(pd));
    }
    return d;
}

// Sends one message for each method, also while the function is switched off; Run is where the
// switch takes effect. The caller, OnPlayerLoginEvent, has already ruled out a null player.
void RemoteInvokingService::OnPlayerLogin(const std::shared_ptr<Player>& player) {
    for (const auto& [c, list] : invokeMothodsInfos)
        for (const RemoteMethod* m : list) {
            MethodData2Client msg;
            msg.data = Describe(*m);
            SendToSession(player->session(), msg);
        }
}

// Code -1 stands for an unreadable request, a bad argument or an operation that threw, and comes
// with the error text. Code -2 means no such method, without a text. On success the reply keeps
// its initial values.
UseMethod2Client RemoteInvokingService::Run(const UseMethod2Server& request) {
    UseMethod2Client reply;
    if (!request.readError.empty()) {
        engine::Debug::LogError(request.readError);
        reply.code = -1;
        reply.error = request.readError;
        return reply;
    }
    const RemoteMethod* method = nullptr;
    // While the function is off the search is skipped, so a client gets the same -2 as for an
    // unknown method.
    if (isOpenFunction)
        for (const auto& [c, list] : invokeMothodsInfos) {
            if (c != request.classFullName) continue;
            for (const RemoteMethod* m : list)
                if (m->methodName == request.methodName) {
                    method = m;
                    // Methods are told apart by name alone: of two with the same name in a class,
                    // only the first can be reached.
                    break;
                }
            // AddMethodInfo keeps a single group for each class, so no later group can match.
            break;
        }
    if (!method) {
        reply.code = -2;
        return reply;
    }
    try {
        std::vector<std::any> args;
        // Arguments are collected in declared order, whatever the order in the request, and names
        // the method does not know are ignored. Defaults are not filled in: SetServerTestMode with
        // isTestMode alone fails with "missing parameter: testNetAreaURL".
        for (const auto& p : method->params) {
            auto it = request.paramNameValues.find(p.name);
            if (it == request.paramNameValues.end()) throw std::invalid_argument("missing parameter: " + p.name);
            auto value = p.read(it->second);
            if (!value) throw std::invalid_argument("parameter " + p.name + " cannot be read as " + p.typeFullName);
            args.push_back(std::move(*value));
        }
        // Reached only after each argument has been read, so a bad value never leaves an operation
        // half done. If the operation itself throws, what it did before that stays.
        method->invoke(args);
    } catch (const std::exception& e) {
        engine::Debug::LogError(request.classFullName + "." + request.methodName + ": " + e.what());
        reply.code = -1;
        reply.error = e.what();
        return reply;
    }
    return reply;
}

void RemoteInvokingService::OnRemoteInvokingEvent(const SimpleNetCore::NetMessageData& data) {
    // The operation runs inside the message handler, and the reply goes to the asking session once
    // it has finished.
    SendToSession(data.session, Run(data.GetMessage<UseMethod2Server>()));
}

}  // namespace RemoteConsole
