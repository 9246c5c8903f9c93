/*
 * Runs playback, volume fades and stop notices for audio assets. An asset has at most one fade
 * record, which AddFade creates or takes over and UpdateFade advances each frame; work that must
 * wait for silence, such as switching the clip, pausing or stopping, hangs on the record as a
 * callback. CheckState notices when a source has ended and leads to Stop, which reports through
 * the events interface. The play state is set after AddFade throughout, because AddFade may first
 * run the callbacks of an interrupted fade and these change the state themselves.
 */
#include "assets/AudioPlayerBase.h"

#include <algorithm>

#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Log.h"

namespace {
// Stands in for a fade time of zero or less, so the divisions in UpdateFade stay finite and the
// fade ends on the next step with a normal frame time.
constexpr float kMinFadeTime = 0.000001f;
}

AudioAssetRef AudioPlayerBase::NewAsset(engine::GameObject* owner, bool is3D, AudioSourceType kind) {
    auto asset = std::make_shared<AudioAsset>();
    // Without an owner the asset has no source; the methods that use the source check for that.
    if (owner) {
        auto* source = owner->AddComponent<engine::AudioSource>();
        source->spatialBlend = is3D ? 1.0f : 0.0f;
        asset->audioSource = source;
    }
    asset->sourceType = kind;
    asset->TotleVolume(kind == AudioSourceType::Music ? musicVolume : sfxVolume);
    return asset;
}

// A linear search by identity. AddFade relies on it to keep one record per asset, and ApplyVolume
// to see whether a fade is running.
std::shared_ptr<VolumeFadeData> AudioPlayerBase::FadeOf(const AudioAsset* asset) const {
    for (const auto& f : fadeData)
        if (f->au.get() == asset) return f;
    return nullptr;
}

void AudioPlayerBase::ReleaseClip(const AudioAssetRef& asset) {
    engine::AudioSource* source = asset->source();
    // The count is given back only when a clip was really loaded: PlayClip sets the name even if
    // the load fails. The name is needed for this call, so it is cleared last.
    if (!asset->assetName.empty() && source && source->clip()) ResourceManager::DestoryAssetsCounter(asset->assetName, 1);
    if (source) source->clip(nullptr);
    asset->assetName.clear();
}

void AudioPlayerBase::PlayClip(const AudioAssetRef& asset, const std::string& name, bool isLoop, float volumeScale,
                               float delay, float pitch) {
    // Returns before the old clip is released, so an unknown name leaves the asset with the clip
    // it had.
    if (!ResourcesConfigManager::GetIsExitRes(name)) {
        engine::Debug::LogError("不存在音频：" + name);
        return;
    }
    ReleaseClip(asset);
    asset->assetName = name;
    auto clip = ResourceManager::Load<engine::AudioClip>(name);
    if (!clip) engine::Debug::LogError("Can not find AudioClip:" + name);
    engine::AudioSource* source = asset->source();
    if (!source) return;
    source->clip(clip);
    source->loop = isLoop;
    source->pitch = pitch;
    asset->VolumeScale(volumeScale);
    // A new clip may announce its coming end again.
    asset->isCallPreStop = false;
    source->time(0);
    source->PlayDelayed(delay);
    asset->playState = AudioPlayState::Playing;
}

void AudioPlayerBase::PlayMusicOn(const AudioAssetRef& asset, const std::string& name, bool isLoop, float volumeScale,
                                  float fadeTime, float delay, const std::string& flag) {
    engine::AudioSource* source = asset->source();
    // The name changes only when PlayClip runs, so this matches the clip in place, not one still
    // waiting behind a fade-out.
    if (asset->assetName == name && source) {
        source->loop = isLoop;
        if (asset->playState != AudioPlayState::Playing) {
            // Comes before Play, since interrupting a pause or stop fade runs its callback, which
            // would otherwise silence the source just started.
            AddFade(asset, VolumeFadeType::FadeIn, fadeTime, 0, flag, {}, {});
            asset->isCallPreStop = false;
            source->Play();
            asset->playState = AudioPlayState::Playing;
        }
        return;
    }
    const bool playing = asset->playState == AudioPlayState::Playing;
    AudioAssetCallBack playNew = AudioAssetCallBack::Bind(
        asset.get(), [this, name, isLoop, volumeScale, delay](const AudioAssetRef& a) {
            PlayClip(a, name, isLoop, volumeScale, delay, 1);
        });
    // The clip is swapped at the silent point. The same delay goes to PlayDelayed and to the fade,
    // so the volume stays at 0 while the clip is held back. With a fadeTime of 0.6 a playing track
    // fades out in 0.6 s and the new one in over 0.3 s; if nothing was playing, both times are
    // halved.
    AddFade(asset, VolumeFadeType::FadeOut2In, playing ? fadeTime : fadeTime / 2, delay, flag, {}, playNew);
}

