#pragma once
// In-process stand-in for the advertising network's rewarded-video SDK.
//
//   engine::AdvertNetwork::Init(appId, [](bool ok, const std::string& msg) {...});
//   auto loader = engine::AdvertNetwork::CreateAdNative();
//   engine::AdSlot slot{.codeId = "900000001", .supportDeepLink = true,
//                       .imageAcceptedWidth = 1080, .imageAcceptedHeight = 1920};
//   loader->LoadRewardVideoAd(slot, std::make_shared<MyLoadListener>());
//   // MyLoadListener::OnRewardVideoAdLoad(ad): ad->SetRewardAdInteractionListener(...);
//   //                                          ad->ShowRewardVideoAd();
//
// Nothing is fetched or played: what a load and a playback do is scripted
// (tests and tools call the Script* functions). Every notification is
// delivered on the main thread in a later frame than the call that caused it,
// one playback step per frame. Listeners are held until their notifications
// have been delivered. Engine::Reset resets the network. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AdOrientation { Vertical, Horizontal };

// Description of an advert slot for a load.
struct AdSlot {
    std::string codeId;  // the slot id of the advertising account
    bool supportDeepLink = false;
    int imageAcceptedWidth = 0;
    int imageAcceptedHeight = 0;
    std::string userId;
    AdOrientation orientation = AdOrientation::Vertical;
};

class RewardVideoAd;
class FullScreenVideoAd;

// Load notifications of a rewarded video.
class IRewardVideoAdListener {
public:
    virtual ~IRewardVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) { (void)code, (void)message; }
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) { (void)ad; }
    // An express-format (template-rendered) video was loaded instead.
    virtual void OnExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) { (void)ad; }
    virtual void OnRewardVideoCached() {}
};

// Playback notifications of a rewarded video.
class IRewardAdInteractionListener {
public:
    virtual ~IRewardAdInteractionListener() = default;
    virtual void OnAdShow() {}
    virtual void OnAdVideoBarClick() {}
    virtual void OnAdClose() {}
    virtual void OnVideoComplete() {}
    virtual void OnVideoError() {}
    virtual void OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName) {
        (void)rewardVerify, (void)rewardAmount, (void)rewardName;
    }
};

// Download notifications of adverts that install an application.
class IAppDownloadListener {
public:
    virtual ~IAppDownloadListener() = default;
    virtual void OnIdle() {}
    virtual void OnDownloadActive(std::int64_t totalBytes, std::int64_t currBytes, const std::string& fileName,
                                  const std::string& appName) {
        (void)totalBytes, (void)currBytes, (void)fileName, (void)appName;
    }
    virtual void OnDownloadPaused(std::int64_t totalBytes, std::int64_t currBytes, const std::string& fileName,
                                  const std::string& appName) {
        (void)totalBytes, (void)currBytes, (void)fileName, (void)appName;
    }
    virtual void OnDownloadFailed(std::int64_t totalBytes, std::int64_t currBytes, const std::string& fileName,
                                  const std::string& appName) {
        (void)totalBytes, (void)currBytes, (void)fileName, (void)appName;
    }
    virtual void OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName, const std::string& appName) {
        (void)totalBytes, (void)fileName, (void)appName;
    }
    virtual void OnInstalled(const std::string& fileName, const std::string& appName) { (void)fileName, (void)appName; }
};

// Load notifications of a full-screen video.
class IFullScreenVideoAdListener {
public:
    virtual ~IFullScreenVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) { (void)code, (void)message; }
    virtual void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) { (void)ad; }
    virtual void OnExpressFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) { (void)ad; }
    virtual void OnFullScreenVideoCached() {}
};

// Playback notifications of a full-screen video.
class IFullScreenAdInteractionListener {
public:
    virtual ~IFullScreenAdInteractionListener() = default;
    virtual void OnAdShow() {}
    virtual void OnAdVideoBarClick() {}
    virtual void OnAdClose() {}
    virtual void OnVideoComplete() {}
    virtual void OnVideoError() {}
    virtual void OnSkippedVideo() {}
};

