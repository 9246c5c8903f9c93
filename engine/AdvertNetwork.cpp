/*
 * Plays out scripted advert behaviour, with all of it resting on one static State. A load takes
 * its script at once and reports the outcome in a later frame; on success that creates the advert,
 * which carries the script with it. Showing the advert feeds the script's playback steps one by
 * one through playFrom to raiseReward or raiseFullScreen, which turn them into listener calls.
 * Delayed work goes through later, tied to a generation number that Internal_Reset advances.
 */
#include "engine/AdvertNetwork.h"

#include <deque>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {
namespace {

constexpr int kNotInitialisedCode = 40000;

struct State {
    bool initialised = false;
    bool initSucceeds = true;
    std::string initMessage = "success";
    std::deque<AdScript> nextLoads;
    AdScript defaultScript;
    AdvertNetwork::Calls calls;
    std::shared_ptr<RewardVideoAd> lastReward;  // the network keeps the advert shown last
    std::shared_ptr<FullScreenVideoAd> lastFullScreen;
    bool lastShownIsReward = true;
    unsigned generation = 0;  // a reset drops what is still queued
};

State& state() {
    static State s;
    return s;
}

// Runs `f` on the main thread in a frame later than the current one.
void later(std::function<void()> f) { Engine::PostToLaterFrame(std::move(f), &state().generation); }

// Delivers steps[i..] one per frame; `raise` maps a step to its notification.
template <class Raise>
void playFrom(std::vector<AdStep> steps, size_t i, Raise raise) {
    if (i >= steps.size()) return;
    // The next step is posted only after the listener has handled this one, so whatever the
    // listener posts itself is queued first. `mutable` lets the captured list be moved on instead
    // of copied for each frame.
    later([steps = std::move(steps), i, raise]() mutable {
        raise(steps[i]);
        playFrom(std::move(steps), i + 1, raise);
    });
}

AdScript takeScript() {
    State& s = state();
    if (s.nextLoads.empty()) return s.defaultScript;
    AdScript script = std::move(s.nextLoads.front());
    s.nextLoads.pop_front();
    return script;
}

// Download steps with made-up progress; true when `step` was one of them.
bool raiseDownload(const std::shared_ptr<IAppDownloadListener>& l, AdStep step) {
    const std::string file = "advert-app.apk", app = "advert app";
    switch (step) {
        case AdStep::DownloadIdle: if (l) l->OnIdle(); return true;
        case AdStep::DownloadActive: if (l) l->OnDownloadActive(1000, 400, file, app); return true;
        case AdStep::DownloadPaused: if (l) l->OnDownloadPaused(1000, 400, file, app); return true;
        case AdStep::DownloadFailed: if (l) l->OnDownloadFailed(1000, 400, file, app); return true;
        case AdStep::DownloadFinished: if (l) l->OnDownloadFinished(1000, file, app); return true;
        case AdStep::Installed: if (l) l->OnInstalled(file, app); return true;
        default: return false;
    }
}

void raiseReward(const AdScript& script, AdStep step, const std::shared_ptr<IRewardAdInteractionListener>& l,
                 const std::shared_ptr<IAppDownloadListener>& d) {
    if (raiseDownload(d, step) || !l) return;
    switch (step) {
        case AdStep::Show: l->OnAdShow(); break;
        case AdStep::BarClick: l->OnAdVideoBarClick(); break;
        case AdStep::VideoComplete: l->OnVideoComplete(); break;
        case AdStep::RewardVerify: l->OnRewardVerify(script.rewardVerify, script.rewardAmount, script.rewardName); break;
        case AdStep::VideoError: l->OnVideoError(); break;
        case AdStep::Close: l->OnAdClose(); break;
        default: break;
    }
}

void raiseFullScreen(AdStep step, const std::shared_ptr<IFullScreenAdInteractionListener>& l,
                     const std::shared_ptr<IAppDownloadListener>& d) {
    if (raiseDownload(d, step) || !l) return;
    // Steps without a case here still take their frame: the default playback of Show,
    // VideoComplete, RewardVerify, Close gives a full-screen advert a silent third step before
    // OnAdClose.
    switch (step) {
        case AdStep::Show: l->OnAdShow(); break;
        case AdStep::BarClick: l->OnAdVideoBarClick(); break;
        case AdStep::VideoComplete: l->OnVideoComplete(); break;
        case AdStep::VideoError: l->OnVideoError(); break;
        case AdStep::Skip: l->OnSkippedVideo(); break;
        case AdStep::Close: l->OnAdClose(); break;
        default: break;
    }
}

}  // namespace