void AudioPlayerBase::AddFade(const AudioAssetRef& asset, VolumeFadeType type, float fadeTime, float delay,
                              const std::string& flag, const AudioAssetCallBack& completion,
                              const AudioAssetCallBack& fadeOutCompletion) {
    std::shared_ptr<VolumeFadeData> data = FadeOf(asset.get());
    if (data) {
        // An interrupted fade finishes its work at once (a track switch still starts its clip).
        AudioAssetCallBack outDone = std::move(data->fadeOutCompleteCallBack);
        AudioAssetCallBack done = std::move(data->fadeCompleteCallBack);
        // Emptied before the calls, so neither callback can run a second time if it leads back
        // into AddFade.
        data->fadeOutCompleteCallBack = {};
        data->fadeCompleteCallBack = {};
        if (outDone) outDone.Invoke(asset);
        if (done) done.Invoke(asset);
    } else {
        // Finished records are reused from catcheData before a new one is allocated.
        if (!catcheData.empty()) {
            data = catcheData.front();
            catcheData.pop_front();
        } else {
            data = std::make_shared<VolumeFadeData>();
        }
        data->au = asset;
        fadeData.push_back(data);
    }
    // An empty flag keeps the one the asset already has, so pausing or stopping does not lose the
    // caller's flag.
    if (!flag.empty()) asset->flag = flag;
    data->fadeTime = fadeTime <= 0 ? kMinFadeTime : fadeTime;
    data->delayTime = delay;
    data->fadeType = type;
    data->fadeCompleteCallBack = completion;
    data->fadeOutCompleteCallBack = fadeOutCompletion;
    if (type == VolumeFadeType::FadeIn) {
        asset->Volume(0);
        data->fadeState = VolumeFadeStateType::FadeIn;
    } else {
        asset->ResetVolume();
        data->fadeState = VolumeFadeStateType::FadeOut;
    }
    // Read back from the asset, so the first step starts from the volume just set above.
    data->tempVolume = asset->Volume();
}

void AudioPlayerBase::UpdateFade(float dt) {
    deleteAssets.clear();
    std::vector<std::shared_ptr<VolumeFadeData>> ended;
    // A callback may add fades and change fadeData, so the loop walks a copy.
    const auto snapshot = fadeData;
    for (const auto& data : snapshot) {
        const AudioAssetRef& asset = data->au;
        engine::AudioSource* source = asset->source();
        const bool hasClip = source && source->clip();
        const float full = asset->GetMaxRealVolume();
        auto fadeIn = [&]() {
            if (!hasClip) {
                data->tempVolume = full;
            } else {
                // Fading in runs at twice the speed of fading out. With full at 0.8, fadeTime 0.5
                // and dt 0.1 each step adds 0.32, giving 0.32, 0.64 and then 0.96, which is cut to
                // 0.8.
                data->tempVolume += dt * 2 * full / data->fadeTime;
                if (data->tempVolume < full) return false;
                data->tempVolume = full;
            }
            return true;
        };
        auto fadeOut = [&]() {
            // With no clip there is nothing to hear, so the fade-out ends at once and a first
            // track does not wait for it.
            if (!hasClip) {
                data->tempVolume = 0;
            } else {
                data->tempVolume -= dt * full / data->fadeTime;
                if (data->tempVolume > 0) return false;
                data->tempVolume = 0;
            }
            return true;
        };
        bool done = false;
        switch (data->fadeType) {
            case VolumeFadeType::FadeIn: done = fadeIn(); break;
            case VolumeFadeType::FadeOut: done = fadeOut(); break;
            case VolumeFadeType::FadeOut2In:
                if (data->fadeState == VolumeFadeStateType::FadeOut) {
                    if (fadeOut()) {
                        data->fadeState = VolumeFadeStateType::Delay;
                        AudioAssetCallBack outDone = std::move(data->fadeOutCompleteCallBack);
                        data->fadeOutCompleteCallBack = {};
                        // Silence comes before the callback, which may start the new clip.
                        asset->Volume(0);
                        if (outDone) outDone.Invoke(asset);
                    }
                } else if (data->fadeState == VolumeFadeStateType::Delay) {
                    data->delayTime -= dt;
                    if (data->delayTime <= 0) data->fadeState = VolumeFadeStateType::FadeIn;
                } else if (data->fadeState == VolumeFadeStateType::FadeIn) {
                    // The clip may have changed with the fade-out's completion.
                    source = asset->source();
                    if (fadeIn()) {
                        data->fadeState = VolumeFadeStateType::Complete;
                        done = true;
                    }
                }
                break;
        }
        asset->Volume(data->tempVolume);
        if (done) ended.push_back(data);
    }
    // The record is detached, emptied and back in catcheData before its callback runs, so the
    // callback can start a new fade and even reuse it. The local asset reference keeps the asset
    // alive after au is reset.
    for (const auto& data : ended) {
        AudioAssetRef asset = data->au;
        deleteAssets.push_back(asset);
        std::erase(fadeData, data);
        AudioAssetCallBack done = std::move(data->fadeCompleteCallBack);
        data->fadeCompleteCallBack = {};
        data->fadeOutCompleteCallBack = {};
        data->au.reset();
        catcheData.push_back(data);
        if (done) done.Invoke(asset);
    }
}

