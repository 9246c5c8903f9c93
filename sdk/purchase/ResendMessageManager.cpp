/*
 * Sends queued requests again and again until a matching reply arrives. AddResendMessage fills the
 * queue, Update sends it on a timer, and MessageReceiveCallBack removes the entry a reply answers
 * and passes the decoded reply on. Once a login has set the user, each change to the queue is also
 * written to that user's record, which LoadRecord merges back in at login. Sending additionally
 * waits for startResend.
 */
#include "sdk/purchase/ResendMessageManager.h"

#include <nlohmann/json.hpp>

#include "app/ApplicationManager.h"
#include "assets/RecordManager.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "netfw/controllers/LoginGameController.h"
#include "sdk/SdkMessage.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEvents.h"

namespace {

// The "receipt" member of a message's JSON text, when it has one.
std::optional<std::string> ReceiptOf(const std::string& content) {
    // With exceptions off, malformed text gives a discarded value that is not an object, so it
    // ends as "no receipt". {"receipt":"A"} gives "A", while {"receipt":5} gives nothing.
    auto j = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
    if (j.is_object() && j.contains("receipt") && j["receipt"].is_string()) return j["receipt"].get<std::string>();
    return std::nullopt;
}

}  // namespace

namespace {

void OnNetworkMessage(InputNetworkMessageEvent& e) {
    const nlohmann::json& data = e.Data();
    std::string content;
    if (data.is_object() && data.contains("Content") && data["Content"].is_string())
        content = data["Content"].get<std::string>();
    // Without a string "Content" the text stays empty; such a reply names no receipt and can still
    // remove an entry by type alone.
    ResendMessageManager::MessageReceiveCallBack(e.m_MessgaeType, content);
}

void OnLoginReply(const UserLogin2Client& reply) { ResendMessageManager::OnUserLogin(reply.code, reply.user.userID); }

}  // namespace

void ResendMessageManager::Init() {
    // Once, however often it is called.
    ApplicationManager::s_OnApplicationUpdate.Remove(&ResendMessageManager::Update);
    ApplicationManager::s_OnApplicationUpdate.Add(&ResendMessageManager::Update);
    InputManager::RemoveAllEventListener<InputNetworkMessageEvent>(&OnNetworkMessage);
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(&OnNetworkMessage);
    LoginGameController::OnUserLogin.Remove(&OnLoginReply);
    LoginGameController::OnUserLogin.Add(&OnLoginReply);
}

void ResendMessageManager::OnUserLogin(int code, const std::string& userID) {
    // A refused login leaves the current user and queue untouched.
    if (code != 0) return;
    user = userID;
    LoadRecord();
}

void ResendMessageManager::LoadRecord() {
    if (!user) return;
    // Requests queued before the login stay queued: they are paid purchases waiting for their verdict.
    std::vector<ResendMessage> stored = GetData(*user);
    for (auto& m : stored) {
        bool present = false;
        // Entries count as equal by content alone. With [A, B] in memory and [B, C] stored, the
        // result is [A, B, C].
        for (const auto& q : msgs) present = present || q.content == m.content;
        if (!present) msgs.push_back(std::move(m));
    }
    engine::Debug::Log("加载重发记录：" + std::to_string(msgs.size()));
    SaveRecord();
}

void ResendMessageManager::SaveRecord() {
    // Before the first login there is no key to write under, so the queue lives in memory only;
    // LoadRecord saves it once the user is known.
    if (!user) return;
    RecordManager::SaveRecord(ResendMsgFile, *user, JsonUtils::ToJson(msgs));
    engine::Debug::Log("保持重发记录:" + std::to_string(msgs.size()));
}

