/*
 * Holds the records that travel in both directions and the two controllers that relay them.
 * Incoming records derive from MessageClass or CodeMessage, outgoing ones are plain structs.
 * Nothing is stored on arrival: a listener of OnAnnouncementMessage decides whether to keep a
 * message with AddCache.
 */
#pragma once
// Server announcements (relayed, cached by the game, confirmed) and gift-code
// redemption. Static; Init runs once at start-up. Main thread only.

#include <string>
#include <vector>

#include "app/CallBack.h"
#include "netfw/MessageClassInterface.h"
#include "netfw/SharedRecords.h"

struct AnnouncementContent2Client : MessageClass<AnnouncementContent2Client> {
    std::string id;
    std::string titleName;
    std::string content;
    std::vector<GameRewardData> rewardDatas;
    std::string useTag;
};

struct AnnouncementConfirm2Server {
    std::string id;
    std::string useTag;
};

struct RemeedCodeUse2Server {
    std::string code;  // the gift code
};

struct RemeedCodeUse2Client : CodeMessage<RemeedCodeUse2Client> {
    std::vector<GameRewardData> rewardDatas;
};

class AnnouncementController {
public:
    static inline CallBack<const AnnouncementContent2Client&> OnAnnouncementMessage;
    // Oldest first, duplicates kept, since AddCache appends without comparing ids. GetMessageCache
    // hands out this vector itself, so a later AddCache or ClearCache can invalidate references to
    // its elements.
    static inline std::vector<AnnouncementContent2Client> messageCache;

    static void Init();
    static void OnAnnouncement(const AnnouncementContent2Client& e, const ObjectArray& args);
    static const std::vector<AnnouncementContent2Client>& GetMessageCache() { return messageCache; }
    static void AddCache(const AnnouncementContent2Client& e) { messageCache.push_back(e); }
    static void ClearCache() { messageCache.clear(); }
    static void ConfirmMessage(const std::string& id, const std::string& useTag);
    static void ResetForTests();
};

class RemeedCodeController {
public:
    static inline CallBack<const RemeedCodeUse2Client&> OnUserRemeedCode;

    static void Init();
    static void UseRemeedCode(const std::string& code);
    static void OnRemeedCodeUse(const RemeedCodeUse2Client& e, const ObjectArray& args);
    static void ResetForTests();
};