// ---- Rewarded video

void RewardVideoAd::SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener) {
    m_interaction = std::move(listener);
}

void RewardVideoAd::SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener) {
    m_download = std::move(listener);
}

void RewardVideoAd::ShowRewardVideoAd() {
    State& s = state();
    ++s.calls.rewardShows;
    // Requires the advert to be owned by a shared_ptr, as deliverLoad creates it. The capture
    // below keeps it alive until its last step has been delivered, even if the caller drops it.
    auto self = shared_from_this();
    s.lastReward = self;
    s.lastShownIsReward = true;
    std::vector<AdStep> steps = m_shown ? std::vector<AdStep>{AdStep::VideoError} : m_script.playback;
    // Set by the call, not by the Show step, so a second show in the same frame already gets the
    // single VideoError, while the first playback runs on.
    m_shown = true;
    // Listeners are read when each step is delivered.
    playFrom(std::move(steps), 0, [self](AdStep step) {
        raiseReward(self->m_script, step, self->m_interaction, self->m_download);
    });
}

// ---- Full-screen video

void FullScreenVideoAd::SetFullScreenVideoAdInteractionListener(
    std::shared_ptr<IFullScreenAdInteractionListener> listener) {
    m_interaction = std::move(listener);
}

void FullScreenVideoAd::SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener) {
    m_download = std::move(listener);
}

void FullScreenVideoAd::ShowFullScreenVideoAd() {
    State& s = state();
    ++s.calls.fullScreenShows;
    if (m_disposed) return;
    auto self = shared_from_this();
    s.lastFullScreen = self;
    s.lastShownIsReward = false;
    std::vector<AdStep> steps = m_shown ? std::vector<AdStep>{AdStep::VideoError} : m_script.playback;
    m_shown = true;
    playFrom(std::move(steps), 0, [self](AdStep step) {
        // Checked at delivery because Dispose can come midway through a playback; the remaining
        // steps still pass frame by frame but reach no listener.
        if (!self->m_disposed) raiseFullScreen(step, self->m_interaction, self->m_download);
    });
}

void FullScreenVideoAd::Dispose() {
    if (!m_disposed) ++state().calls.disposes;
    m_disposed = true;
    m_interaction.reset();
    m_download.reset();
}

// ---- Loader

namespace {
// The next load's script; a load before a successful Init fails.
AdScript loadScript(const State& s) {
    // Taken before the check, so a load without Init still uses up one queued script, and even a
    // script meant to succeed is turned into the error.
    AdScript script = takeScript();
    if (!s.initialised) {
        script.loadSucceeds = false;
        script.errorCode = kNotInitialisedCode;
        script.errorMessage = "advert network not initialised";
    }
    return script;
}

// Delivers a load's outcome to its listener in a later frame: the error, or
// the ad (its "cached" notice queued a frame behind, ahead of a show started
// from the load callback).
template <class Ad, class Listener>
void deliverLoad(const AdSlot& slot, const AdScript& script, std::shared_ptr<Listener> listener,
                 void (Listener::*onLoad)(std::shared_ptr<Ad>), void (Listener::*onExpressLoad)(std::shared_ptr<Ad>),
                 void (Listener::*onCached)()) {
    later([slot, script, listener, onLoad, onExpressLoad, onCached]() {
        if (!listener) return;
        if (!script.loadSucceeds) {
            listener->OnError(script.errorCode, script.errorMessage);
            return;
        }
        auto ad = std::make_shared<Ad>(slot, script);
        if (script.cached) later([listener, onCached] { ((*listener).*onCached)(); });
        ((*listener).*(script.express ? onExpressLoad : onLoad))(ad);
    });
}

}  // namespace

