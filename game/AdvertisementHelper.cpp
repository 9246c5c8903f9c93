/*
 * Runs two advert paths, each split between a request made by the helper and an answer that
 * arrives later in a listener object. On the rewarded path PlayAd sets isPlaying and starts the
 * load, the load listener starts the show routine, and the playback listener starts the reward
 * routine and clears the flag on closing. On the full-screen path loading only stores the advert
 * in fullScreenVideoAd, and a separate call shows it. Listeners reach the helper through an
 * engine::Ref and test it before use, because the helper may be gone when the answer comes.
 */
#include "game/AdvertisementHelper.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"

MUSEUM_REGISTER_TYPE(AdvertisementHelper, engine::Behaviour);

namespace {
const char* FlagText(bool flag) { return flag ? "True" : "False"; }
}  // namespace

// ---- the helper

void AdvertisementHelper::Awake() { ClaimInstance(this); }

// Only the component that holds the singleton initialises the SDK, so a duplicate in the scene
// does not do it again. The result is just logged; no load in this class waits for it or checks
// it.
void AdvertisementHelper::Start() {
    if (!IsInstance(this)) return;
    engine::AdvertNetwork::Init("", [](bool success, const std::string& message) {
        engine::Debug::Log(std::string("初始化") + FlagText(success) + " " + message);
    });
}

// The reference points into m_AdNative and is meant for immediate use. The permission request is
// outside the null test on purpose: it runs on each call, not just on the one that creates the
// loader.
engine::AdNative& AdvertisementHelper::AdLoader() {
    if (!m_AdNative) m_AdNative = engine::AdvertNetwork::CreateAdNative();
    engine::AdvertNetwork::RequestPermissionIfNecessary();
    return *m_AdNative;
}

// The flag is set before the routine starts, so a second tap during loading is dropped. It is
// cleared when loading fails or when the shown advert closes; a new path that ends an advert has
// to clear it too.
void AdvertisementHelper::PlayAd() {
    if (isPlaying) return;
    isPlaying = true;
    StartCoroutine(LoadRewardAd());
}

// Only submits the request; the outcome arrives in RewardVideoAdListener. The co_await at the end
// is what makes this function a coroutine, and no work follows it.
engine::Routine AdvertisementHelper::LoadRewardAd() {
    engine::AdSlot slot;
    slot.codeId = GameSettings::RewardVideoSlotId;
    slot.supportDeepLink = true;
    slot.imageAcceptedWidth = 1080;
    slot.imageAcceptedHeight = 1920;
    // Read at load time, so the account storage must exist and hold the player's id before an
    // advert is requested.
    slot.userId = std::to_string(PlayerAccountStorage::Instance()->PlayerId);
    slot.orientation = engine::AdOrientation::Vertical;
    AdLoader().LoadRewardVideoAd(slot, std::make_shared<RewardVideoAdListener>(this));
    co_await engine::EndOfFrame{};
}

// The advert is taken by value so that the coroutine frame owns a share of it. With a reference,
// it could be destroyed before the body uses it, as the caller's pointer is a local of a callback.
engine::Routine AdvertisementHelper::ShowRewardAd(std::shared_ptr<engine::RewardVideoAd> ad) {
    if (ad) {
        // Already set when the request came through PlayAd; setting it again covers a direct call
        // of this public routine.
        isPlaying = true;
        ad->ShowRewardVideoAd();
    } else {
        engine::Debug::LogError("请先加载广告");
    }
    co_await engine::EndOfFrame{};
}

void AdvertisementHelper::LoadFullScreenVideoAd() {
    // An advert that was loaded but not closed is disposed of before the new request, and the
    // field stays null until the new one arrives. Showing in between therefore logs an error and
    // does nothing.
    if (fullScreenVideoAd) {
        fullScreenVideoAd->Dispose();
        fullScreenVideoAd = nullptr;
    }
    engine::AdSlot slot;
    slot.codeId = GameSettings::FullScreenVideoSlotId;
    slot.supportDeepLink = true;
    slot.imageAcceptedWidth = 1080;
    slot.imageAcceptedHeight = 1920;
    slot.orientation = engine::AdOrientation::Horizontal;
    AdLoader().LoadFullScreenVideoAd(slot, std::make_shared<FullScreenVideoAdListener>(this));
}

void AdvertisementHelper::ShowFullScreenVideoAd() {
    if (!fullScreenVideoAd) {
        engine::Debug::LogError("请先加载广告");
        return;
    }
    fullScreenVideoAd->ShowFullScreenVideoAd();
}

// ---- rewarded video: load

void RewardVideoAdListener::OnError(int /*code*/, const std::string& message) {
    engine::Debug::LogError("OnRewardError: " + message);
    // Without this a failed load would block PlayAd for good.
    if (AdvertisementHelper* helper = m_Helper.get()) helper->isPlaying = false;
    EventHelper::Emit(GameEvents::LoadingFinish);
}

