#pragma once
// Rewarded video adverts through the advertising network's SDK: initialises
// it when the helper starts, loads a rewarded video when an advert task asks
// for one, shows it once loaded, and after a video watched to the end starts
// the player storage's completion routine (which tells the game server; the
// server credits the reward). A full-screen video path with its own slot
// exists beside it and is not used by the screens.
//
// Raises "loading_finish" when a rewarded video has loaded or failed to load.
// The SDK's notifications arrive on the main thread. Main thread only.

#include <memory>
#include <string>

#include "engine/AdvertNetwork.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/SceneSingleton.h"

class AdvertisementHelper : public engine::Behaviour, public SceneSingleton<AdvertisementHelper> {
public:
    // The loaded full-screen advert, or null.
    std::shared_ptr<engine::FullScreenVideoAd> fullScreenVideoAd;
    // A rewarded video is being loaded or shown; PlayAd is ignored meanwhile.
    bool isPlaying = false;

    // Starts a rewarded video unless one is loading or playing.
    void PlayAd();
    // The load routine and the show routine of a rewarded video.
    engine::Routine LoadRewardAd();
    engine::Routine ShowRewardAd(std::shared_ptr<engine::RewardVideoAd> ad);
    // The full-screen path.
    void LoadFullScreenVideoAd();
    void ShowFullScreenVideoAd();

    // The ad-loading service, created on first use; every access lets the SDK
    // ask for the permissions it needs.
    engine::AdNative& AdLoader();

    void Awake() override;
    void Start() override;

private:
    std::shared_ptr<engine::AdNative> m_AdNative;
};

// Load notifications of a rewarded video.
class RewardVideoAdListener : public engine::IRewardVideoAdListener {
public:
    explicit RewardVideoAdListener(AdvertisementHelper* helper) : m_Helper(helper) {}
    void OnError(int code, const std::string& message) override;
    void OnRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd> ad) override;
    void OnExpressRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd> ad) override;
    void OnRewardVideoCached() override;

private:
    engine::Ref<AdvertisementHelper> m_Helper;
};

// Playback notifications of a rewarded video.
class RewardAdInteractionListener : public engine::IRewardAdInteractionListener {
public:
    explicit RewardAdInteractionListener(AdvertisementHelper* helper) : m_Helper(helper) {}
    void OnAdShow() override;
    void OnAdVideoBarClick() override;
    void OnAdClose() override;
    void OnVideoComplete() override;
    void OnVideoError() override;
    void OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName) override;

private:
    engine::Ref<AdvertisementHelper> m_Helper;
};

// Download notifications of adverts that install an application; logs only.
class AppDownloadListener : public engine::IAppDownloadListener {
public:
    void OnIdle() override {}
    void OnDownloadActive(std::int64_t totalBytes, std::int64_t currBytes, const std::string& fileName,
                          const std::string& appName) override;
    void OnDownloadPaused(std::int64_t totalBytes, std::int64_t currBytes, const std::string& fileName,
                          const std::string& appName) override;
    void OnDownloadFailed(std::int64_t totalBytes, std::int64_t currBytes, const std::string& fileName,
                          const std::string& appName) override;
    void OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName, const std::string& appName) override;
    void OnInstalled(const std::string& fileName, const std::string& appName) override;
};

// Load notifications of a full-screen video.
class FullScreenVideoAdListener : public engine::IFullScreenVideoAdListener {
public:
    explicit FullScreenVideoAdListener(AdvertisementHelper* helper) : m_Helper(helper) {}
    void OnError(int code, const std::string& message) override;
    void OnFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd> ad) override;
    void OnExpressFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd> ad) override;
    void OnFullScreenVideoCached() override;

private:
    engine::Ref<AdvertisementHelper> m_Helper;
};

// Playback notifications of a full-screen video.
class FullScreenAdInteractionListener : public engine::IFullScreenAdInteractionListener {
public:
    explicit FullScreenAdInteractionListener(AdvertisementHelper* helper) : m_Helper(helper) {}
    void OnAdShow() override;
    void OnAdVideoBarClick() override;
    void OnAdClose() override;
    void OnVideoComplete() override;
    void OnVideoError() override;
    void OnSkippedVideo() override;

private:
    engine::Ref<AdvertisementHelper> m_Helper;
};
