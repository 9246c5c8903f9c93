#include "game/MailStorage.h"

#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/Protocols.h"
#include "game/StorageRequest.h"

MUSEUM_REGISTER_TYPE(MailStorage, engine::Behaviour);

void MailStorage::Awake() { ClaimInstance(this); }

void MailStorage::Start() {
    if (!IsInstance(this)) return;
    Listen(GameEvents::sMailData, this, &MailStorage::OnMailData);
    Listen(GameEvents::sMailAttachmentLoot, this, &MailStorage::OnMailAttachmentLoot);
}

void MailStorage::OnDestroy() {
    UnlistenAll();
}

void MailStorage::RequestLoot(int64_t mailId) {
    MailAttachmentLootProtocol msg;
    msg.mailId = mailId;
    SendRequest(msg);
}

OrderedMap<int64_t, MailData>& MailStorage::GetMailDataMap() {
    m_IsNew = false;
    return m_MailDataMap;
}

void MailStorage::OnMailData(MailDataProtocol* msg) {
    // new_state 0: the push is the whole list; 1: new mail merged in.
    if (msg->new_state == 0) m_MailDataMap.Clear();
    if (msg->mailList)
        for (const MailData& mail : *msg->mailList) m_MailDataMap.Set(mail.id, mail);
    if (msg->new_state == 1) {
        m_IsNew = true;
        EventHelper::Emit(GameEvents::GetNewMails);
    }
}

void MailStorage::OnMailAttachmentLoot(MailAttachmentLootProtocol* msg) {
    // A collected mail reads as taken at once: the list rebuilt on
    // "mail_refresh" must not wait for the server's next mail push.
    if (msg->result != 1 && msg->result != 2 && msg->result != 3)
        for (auto& [id, mail] : m_MailDataMap)
            if ((msg->mailId == c_AllMails || id == msg->mailId) && !mail.Attachment().empty()) mail.mail_state = 2;
    EventHelper::Emit(GameEvents::LoadingFinish);
}
