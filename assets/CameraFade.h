#pragma once
// A full-screen black overlay that fades the screen to black (FadeIn) and back
// (FadeOut). Fades are queued jobs; only the head job moves, in unscaled time,
// so fades run at any time scale. A new fade cuts the queued jobs short
// (calling their callbacks) and continues from the current opacity.
//
// The behaviour lives on its own scene object "[CameraFade]", created on first
// use and not kept across scene loads. It draws in the immediate-mode GUI pass,
// over everything drawn before it. Main thread only.

#include <memory>
#include <span>
#include <vector>

#include "app/CallBack.h"
#include "engine/GUI.h"
#include "engine/Object.h"

class CameraFade : public engine::Behaviour {
public:
    enum class CameraFadeType { FadeIn = 0, FadeOut = 1 };

    // One queued fade job; finished jobs are recycled through cacheData.
    class CameraFadeData {
    public:
        CameraFadeType fadeType = CameraFadeType::FadeIn;
        // Start from the fade's own starting opacity (0 for FadeIn, 1 for FadeOut).
        bool isForceAlpha = false;
        float delay = 0;     // unscaled seconds before the fade moves
        float fadeTime = 0;  // seconds for a full fade between 0 and 1
        CallBack<> completeCallBack;
        float tempFadeCaculateTime = 0;  // progress: opacity * fadeTime

        CameraFadeData() = default;
        CameraFadeData(CameraFadeType fadeType, bool isForceAlpha, float delay, float fadeTime,
                       const CallBack<>& completeCallBack);
        void SetCameraFadeData(CameraFadeType fadeType, bool isForceAlpha, float delay, float fadeTime,
                               const CallBack<>& completeCallBack);
    };
    using FadeJob = std::shared_ptr<CameraFadeData>;

    // The one instance; creates "[CameraFade]" on first use and after it was destroyed.
    static CameraFade* Instance();
    static bool IsFading() { return isFading; }

    static void FadeIn(float fadeTime, const CallBack<>& completeCallBack = {}, bool isForceAlpha = false,
                       float delay = 0);
    static void FadeOut(float fadeTime, const CallBack<>& completeCallBack = {}, bool isForceAlpha = false,
                        float delay = 0);
    // FadeIn after `delay`, then FadeOut after a pause of `afterInDelayTime` at full black.
    static void FadeInToOut(float _fadeInTime, float afterInDelayTime, float _fadeOutTime,
                            const CallBack<>& afterFadeInCallback = {}, const CallBack<>& afterFadeOutCallback = {},
                            float delay = 0, bool isForceAlpha = false);

    // A recycled job (or a new one) set to these values.
    static FadeJob GetCameraFadeData(CameraFadeType fadeType, bool isForceAlpha, float delay, float fadeTime,
                                     const CallBack<>& completeCallBack);

    void Init();
    // Cuts the queued jobs short (their callbacks run, in order) and queues `datas`.
    void StartFadeFunc(std::span<const FadeJob> datas);
    // Takes the job out of the queue, then runs its callback and FadeCompleteCallBack.
    void RunComplete(const FadeJob& data);

    void Update() override;
    void OnGUI() override;

    // Invoked after every completed job (not after cut-short ones).
    static inline CallBack<> FadeCompleteCallBack;
    // True from the start of a fade until the first frame that finds the queue empty.
    static inline bool isFading = false;
    // Finished jobs kept for reuse.
    static inline std::vector<FadeJob> cacheData;
    static inline engine::Ref<CameraFade> instance;

    std::vector<FadeJob> currentFadeDatas;  // the queue; only its head moves
    float alpha = 0;                        // overlay opacity, 0 clear, 1 black
    std::unique_ptr<engine::Texture2D> crossfadeTexture;  // one black pixel
    engine::Color tempColor = engine::Color::white();      // GUI colour captured by Init
};