void RewardVideoAdListener::OnRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd> ad) {
    engine::Debug::Log("OnRewardVideoAdLoad");
    AdvertisementHelper* helper = m_Helper.get();
    if (ad) {
        // Both listeners are attached before the show routine starts, so that no playback
        // notification is lost.
        ad->SetRewardAdInteractionListener(std::make_shared<RewardAdInteractionListener>(helper));
        ad->SetDownloadListener(std::make_shared<AppDownloadListener>());
    }
    // Raised here and in OnError, so code waiting for the load to end hears of it either way. It
    // is sent before the show routine starts and even if the helper is gone.
    EventHelper::Emit(GameEvents::LoadingFinish);
    // The move must stay last, since ad is empty afterwards.
    if (helper) helper->StartCoroutine(helper->ShowRewardAd(std::move(ad)));
}

void RewardVideoAdListener::OnExpressRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd>) {}

void RewardVideoAdListener::OnRewardVideoCached() { engine::Debug::Log("OnRewardVideoCached"); }

// ---- rewarded video: playback

void RewardAdInteractionListener::OnAdShow() { engine::Debug::Log("rewardVideoAd show"); }

void RewardAdInteractionListener::OnAdVideoBarClick() { engine::Debug::Log("rewardVideoAd bar click"); }

// Lets PlayAd accept the next request. The reward does not depend on closing; OnVideoComplete
// handles it.
void RewardAdInteractionListener::OnAdClose() {
    engine::Debug::Log("rewardVideoAd close");
    if (AdvertisementHelper* helper = m_Helper.get()) helper->isPlaying = false;
}

void RewardAdInteractionListener::OnVideoComplete() {
    engine::Debug::Log("rewardVideoAd complete");
    // The routine belongs to PlayerStorage but runs on the helper, so without a live helper it is
    // not started. OnRewardVerify only logs and has no say in this.
    if (AdvertisementHelper* helper = m_Helper.get())
        helper->StartCoroutine(PlayerStorage::Instance()->RewardAdCompleted());
}

void RewardAdInteractionListener::OnVideoError() { engine::Debug::LogError("rewardVideoAd error"); }

void RewardAdInteractionListener::OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName) {
    engine::Debug::Log(std::string("verify:") + FlagText(rewardVerify) + " amount:" + std::to_string(rewardAmount) +
                       " name:" + rewardName);
}

// ---- downloads

void AppDownloadListener::OnDownloadActive(std::int64_t, std::int64_t, const std::string&, const std::string&) {
    engine::Debug::Log("下载中，点击下载区域暂停");
}

void AppDownloadListener::OnDownloadPaused(std::int64_t, std::int64_t, const std::string&, const std::string&) {
    engine::Debug::Log("下载暂停，点击下载区域继续");
}

void AppDownloadListener::OnDownloadFailed(std::int64_t, std::int64_t, const std::string&, const std::string&) {
    engine::Debug::LogError("下载失败，点击下载区域重新下载");
}

void AppDownloadListener::OnDownloadFinished(std::int64_t, const std::string&, const std::string&) {
    engine::Debug::Log("下载完成，点击下载区域重新下载");
}

void AppDownloadListener::OnInstalled(const std::string&, const std::string&) {
    engine::Debug::Log("安装完成，点击下载区域打开");
}

// ---- full-screen video

void FullScreenVideoAdListener::OnError(int /*code*/, const std::string& message) {
    engine::Debug::LogError("OnFullScreenError: " + message);
}

void FullScreenVideoAdListener::OnFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd> ad) {
    engine::Debug::Log("OnFullScreenAdLoad");
    AdvertisementHelper* helper = m_Helper.get();
    if (ad) {
        ad->SetFullScreenVideoAdInteractionListener(std::make_shared<FullScreenAdInteractionListener>(helper));
        ad->SetDownloadListener(std::make_shared<AppDownloadListener>());
    }
    // Stored only after the listeners are attached. A null advert is stored as well, which leaves
    // the path in its not-loaded state.
    if (helper) helper->fullScreenVideoAd = std::move(ad);
}

void FullScreenVideoAdListener::OnExpressFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd>) {}

void FullScreenVideoAdListener::OnFullScreenVideoCached() { engine::Debug::Log("OnFullScreenVideoCached"); }

void FullScreenAdInteractionListener::OnAdShow() { engine::Debug::Log("fullScreenVideoAd show"); }

void FullScreenAdInteractionListener::OnAdVideoBarClick() { engine::Debug::Log("fullScreenVideoAd bar click"); }

void FullScreenAdInteractionListener::OnAdClose() {
    engine::Debug::Log("fullScreenVideoAd close");
    // A shown advert is not kept for reuse: after closing, LoadFullScreenVideoAd has to run again
    // before the next show.
    if (AdvertisementHelper* helper = m_Helper.get()) helper->fullScreenVideoAd = nullptr;
}

void FullScreenAdInteractionListener::OnVideoComplete() { engine::Debug::Log("fullScreenVideoAd complete"); }

void FullScreenAdInteractionListener::OnVideoError() { engine::Debug::Log("fullScreenVideoAd OnVideoError"); }

void FullScreenAdInteractionListener::OnSkippedVideo() { engine::Debug::Log("fullScreenVideoAd OnSkippedVideo"); }
