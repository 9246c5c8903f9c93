#pragma once
// One engine audio source with its bookkeeping: kind, caller's flag, the
// logical name of its clip, its music channel, and its volume as the
// player's volume for the kind times the caller's scale. Main thread only.

#include <memory>
#include <string>

#include "app/CallBack.h"
#include "assets/AudioTypes.h"
#include "engine/Audio.h"

class AudioAsset {
public:
    engine::Ref<engine::AudioSource> audioSource;
    AudioSourceType sourceType = AudioSourceType::Music;
    std::string flag;
    std::string assetName;
    int musicChannel = 0;
    float totleVolume = 1;
    float volumeScale = 1;
    AudioPlayState playState = AudioPlayState::Stop;
    bool isCallPreStop = false;

    engine::AudioSource* source() const { return audioSource.get(); }
    // Stores the volume and sets the source to totleVolume x volumeScale.
    void TotleVolume(float value);
    float Volume() const;
    void Volume(float value);
    // Clamps to 0..1, stores, ResetVolume.
    void VolumeScale(float value);
    void ResetVolume();
    float GetMaxRealVolume() const { return totleVolume * volumeScale; }
    bool IsPlay() const;
    AudioPlayState PlayState() const { return playState; }
    void SetPlayState(AudioPlayState state) { playState = state; }
    // The clip's name when no name is stored and a clip is loaded.
    const std::string& AssetName();
    void ResetData();
};

using AudioAssetRef = std::shared_ptr<AudioAsset>;
using AudioAssetCallBack = CallBack<const AudioAssetRef&>;

// One running fade of an asset.
class VolumeFadeData {
public:
    AudioAssetRef au;
    float fadeTime = 0;
    float tempVolume = 0;
    float delayTime = 0;
    VolumeFadeType fadeType = VolumeFadeType::FadeIn;
    VolumeFadeStateType fadeState = VolumeFadeStateType::FadeIn;
    AudioAssetCallBack fadeCompleteCallBack;
    AudioAssetCallBack fadeOutCompleteCallBack;
};