void AdNative::LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener) {
    State& s = state();
    s.calls.rewardLoads.push_back(slot);
    // loadScript runs in the call itself, so an Init that succeeds before the delivery frame does
    // not rescue this load.
    deliverLoad<RewardVideoAd>(slot, loadScript(s), std::move(listener), &IRewardVideoAdListener::OnRewardVideoAdLoad,
                               &IRewardVideoAdListener::OnExpressRewardVideoAdLoad,
                               &IRewardVideoAdListener::OnRewardVideoCached);
}

void AdNative::LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<IFullScreenVideoAdListener> listener) {
    State& s = state();
    s.calls.fullScreenLoads.push_back(slot);
    deliverLoad<FullScreenVideoAd>(slot, loadScript(s), std::move(listener),
                                   &IFullScreenVideoAdListener::OnFullScreenVideoAdLoad,
                                   &IFullScreenVideoAdListener::OnExpressFullScreenVideoAdLoad,
                                   &IFullScreenVideoAdListener::OnFullScreenVideoCached);
}

// ---- Network

void AdvertNetwork::Init(const std::string& appId, InitCallback done) {
    State& s = state();
    ++s.calls.init;
    s.calls.appId = appId;
    // Takes effect at once, ahead of the callback: a load issued right after a successful Init
    // works without waiting for `done`. A failing Init also clears an earlier success.
    s.initialised = s.initSucceeds;
    later([ok = s.initSucceeds, message = s.initMessage, done = std::move(done)] {
        if (done) done(ok, message);
    });
}

bool AdvertNetwork::IsInitialised() { return state().initialised; }

std::shared_ptr<AdNative> AdvertNetwork::CreateAdNative() {
    ++state().calls.adNativesCreated;
    // The loader has no state of its own, so several of them share the same scripts and records,
    // and one made before Init becomes usable once Init succeeds.
    return std::make_shared<AdNative>();
}

void AdvertNetwork::RequestPermissionIfNecessary() { ++state().calls.permissionRequests; }

void AdvertNetwork::ScriptInit(bool succeeds, std::string message) {
    // Stays in force for each Init until changed or reset, unlike a queued load script, which
    // serves one load of either advert kind.
    state().initSucceeds = succeeds;
    state().initMessage = std::move(message);
}

void AdvertNetwork::ScriptNextLoad(AdScript script) { state().nextLoads.push_back(std::move(script)); }

void AdvertNetwork::SetDefaultScript(AdScript script) { state().defaultScript = std::move(script); }

bool AdvertNetwork::RaiseOnShownAd(AdStep step) {
    State& s = state();
    // The flag starts as true, so before the first show this branch finds no advert and returns
    // false.
    if (s.lastShownIsReward) {
        auto ad = s.lastReward;
        if (!ad) return false;
        later([ad, step] { raiseReward(ad->m_script, step, ad->m_interaction, ad->m_download); });
        return true;
    }
    auto ad = s.lastFullScreen;
    if (!ad) return false;
    // The caller has been told true by the time this runs, so a disposed advert swallows the step
    // silently.
    later([ad, step] {
        if (!ad->m_disposed) raiseFullScreen(step, ad->m_interaction, ad->m_download);
    });
    return true;
}

// Refers to the live records: they keep changing with later calls and are emptied by a reset.
const AdvertNetwork::Calls& AdvertNetwork::calls() { return state().calls; }

void AdvertNetwork::Internal_Reset() {
    // The number must survive the wipe: from 4 it goes to 5, whereas State{} alone would put it
    // back to 0, a value that earlier notifications may have been queued under.
    unsigned generation = state().generation + 1;
    // Assigns into the same object, so the address of `generation` handed to PostToLaterFrame
    // stays valid.
    state() = State{};
    state().generation = generation;
}

}  // namespace engine
