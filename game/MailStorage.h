#pragma once
// The player's mails, whether new mail arrived, and the attachment requests.
// The relics of the attachments are added by the relic storage.
//
// Events raised: "get_new_mails", "loading_finish". Main thread only.

#include <cstdint>

#include "game/BaseStorage.h"
#include "game/MailData.h"
#include "game/OrderedMap.h"
#include "game/SceneSingleton.h"

class MailAttachmentLootProtocol;
class MailDataProtocol;

class MailStorage : public BaseStorage, public SceneSingleton<MailStorage> {
public:
    // Asks for every mail's attachments.
    static constexpr int64_t c_AllMails = -9;

    // Mails by mail id, in the server's order.
    OrderedMap<int64_t, MailData> m_MailDataMap;

    // Sends "cMailAttachmentLoot" with the id (c_AllMails for all mails).
    void RequestLoot(int64_t mailId);
    // The mails; reading them clears IsNew.
    OrderedMap<int64_t, MailData>& GetMailDataMap();
    // New mail arrived and the list has not been read since.
    bool IsNew() const { return m_IsNew; }
    void SetIsNew(bool isNew) { m_IsNew = isNew; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnMailData(MailDataProtocol* msg);
    void OnMailAttachmentLoot(MailAttachmentLootProtocol* msg);

private:
    bool m_IsNew = false;
};