std::vector<ResendMessageManager::ResendMessage> ResendMessageManager::GetData(const std::string& key) {
    const std::string text = RecordManager::GetStringRecord(ResendMsgFile, key, "");
    std::vector<ResendMessage> out;
    if (engine::GuardedCall([&] { out = JsonUtils::JsonToList<ResendMessage>(text); },
                            "ResendMessageManager record of " + key + " does not read: "))
        return out;
    // Kept aside under its own key so that the next write does not lose it.
    RecordManager::SaveRecord(ResendMsgFile, key + ".bad", text);
    return {};
}

void ResendMessageManager::AddResendMessage(const std::string& mt, const std::string& content,
                                            const std::string& removeMT, bool noSend) {
    bool found = false;
    for (auto& m : msgs) {
        // The content identifies a request: adding it again updates its removal type and noSend
        // flag and keeps its place, so it is not sent twice per round.
        if (m.content == content) {
            m.removeMT = removeMT;
            m.noSend = noSend;
            found = true;
            break;
        }
    }
    if (!found) msgs.push_back({removeMT, mt, content, noSend});
    SaveRecord();
}

void ResendMessageManager::Update() {
    if (msgs.empty() || !startResend) return;
    // The timer starts at 0, so the first round goes out at once. After that, with resendTime 2
    // and frames of 0.5 s, four frames count down to 0 and the fifth sends. The countdown stands
    // still while the queue is empty or sending is off.
    if (tempResendTime > 0) {
        tempResendTime -= engine::Time::deltaTime;
        return;
    }
    tempResendTime = resendTime;
    // Sending from a copy keeps the loop valid if a send leads to a change of the queue.
    const auto snapshot = msgs;
    for (const auto& m : snapshot)
        if (!m.noSend) sdkmessage::Send(m.mt, m.content);
}

// One reply removes at most one entry, the oldest that matches. A reply without a receipt matches
// on type alone; one with a receipt skips entries that have another receipt or none.
void ResendMessageManager::MessageReceiveCallBack(const std::string& messageType, const std::string& content) {
    if (msgs.empty()) return;
    const std::optional<std::string> receipt = ReceiptOf(content);
    auto it = msgs.begin();
    for (; it != msgs.end(); ++it) {
        if (it->removeMT != messageType) continue;
        // A reply that names a receipt removes the request of that receipt only.
        if (receipt && ReceiptOf(it->content) != receipt) continue;
        break;
    }
    if (it == msgs.end()) return;
    engine::Debug::Log("移除重发：" + it->removeMT);
    // Copied before the erase, which destroys the entry. The queue is shortened and saved before
    // the callback runs, so a handler may add requests without disturbing this method.
    removedByReply = *it;
    msgs.erase(it);
    SaveRecord();
    if (!ReceiveMsgCallBack) return;
    const engine::TypeInfo* type = engine::TypeRegistry::Find(messageType);
    if (!type) {
        engine::Debug::LogError("No MessgaeType :" + messageType);
        // The entry is already gone at this point, so listeners are still told, with an empty
        // pointer they have to check for.
        ReceiveMsgCallBack.Invoke(engine::ObjectPtr{});
        removedByReply.reset();
        return;
    }
    engine::ObjectPtr reply = JsonUtils::FromJson(type, content);
    ReceiveMsgCallBack.Invoke(reply);
    removedByReply.reset();
}

void ResendMessageManager::ResetForTests() {
    ApplicationManager::s_OnApplicationUpdate.Remove(&ResendMessageManager::Update);
    InputManager::RemoveAllEventListener<InputNetworkMessageEvent>(&OnNetworkMessage);
    LoginGameController::OnUserLogin.Remove(&OnLoginReply);
    // Only the state in memory goes back to its defaults; the stored records stay.
    resendTime = 2.0f;
    startResend = false;
    ReceiveMsgCallBack.Clear();
    user.reset();
    tempResendTime = 0;
    msgs.clear();
    removedByReply.reset();
}

MUSEUM_REGISTER_TYPE(ResendMessageManager::ResendMessage, void);
MUSEUM_REGISTER_FIELDS(ResendMessageManager::ResendMessage, removeMT, mt, content, noSend);
