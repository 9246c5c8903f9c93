#pragma once
// Music on numbered channels and short effects, all without position, on
// sources of the "[AudioManager]" object. Effect assets return to a pool once
// stopped; music assets stay bound to their channel. Main thread only.

#include <map>
#include <vector>

#include "assets/AudioPlayerBase.h"

class Audio2DPlayer : public AudioPlayerBase {
public:
    using AudioPlayerBase::AudioPlayerBase;

    void SetMusicVolume(float volume) override;
    void SetSFXVolume(float volume) override;

    AudioAssetRef PlayMusic(const std::string& name, int channel, float volumeScale, bool isLoop, float fadeTime,
                            float delay, const std::string& flag);
    void PauseMusic(int channel, bool isPause, float fadeTime);
    void PauseMusicAll(bool isPause, float fadeTime);
    void StopMusic(int channel, float fadeTime);
    void StopMusicAll();
    AudioAssetRef PlaySFX(const std::string& name, float volumeScale, float delay, float pitch, const std::string& flag);
    void PauseSFXAll(bool isPause);
    // Effects that stopped go back to the pool; every asset gets its state check.
    void ClearDestroyObjectData();

    std::map<int, AudioAssetRef> bgMusicDic;
    std::vector<AudioAssetRef> sfxList;
    std::vector<AudioAssetRef> clearList;

private:
    AudioAssetRef CreateAudioAssetByPool(AudioSourceType kind);
};
