#pragma once
// Base of every game-server message. A request encodes itself as one text
// line into the frame writer (Encode); a reply or push is decoded by a fresh
// object from the frame's JSON parameters (Decode) and then raises its message
// id on the game event bus with itself as the argument (Process).
//
// Decode throws ProtocolDecodeError when the parameters are missing or do not
// fit the message's fields; whoever processes the frame logs it and drops the
// message. Main thread only.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class Reader;  // game/Reader.h: GetParams() -> std::optional<std::string>, MsgId()
class Writer;  // game/Writer.h: WriteString(const std::string&)

class IDecoder {
public:
    virtual ~IDecoder() = default;
    virtual void Decode(Reader& reader) = 0;
};

class IEncoder {
public:
    virtual ~IEncoder() = default;
    virtual void Encode(Writer& writer) = 0;
};

// Parameters absent or not fitting the message's fields.
class ProtocolDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BaseProtocol : public IDecoder, public IEncoder {
public:
    ~BaseProtocol() override = default;

    // Logs "can't get Protocol" and answers "0"; nothing overrides or calls it.
    virtual std::string GetProtocol();
    // Base: nothing to read.
    void Decode(Reader& reader) override;
    // Base: nothing to write.
    void Encode(Writer& writer) override;
    // What to do once decoded: replies and pushes raise msgId on EventHelper.
    virtual void Process(const std::string& msgId) = 0;
    // The server answers the request (the connection's idle time-out then
    // runs until some message arrives); false for the few it does not.
    virtual bool AwaitsReply() const { return true; }
};

// Builds a message object of one class and decodes it from the current frame;
// throws what Decode throws.
using ProtocolFactory = std::function<std::unique_ptr<BaseProtocol>(Reader& reader)>;

template <class T>
ProtocolFactory ProtocolFactoryOf() {
    return [](Reader& reader) -> std::unique_ptr<BaseProtocol> {
        auto message = std::make_unique<T>();
        // A fresh object that a failure discards can be decoded in place.
        if constexpr (requires { message->DecodeFresh(reader); })
            message->DecodeFresh(reader);
        else
            message->Decode(reader);
        return message;
    };
}
