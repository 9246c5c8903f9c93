#pragma once
// Music channels and effects attached to owner objects, and one-shot effects
// at a world position. An owner's data is forgotten when the owner is
// destroyed or released. Main thread only.

#include <map>
#include <vector>

#include "assets/AudioPlayerBase.h"
#include "engine/Math.h"

class Audio3DPlayer : public AudioPlayerBase {
public:
    using AudioPlayerBase::AudioPlayerBase;

    void SetMusicVolume(float volume) override;
    void SetSFXVolume(float volume) override;

    AudioAssetRef PlayMusic(engine::GameObject* owner, const std::string& name, int channel, float volumeScale,
                            bool isLoop, float fadeTime, float delay, const std::string& flag);
    void PauseMusic(engine::GameObject* owner, int channel, bool isPause, float fadeTime);
    void PauseMusicAll(bool isPause, float fadeTime);
    void StopMusic(engine::GameObject* owner, int channel, float fadeTime);
    void StopMusicOneAll(engine::GameObject* owner);
    void StopMusicAll();
    void ReleaseMusic(engine::GameObject* owner);
    void ReleaseMusicAll();
    AudioAssetRef PlaySFX(engine::GameObject* owner, const std::string& name, float delay, float volumeScale);
    void PlaySFX(engine::Vector3 position, const std::string& name, float delay, float volumeScale);
    void PauseSFXAll(bool isPause);
    void ReleaseSFX(engine::GameObject* owner);
    void ReleaseSFXAll();
    // Forgets destroyed owners, checks the music, frees one finished effect per owner.
    void ClearDestroyObjectData();

    struct Owned {
        engine::Ref<engine::GameObject> owner;
        std::map<int, AudioAssetRef> music;
        std::vector<AudioAssetRef> sfx;
    };
    // By the owner's instance id.
    std::map<int, Owned> bgMusicDic;
    std::map<int, Owned> sfxDic;
    std::vector<AudioAssetRef> tempClearList;
    std::vector<int> clearList;

private:
    void RemoveSource(const AudioAssetRef& asset);
    void FreeEffect(Owned& owned, size_t index);
};
