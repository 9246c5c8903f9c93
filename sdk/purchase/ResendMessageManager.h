#pragma once
// The per-user resend queue: a request waits here until a reply of its
// removal type (and, when the reply names a receipt, of its receipt) arrives,
// and is sent again every 2 seconds of sending time while a user is logged
// in. The queue is kept in the record table "ResendMsgFile" under the user's
// id, rewritten on every change. Main thread only.
//
// Init (from the login controller's start-up) subscribes Update to the
// frame tick, MessageReceiveCallBack to every received framework message of
// the input bus and OnUserLogin to the login controller's replies; the
// login controller sets `startResend`.

#include <optional>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "app/JsonUtils.h"
#include "engine/TypeRegistry.h"

class ResendMessageManager {
public:
    static constexpr const char* ResendMsgFile = "ResendMsgFile";

    struct ResendMessage {
        std::string removeMT;  // the message type whose arrival removes the entry
        std::string mt;        // the request's message type
        std::string content;   // the request as JSON: never logged
        // Kept, never sent. No member initialiser: clang 14 would not see the
        // struct as default-constructible inside this class; every entry is
        // made with all four values or value-initialised (false).
        bool noSend;
    };

    static inline float resendTime = 2.0f;
    static inline bool startResend = false;
    // Raised with the decoded reply that removed a queued message (empty when
    // no class has the reply's type name).
    static inline CallBack<const engine::ObjectPtr&> ReceiveMsgCallBack;
    // The logged-in account's id; names the record key.
    static inline std::optional<std::string> user;
    static inline float tempResendTime = 0;
    static inline std::vector<ResendMessage> msgs;
    // The entry the current reply removed, while ReceiveMsgCallBack runs.
    static inline std::optional<ResendMessage> removedByReply;

    // Subscribes Update to the application's every-frame callback.
    static void Init();
    // A login reply: with code 0 the user is known and its record is loaded.
    static void OnUserLogin(int code, const std::string& userID);
    static void LoadRecord();
    static void SaveRecord();
    static void Update();
    // One received framework message: its type and the JSON text of its "Content".
    static void MessageReceiveCallBack(const std::string& messageType, const std::string& content);

    template <class T>
    static void AddResendMessage(const T& data, const std::string& removeMT, bool noSend) {
        const engine::TypeInfo* t = engine::TypeRegistry::Of<T>();
        AddResendMessage(t ? t->fullName : std::string(), JsonUtils::ToJson(data), removeMT, noSend);
    }
    static void AddResendMessage(const std::string& mt, const std::string& content, const std::string& removeMT,
                                 bool noSend);
    // The stored list under `key` (empty text: none).
    static std::vector<ResendMessage> GetData(const std::string& key);

    static void ResetForTests();
};
