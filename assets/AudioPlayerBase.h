#pragma once
// What the 2D and 3D players share: the volumes of each kind, reusable
// assets and fade records, the fades (at most one per asset, advanced every
// frame in unscaled time), playing clips, music control, state checks and
// stopping. A player adds its 2D sources to its host's object, runs delayed
// one-shots as the host's routines and reports stops to its owner's events;
// both outlive it. Either may be null: then 2D sources have no object, a
// delayed one-shot plays at once and nothing is reported. Main thread only.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "assets/AudioAsset.h"
#include "assets/IAudioPlayerEvents.h"
#include "engine/Object.h"

class AudioPlayerBase {
public:
    AudioPlayerBase(engine::Behaviour* host, IAudioPlayerEvents* events) : m_host(host), m_events(events) {}
    virtual ~AudioPlayerBase() = default;

    virtual void SetMusicVolume(float volume) { musicVolume = volume; }
    virtual void SetSFXVolume(float volume) { sfxVolume = volume; }

    // Advances every fade by the unscaled frame time.
    void UpdateFade(float dt);
    // The fade of the asset, or null.
    std::shared_ptr<VolumeFadeData> FadeOf(const AudioAsset* asset) const;

    engine::Behaviour* m_host;
    IAudioPlayerEvents* m_events;
    float musicVolume = 1;
    float sfxVolume = 1;
    std::deque<AudioAssetRef> audioAssetsPool;
    std::vector<std::shared_ptr<VolumeFadeData>> fadeData;  // in the order added
    std::vector<AudioAssetRef> deleteAssets;
    std::deque<std::shared_ptr<VolumeFadeData>> catcheData;

protected:
    // A new asset with a new source on `owner` (spatial blend 1 for 3D).
    AudioAssetRef NewAsset(engine::GameObject* owner, bool is3D, AudioSourceType kind);
    void PlayClip(const AudioAssetRef& asset, const std::string& name, bool isLoop, float volumeScale, float delay,
                  float pitch);
    // Gives the clip's load back by its name and clears the source's clip.
    void ReleaseClip(const AudioAssetRef& asset);
    void PlayMusicOn(const AudioAssetRef& asset, const std::string& name, bool isLoop, float volumeScale,
                     float fadeTime, float delay, const std::string& flag);
    void AddFade(const AudioAssetRef& asset, VolumeFadeType type, float fadeTime, float delay, const std::string& flag,
                 const AudioAssetCallBack& completion, const AudioAssetCallBack& fadeOutCompletion);
    void PauseMusicControl(const AudioAssetRef& asset, bool isPause, float fadeTime);
    void StopMusicControl(const AudioAssetRef& asset, float fadeTime);
    void PauseSFX(const AudioAssetRef& asset, bool isPause);
    void CheckState(const AudioAssetRef& asset);
    void Stop(const AudioAssetRef& asset);
    // Sets the kind's volume on an asset; a running fade keeps its progress.
    void ApplyVolume(const AudioAssetRef& asset, float volume);
};
