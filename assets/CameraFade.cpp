/*
 * Runs a queue of fade jobs and draws the result. The static starters take job records from
 * cacheData, or make new ones, and hand them to StartFadeFunc, which recycles the jobs still
 * queued and derives the first new job's progress from the current opacity. Update moves the head
 * job and turns its progress into alpha, and OnGUI draws with that alpha. A finished job goes
 * through RunComplete, which returns it to cacheData before its callbacks run. cacheData and
 * isFading are static, so they outlive a destroyed instance.
 */
#include "assets/CameraFade.h"

#include <algorithm>
#include <array>

#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(CameraFade, engine::Behaviour);

// ---- jobs

CameraFade::CameraFadeData::CameraFadeData(CameraFadeType fadeType, bool isForceAlpha, float delay, float fadeTime,
                                           const CallBack<>& completeCallBack) {
    SetCameraFadeData(fadeType, isForceAlpha, delay, fadeTime, completeCallBack);
}

void CameraFade::CameraFadeData::SetCameraFadeData(CameraFadeType fadeType_, bool isForceAlpha_, float delay_,
                                                   float fadeTime_, const CallBack<>& completeCallBack_) {
    fadeType = fadeType_;
    isForceAlpha = isForceAlpha_;
    delay = delay_;
    fadeTime = fadeTime_;
    completeCallBack = completeCallBack_;
    // Full progress means opacity 1, where a fade-out begins. StartFadeFunc replaces this value
    // for the first job it queues.
    tempFadeCaculateTime = fadeTime_;
}

CameraFade::FadeJob CameraFade::GetCameraFadeData(CameraFadeType fadeType, bool isForceAlpha, float delay,
                                                  float fadeTime, const CallBack<>& completeCallBack) {
    if (cacheData.empty())
        return std::make_shared<CameraFadeData>(fadeType, isForceAlpha, delay, fadeTime, completeCallBack);
    // The oldest cached job leaves the cache before it is refilled, so no later caller can get the
    // same record while it is queued.
    FadeJob job = cacheData.front();
    cacheData.erase(cacheData.begin());
    job->SetCameraFadeData(fadeType, isForceAlpha, delay, fadeTime, completeCallBack);
    return job;
}

// ---- instance

CameraFade* CameraFade::Instance() {
    // The reference yields null once the object is destroyed, for example with its scene, and a
    // fresh overlay is then built below.
    if (CameraFade* live = instance.get()) return live;
    engine::GameObject* go = engine::GameObject::Create("[CameraFade]");
    CameraFade* fade = go->AddComponent<CameraFade>();
    instance = engine::Ref<CameraFade>(fade);
    fade->Init();
    return fade;
}

void CameraFade::Init() {
    alpha = 0;
    tempColor = engine::GUI::color;
    if (!crossfadeTexture) {
        crossfadeTexture = std::make_unique<engine::Texture2D>(1, 1, engine::Texture2D::Format::RGB24, false);
        crossfadeTexture->SetPixel(0, 0, engine::Color::black());
        crossfadeTexture->Apply();
    }
}

// ---- starting fades

void CameraFade::FadeIn(float fadeTime, const CallBack<>& completeCallBack, bool isForceAlpha, float delay) {
    // The job is fetched before StartFadeFunc recycles the queued ones, so it cannot be a record
    // the running queue still holds.
    std::array<FadeJob, 1> jobs{GetCameraFadeData(CameraFadeType::FadeIn, isForceAlpha, delay, fadeTime,
                                                  completeCallBack)};
    Instance()->StartFadeFunc(jobs);
}

void CameraFade::FadeOut(float fadeTime, const CallBack<>& completeCallBack, bool isForceAlpha, float delay) {
    std::array<FadeJob, 1> jobs{GetCameraFadeData(CameraFadeType::FadeOut, isForceAlpha, delay, fadeTime,
                                                  completeCallBack)};
    Instance()->StartFadeFunc(jobs);
}

// From a clear screen, times of 1, 0.5 and 2 give one second to black, half a second held there
// and two seconds back to clear. The first callback runs when black is reached, before the hold.
// isForceAlpha matters only for the first job, because StartFadeFunc reads it from no other.
void CameraFade::FadeInToOut(float _fadeInTime, float afterInDelayTime, float _fadeOutTime,
                             const CallBack<>& afterFadeInCallback, const CallBack<>& afterFadeOutCallback,
                             float delay, bool isForceAlpha) {
    std::array<FadeJob, 2> jobs{
        GetCameraFadeData(CameraFadeType::FadeIn, isForceAlpha, delay, _fadeInTime, afterFadeInCallback),
        GetCameraFadeData(CameraFadeType::FadeOut, isForceAlpha, afterInDelayTime, _fadeOutTime,
                          afterFadeOutCallback)};
    Instance()->StartFadeFunc(jobs);
}

