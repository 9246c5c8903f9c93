/*
 * Passes server pushes through to the game and sends the game's answers back, for announcements
 * and for gift codes alike. Each controller's Init subscribes a typed handler with GlobalEvent,
 * and that handler invokes the public callback with the message unchanged. Requests return
 * nothing, so the outcome of a redemption arrives later, as a RemeedCodeUse2Client.
 */
#include "netfw/controllers/AnnouncementController.h"

#include "app/GlobalEvent.h"
#include "engine/TypeRegistry.h"
#include "netfw/JsonMessageProcessingController.h"

void AnnouncementController::Init() {
    GlobalEvent::AddTypeEvent<AnnouncementContent2Client>(EventHandleT<AnnouncementContent2Client>(&OnAnnouncement));
}

void AnnouncementController::OnAnnouncement(const AnnouncementContent2Client& e, const ObjectArray&) {
    OnAnnouncementMessage.Invoke(e);
}

void AnnouncementController::ConfirmMessage(const std::string& id, const std::string& useTag) {
    AnnouncementConfirm2Server msg;
    msg.id = id;
    msg.useTag = useTag;
    JsonMessageProcessingController::SendMessage(msg);
}

void AnnouncementController::ResetForTests() {
    // Builds the handle from the same function as Init did, so the removal names the handler that
    // was added; listeners of the game are dropped by Clear.
    GlobalEvent::RemoveTypeEvent<AnnouncementContent2Client>(EventHandleT<AnnouncementContent2Client>(&OnAnnouncement));
    OnAnnouncementMessage.Clear();
    messageCache.clear();
}

void RemeedCodeController::Init() {
    GlobalEvent::AddTypeEvent<RemeedCodeUse2Client>(EventHandleT<RemeedCodeUse2Client>(&OnRemeedCodeUse));
}

void RemeedCodeController::UseRemeedCode(const std::string& code) {
    RemeedCodeUse2Server msg;
    msg.code = code;
    JsonMessageProcessingController::SendMessage(msg);
}

// Failed redemptions are passed on too: code is not looked at here, so a listener must check it
// before it shows rewardDatas.
void RemeedCodeController::OnRemeedCodeUse(const RemeedCodeUse2Client& e, const ObjectArray&) {
    OnUserRemeedCode.Invoke(e);
}

void RemeedCodeController::ResetForTests() {
    GlobalEvent::RemoveTypeEvent<RemeedCodeUse2Client>(EventHandleT<RemeedCodeUse2Client>(&OnRemeedCodeUse));
    OnUserRemeedCode.Clear();
}

MUSEUM_REGISTER_TYPE(AnnouncementContent2Client, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(AnnouncementContent2Client, id, titleName, content, rewardDatas, useTag);
MUSEUM_REGISTER_TYPE(AnnouncementConfirm2Server, void);
MUSEUM_REGISTER_FIELDS(AnnouncementConfirm2Server, id, useTag);
MUSEUM_REGISTER_TYPE(RemeedCodeUse2Server, void);
MUSEUM_REGISTER_FIELDS(RemeedCodeUse2Server, code);
MUSEUM_REGISTER_TYPE(RemeedCodeUse2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(RemeedCodeUse2Client, rewardDatas);
