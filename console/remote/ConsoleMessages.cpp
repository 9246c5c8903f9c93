/*
 * Writes the console's messages to the wire and reads them back. The fields carry no tags, so each
 * Serialize and its Deserialize must handle the same fields in the same order and width; a change
 * to one side needs the same change in the other and in the peer program. Lists are preceded by
 * their count. Most readers let a read error propagate, while UseMethod2Server stores it in the
 * message.
 */
#include "console/remote/ConsoleMessages.h"

#include <ctime>
#include <stdexcept>

#include "engine/TypeRegistry.h"
#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"

// Messages travel under their type name, so each one is registered here, including
// ClearLog2Server, which has no fields.
MUSEUM_REGISTER_TYPE(RemoteConsole::FunctionSwitch2Server, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::FunctionSwitch2Client, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::AppInfoData2Client, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::LogData2Client, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::ClearLog2Server, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::MethodData2Client, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::UseMethod2Server, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(RemoteConsole::UseMethod2Client, SimpleNetCore::INetSerializable);

namespace RemoteConsole {

using SimpleNetCore::NetDataReader;
using SimpleNetCore::NetDataWriter;

std::string LogData::ToString() const {
    constexpr int64_t ticksPerSecond = 10'000'000;
    // The division gives whole seconds and the remainder drops the date. A logTime of
    // 452,250,000,000 ticks is 45225 s, which prints as 12:33:45: 45225 / 3600 = 12, 45225 / 60 %
    // 60 = 33 and 45225 % 60 = 45.
    const int64_t secondsOfDay = (logTime / ticksPerSecond) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(secondsOfDay / 3600), int(secondsOfDay / 60 % 60),
                  int(secondsOfDay % 60));
    std::string s = std::string("[") + buf + "]" + " [" + std::to_string(index) + "] " + condition;
    if (!stackTrace.empty()) s += "\n" + stackTrace;
    return s;
}

namespace {
// Both switch messages: the function's name, then its state.
void PutSwitch(NetDataWriter& w, const std::string& functionName, bool isOpenFunction) {
    // GetSwitch reads in this order. Both directions share the pair, so their layouts cannot drift
    // apart.
    w.Put(functionName);
    w.Put(isOpenFunction);
}
void GetSwitch(NetDataReader& r, std::string& functionName, bool& isOpenFunction) {
    functionName = r.GetString();
    isOpenFunction = r.GetBool();
}
}  // namespace

void FunctionSwitch2Server::Serialize(NetDataWriter& w) const { PutSwitch(w, functionName, isOpenFunction); }
void FunctionSwitch2Server::Deserialize(NetDataReader& r) { GetSwitch(r, functionName, isOpenFunction); }
void FunctionSwitch2Client::Serialize(NetDataWriter& w) const { PutSwitch(w, functionName, isOpenFunction); }
void FunctionSwitch2Client::Deserialize(NetDataReader& r) { GetSwitch(r, functionName, isOpenFunction); }

void AppInfoData2Client::Serialize(NetDataWriter& w) const {
    w.Put(data.typeName);
    w.Put(data.label);
    w.Put(data.key);
    w.Put(data.valueTypeStr);
    w.Put(data.value);
    w.Put(data.discription);
}
void AppInfoData2Client::Deserialize(NetDataReader& r) {
    data.typeName = r.GetString();
    data.label = r.GetString();
    data.key = r.GetString();
    data.valueTypeStr = r.GetString();
    data.value = r.GetString();
    data.discription = r.GetString();
}

void LogData2Client::Serialize(NetDataWriter& w) const {
    w.Put(data.index);
    // logTime is 64 bits wide and must be read with GetLong; GetInt would take half of it and
    // shift every later field.
    w.Put(data.logTime);
    w.Put(data.condition);
    w.Put(data.stackTrace);
    w.Put(data.logType);
}
void LogData2Client::Deserialize(NetDataReader& r) {
    data.index = r.GetInt();
    data.logTime = r.GetLong();
    data.condition = r.GetString();
    data.stackTrace = r.GetString();
    data.logType = r.GetInt();
}

void MethodData2Client::Serialize(NetDataWriter& w) const {
    w.Put(data.methodType);
    w.Put(data.showName);
    w.Put(data.description);
    w.Put(data.classFullName);
    w.Put(data.methodName);
    // The count goes out as int32_t, not size_t, so its width is the same on every platform and
    // matches GetInt on the reading side.
    w.Put(int32_t(data.paramsDatas.size()));
    for (const auto& p : data.paramsDatas) {
        w.Put(p.descriptionName);
        w.Put(p.paraName);
        w.Put(p.paraTypeFullName);
        w.Put(p.defaultValueStr);
        w.Put(p.selectItemValues);
    }
}
void MethodData2Client::Deserialize(NetDataReader& r) {
    data.methodType = r.GetString();
    data.showName = r.GetString();
    data.description = r.GetString();
    data.classFullName = r.GetString();
    data.methodName = r.GetString();
    // The count comes from the peer and is checked before the loop relies on it. With 100 bytes
    // left at most 5 parameters pass; a larger or negative count throws.
    const int32_t n = r.GetInt();
    // Each parameter takes at least five counts of four bytes.
    if (n < 0 || n > r.AvailableBytes() / 20) throw std::runtime_error("bad parameter count");
    // A message object may be read into more than once, so parameters from an earlier read must go
    // first.
    data.paramsDatas.clear();
    for (int32_t i = 0; i < n; ++i) {
        ParamsData p;
        p.descriptionName = r.GetString();
        p.paraName = r.GetString();
        p.paraTypeFullName = r.GetString();
        p.defaultValueStr = r.GetString();
        p.selectItemValues = r.GetStringArray();
        data.paramsDatas.push_back(std::move(p));
    }
}

void UseMethod2Server::Serialize(NetDataWriter& w) const {
    w.Put(classFullName);
    w.Put(methodName);
    // The map is split into two parallel lists in key order: {a: 1, b: 2} is sent as [a, b] and
    // [1, 2]. Position alone links a name to its value.
    std::vector<std::string> names, values;
    for (const auto& [n, v] : paramNameValues) {
        names.push_back(n);
        values.push_back(v);
    }
    w.Put(names);
    w.Put(values);
}
void UseMethod2Server::Deserialize(NetDataReader& r) {
    // An empty readError marks a good read, so the reason left by an earlier failure has to be
    // cleared.
    readError.clear();
    paramNameValues.clear();
    try {
        classFullName = r.GetString();
        methodName = r.GetString();
        const std::vector<std::string> names = r.GetStringArray();
        const std::vector<std::string> values = r.GetStringArray();
        // Three names with two values are refused, since names[2] would have no partner. Surplus
        // values are tolerated and ignored.
        if (values.size() < names.size())
            throw std::runtime_error("UseMethod2Server: " + std::to_string(names.size()) + " parameter names but " +
                                     std::to_string(values.size()) + " values");
        // emplace does not overwrite, so a repeated name is noticed here instead of one value
        // silently replacing the other.
        for (size_t i = 0; i < names.size(); ++i)
            if (!paramNameValues.emplace(names[i], values[i]).second)
                throw std::runtime_error("UseMethod2Server: parameter name twice: " + names[i]);
    } catch (const std::exception& e) {
        // The loop may have stored some pairs before it failed; dropping them keeps a partial
        // argument list from being used. classFullName and methodName keep whatever was read, so
        // check readError before using them.
        paramNameValues.clear();
        readError = e.what();
    }
}

void UseMethod2Client::Serialize(NetDataWriter& w) const {
    w.Put(code);
    w.Put(error);
}
void UseMethod2Client::Deserialize(NetDataReader& r) {
    code = r.GetInt();
    error = r.GetString();
}

}  // namespace RemoteConsole