void CameraFade::StartFadeFunc(std::span<const FadeJob> datas) {
    // Cut the queued jobs short. The queue is emptied and every job recycled
    // before any callback runs, so a throwing or re-entrant callback cannot
    // leave a job both queued and cached.
    if (!currentFadeDatas.empty()) {
        std::vector<FadeJob> cutShort;
        cutShort.swap(currentFadeDatas);
        std::vector<CallBack<>> callbacks;
        callbacks.reserve(cutShort.size());
        for (const FadeJob& job : cutShort) {
            callbacks.push_back(job->completeCallBack);
            cacheData.push_back(job);
        }
        for (const CallBack<>& cb : callbacks) cb.Invoke();
    }
    if (datas.empty()) return;

    currentFadeDatas.insert(currentFadeDatas.end(), datas.begin(), datas.end());
    // Progress is opacity times fadeTime. With fadeTime 2 and alpha 0.25 it starts at 0.5, so a
    // fade-in has 1.5 seconds left and a fade-out 0.5. An unforced fade that takes over while
    // isFading is set drops its delay, and this includes one started from a completion callback.
    CameraFadeData& first = *datas.front();
    if (first.isForceAlpha)
        alpha = first.fadeType == CameraFadeType::FadeOut ? 1.0f : 0.0f;
    else if (isFading)
        first.delay = 0;
    isFading = true;
    // An unforced fade continues from the current opacity; later jobs keep
    // their full progress, so FadeInToOut's fade-out starts from black.
    first.tempFadeCaculateTime = first.fadeTime * alpha;
}

// ---- running

void CameraFade::Update() {
    if (currentFadeDatas.empty()) {
        isFading = false;
        return;
    }
    const float dt = engine::Time::unscaledDeltaTime;
    FadeJob head = currentFadeDatas.front();
    CameraFadeData& job = *head;
    // The frame that uses up the delay does not move the fade yet, and time left over from it is
    // not carried on.
    if (job.delay > 0) {
        job.delay -= dt;
        return;
    }
    // Both branches test for the end before they move. The exact 0 or 1 is therefore set one frame
    // after the limit is passed, and a job with fadeTime 0 completes here without reaching the
    // division below.
    if (job.fadeType == CameraFadeType::FadeOut) {
        if (job.tempFadeCaculateTime <= 0) {
            alpha = 0;
            RunComplete(head);
            return;
        }
        job.tempFadeCaculateTime -= dt;
    } else {
        if (job.tempFadeCaculateTime >= job.fadeTime) {
            alpha = 1;
            RunComplete(head);
            return;
        }
        job.tempFadeCaculateTime += dt;
    }
    // Not clamped: may pass 0 or 1 by one frame; the next frame completes the job.
    alpha = job.tempFadeCaculateTime / job.fadeTime;
}

void CameraFade::RunComplete(const FadeJob& data) {
    FadeJob job = data;  // keeps the job while callbacks may recycle it
    // A job that is no longer queued is not cached again, since a record cached twice could be
    // handed out for two fades.
    auto it = std::find(currentFadeDatas.begin(), currentFadeDatas.end(), job);
    if (it != currentFadeDatas.end()) {
        currentFadeDatas.erase(it);
        cacheData.push_back(job);
    }
    // A callback may start a new fade that reuses this job: run copies.
    CallBack<> complete = job->completeCallBack;
    complete.Invoke();
    // Read only after the job's own callback has run, so a change which that callback makes to
    // FadeCompleteCallBack already counts.
    CallBack<> always = FadeCompleteCallBack;
    always.Invoke();
}

// ---- drawing

void CameraFade::OnGUI() {
    tempColor.a = alpha;
    const engine::Color before = engine::GUI::color;
    engine::GUI::color = engine::Color{tempColor.r, tempColor.g, tempColor.b, alpha};
    if (crossfadeTexture && alpha != 0)
        engine::GUI::DrawTexture(
            engine::Rect{0, 0, static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)},
            crossfadeTexture.get());
    // The overlay's opacity must not leak into what other behaviours draw after it.
    engine::GUI::color = before;
}