void AudioPlayerBase::PauseMusicControl(const AudioAssetRef& asset, bool isPause, float fadeTime) {
    if (isPause) {
        if (asset->playState != AudioPlayState::Playing) return;
        AddFade(asset, VolumeFadeType::FadeOut, fadeTime, 0, "",
                AudioAssetCallBack::Bind(asset.get(), [](const AudioAssetRef& a) {
                    if (engine::AudioSource* s = a->source()) s->Pause();
                }),
                {});
        // Set while the sound is still fading, so CheckState does not take the paused source for a
        // finished one.
        asset->playState = AudioPlayState::Pause;
    } else {
        if (asset->playState != AudioPlayState::Pause) return;
        if (engine::AudioSource* s = asset->source()) s->Play();
        asset->isCallPreStop = false;
        asset->playState = AudioPlayState::Playing;
        AddFade(asset, VolumeFadeType::FadeIn, fadeTime, 0, "", {}, {});
    }
}

// Effects pause and resume without a fade. Only Playing can be paused and only Pause resumed, so
// repeated calls change nothing.
void AudioPlayerBase::PauseSFX(const AudioAssetRef& asset, bool isPause) {
    engine::AudioSource* s = asset->source();
    if (!s) return;
    if (isPause) {
        if (asset->playState != AudioPlayState::Playing) return;
        s->Pause();
        asset->playState = AudioPlayState::Pause;
    } else if (asset->playState == AudioPlayState::Pause) {
        s->Play();
        asset->playState = AudioPlayState::Playing;
    }
}

void AudioPlayerBase::StopMusicControl(const AudioAssetRef& asset, float fadeTime) {
    // An asset that has already stopped must not report its stop again.
    if (asset->playState == AudioPlayState::Stop) return;
    // An interrupted switch starts its clip inside AddFade; the stop state comes after.
    AddFade(asset, VolumeFadeType::FadeOut, fadeTime, 0, "",
            AudioAssetCallBack::Bind(asset.get(), [this](const AudioAssetRef& a) { Stop(a); }), {});
    asset->playState = AudioPlayState::Stoping;
}

void AudioPlayerBase::CheckState(const AudioAssetRef& asset) {
    if (asset->playState == AudioPlayState::Stop) return;
    engine::AudioSource* source = asset->source();
    // A missing source or a clip that failed to load counts as finished.
    if (!source || !source->clip()) {
        Stop(asset);
        return;
    }
    const float length = source->clip()->length();
    // Announces the end one second ahead: a clip of 200 s does so from 199 s on. Clips of one
    // second or less skip this and get the notice from Stop.
    if (length > 1 && source->time() >= length - 1 && !asset->isCallPreStop) {
        asset->isCallPreStop = true;
        if (m_events) m_events->MusicPreStopped(asset->assetName, asset->musicChannel, asset->flag);
    }
    if (!source->isPlaying() && asset->playState != AudioPlayState::Pause) Stop(asset);
}

void AudioPlayerBase::Stop(const AudioAssetRef& asset) {
    if (engine::AudioSource* s = asset->source()) s->Stop();
    // Set before the notices, so a listener already finds the asset stopped.
    asset->playState = AudioPlayState::Stop;
    if (asset->sourceType == AudioSourceType::SFX) {
        if (m_events) m_events->SFXStopped(asset->assetName, asset->flag);
        return;
    }
    // Keeps the order for listeners: a track cut off early still gets its pre-stop notice before
    // the stop notice.
    if (!asset->isCallPreStop) {
        asset->isCallPreStop = true;
        if (m_events) m_events->MusicPreStopped(asset->assetName, asset->musicChannel, asset->flag);
    }
    if (m_events) m_events->MusicStopped(asset->assetName, asset->musicChannel, asset->flag);
}

void AudioPlayerBase::ApplyVolume(const AudioAssetRef& asset, float volume) {
    asset->totleVolume = volume;
    // A running fade is left alone, because UpdateFade asks for the full volume anew on every step
    // and so follows the change; a reset here would make the sound jump.
    if (!FadeOf(asset.get())) asset->ResetVolume();
}