// One step of a scripted playback (or download) after a show.
enum class AdStep {
    Show,
    BarClick,
    VideoComplete,
    RewardVerify,  // rewarded videos only
    VideoError,
    Skip,          // full-screen videos only
    Close,
    DownloadIdle,
    DownloadActive,
    DownloadPaused,
    DownloadFailed,
    DownloadFinished,
    Installed,
};

// What one load does, and what the loaded advert then does when shown.
struct AdScript {
    bool loadSucceeds = true;
    int errorCode = 20001;
    std::string errorMessage = "no ad to fill";
    bool express = false;  // raise the express-format load notification instead
    bool cached = true;    // raise the cached notification after the load
    std::vector<AdStep> playback = {AdStep::Show, AdStep::VideoComplete, AdStep::RewardVerify, AdStep::Close};
    bool rewardVerify = true;
    int rewardAmount = 1;
    std::string rewardName = "reward";
};

class RewardVideoAd : public std::enable_shared_from_this<RewardVideoAd> {
public:
    void SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener);
    void SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener);
    // Plays the scripted steps, one per frame from the next frame on. An
    // advert plays once; a second show raises OnVideoError.
    void ShowRewardVideoAd();

    const AdSlot& slot() const { return m_slot; }
    bool isExpress() const { return m_script.express; }
    bool shown() const { return m_shown; }

    RewardVideoAd(AdSlot slot, AdScript script) : m_slot(std::move(slot)), m_script(std::move(script)) {}

private:
    friend class AdvertNetwork;
    AdSlot m_slot;
    AdScript m_script;
    bool m_shown = false;
    std::shared_ptr<IRewardAdInteractionListener> m_interaction;
    std::shared_ptr<IAppDownloadListener> m_download;
};

class FullScreenVideoAd : public std::enable_shared_from_this<FullScreenVideoAd> {
public:
    void SetFullScreenVideoAdInteractionListener(std::shared_ptr<IFullScreenAdInteractionListener> listener);
    void SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener);
    void ShowFullScreenVideoAd();
    // Releases the advert; a disposed advert raises nothing more.
    void Dispose();

    const AdSlot& slot() const { return m_slot; }
    bool isExpress() const { return m_script.express; }
    bool shown() const { return m_shown; }
    bool disposed() const { return m_disposed; }

    FullScreenVideoAd(AdSlot slot, AdScript script) : m_slot(std::move(slot)), m_script(std::move(script)) {}

private:
    friend class AdvertNetwork;
    AdSlot m_slot;
    AdScript m_script;
    bool m_shown = false;
    bool m_disposed = false;
    std::shared_ptr<IFullScreenAdInteractionListener> m_interaction;
    std::shared_ptr<IAppDownloadListener> m_download;
};

// The ad-loading service.
class AdNative {
public:
    // Loading before a successful Init fails with OnError.
    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener);
    void LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<IFullScreenVideoAdListener> listener);
};

class AdvertNetwork {
public:
    using InitCallback = std::function<void(bool success, const std::string& message)>;

    // ---- The SDK surface
    static void Init(const std::string& appId, InitCallback done);
    static bool IsInitialised();
    static std::shared_ptr<AdNative> CreateAdNative();
    static void RequestPermissionIfNecessary();

    // ---- Scripting
    // The outcome of the next Init calls (success "success" by default).
    static void ScriptInit(bool succeeds, std::string message);
    // Queues the script of the next load; loads with no queued script use
    // the default script.
    static void ScriptNextLoad(AdScript script);
    static void SetDefaultScript(AdScript script);
    // Raises one more step on the advert shown last, in a later frame; false
    // when no advert has been shown.
    static bool RaiseOnShownAd(AdStep step);

    // ---- What was asked of the network
    struct Calls {
        int init = 0;
        std::string appId;
        int permissionRequests = 0;
        int adNativesCreated = 0;
        std::vector<AdSlot> rewardLoads;
        std::vector<AdSlot> fullScreenLoads;
        int rewardShows = 0;
        int fullScreenShows = 0;
        int disposes = 0;
    };
    static const Calls& calls();

    // Forgets scripts, calls, the init state and undelivered notifications.
    static void Internal_Reset();
};

}  // namespace engine
