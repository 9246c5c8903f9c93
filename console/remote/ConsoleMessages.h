#pragma once
// The remote console's records and messages. Messages ending in 2Server come
// from the console client, those ending in 2Client from the application; each
// travels as its type name followed by its fields (strings as an int32 UTF-8
// byte count and the bytes, integers big-endian, a bool as one byte, lists as
// an int32 count and the items). Any thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "netlib/INetSerializable.h"

namespace RemoteConsole {

// One application-information entry, identified by typeName/label/key.
struct ShowInfoData {
    std::string typeName;
    std::string label;
    std::string key;
    std::string valueTypeStr;  // full type name, e.g. "System.String"
    std::string value;         // the value as JSON
    std::string discription;

    std::string GetPath() const { return typeName + "/" + label + "/" + key; }
    std::string ToString() const { return GetPath() + " :" + value; }
};

// One captured log message.
struct LogData {
    int32_t index = 0;
    int64_t logTime = 0;  // local time, 100 ns ticks since 0001-01-01
    std::string condition;
    std::string stackTrace;
    int32_t logType = 3;

    // "[HH:mm:ss] [index] condition", then "\n" + stackTrace when there is one.
    std::string ToString() const;
};

struct ParamsData {
    std::string descriptionName;
    std::string paraName;
    std::string paraTypeFullName;
    std::string defaultValueStr;
    std::vector<std::string> selectItemValues;
};

struct MethodData {
    std::string methodType;
    std::string showName;
    std::string description;
    std::string classFullName;
    std::string methodName;
    std::vector<ParamsData> paramsDatas;
};

class FunctionSwitch2Server : public SimpleNetCore::INetSerializable {
public:
    std::string functionName;
    bool isOpenFunction = false;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class FunctionSwitch2Client : public SimpleNetCore::INetSerializable {
public:
    std::string functionName;
    bool isOpenFunction = false;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class AppInfoData2Client : public SimpleNetCore::INetSerializable {
public:
    ShowInfoData data;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class LogData2Client : public SimpleNetCore::INetSerializable {
public:
    LogData data;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class ClearLog2Server : public SimpleNetCore::INetSerializable {
public:
    void Serialize(SimpleNetCore::NetDataWriter&) const override {}
    void Deserialize(SimpleNetCore::NetDataReader&) override {}
};

class MethodData2Client : public SimpleNetCore::INetSerializable {
public:
    MethodData data;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

// A call of a marked operation. A request that cannot be read (truncated,
// fewer values than names, a name twice) does not throw: it keeps the reason
// in `readError`, so the service can answer it.
class UseMethod2Server : public SimpleNetCore::INetSerializable {
public:
    std::string classFullName;
    std::string methodName;
    std::map<std::string, std::string> paramNameValues;
    std::string readError;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class UseMethod2Client : public SimpleNetCore::INetSerializable {
public:
    int32_t code = 0;
    std::string error;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

}  // namespace RemoteConsole
