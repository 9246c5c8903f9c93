/*
 * Plays music and effects on sources attached to owner objects, and one-shot effects at a point in
 * the world. Music and effects sit in two separate maps keyed by the owner's instance id, so
 * releasing an owner's music leaves its effects alone. A source is created on the owner when first
 * needed; stopping leaves it in place, while releasing removes it along with its record.
 * ClearDestroyObjectData does the recurring upkeep: it drops records of destroyed owners, checks
 * states and frees finished effects.
 */
#include "assets/Audio3DPlayer.h"

#include "assets/ResourceManager.h"
#include "engine/Log.h"

void Audio3DPlayer::SetMusicVolume(float volume) {
    AudioPlayerBase::SetMusicVolume(volume);
    for (auto& [id, owned] : bgMusicDic)
        for (auto& [channel, asset] : owned.music) ApplyVolume(asset, volume);
}

void Audio3DPlayer::SetSFXVolume(float volume) {
    AudioPlayerBase::SetSFXVolume(volume);
    for (auto& [id, owned] : sfxDic)
        for (auto& asset : owned.sfx) ApplyVolume(asset, volume);
}

AudioAssetRef Audio3DPlayer::PlayMusic(engine::GameObject* owner, const std::string& name, int channel,
                                       float volumeScale, bool isLoop, float fadeTime, float delay,
                                       const std::string& flag) {
    if (!owner) {
        engine::Debug::LogError("can not play 3d player, owner is null");
        return nullptr;
    }
    // The lookup creates the owner's record on first use. The stored reference is what later tells
    // ClearDestroyObjectData that the owner is gone, since the id alone cannot.
    Owned& owned = bgMusicDic[owner->GetInstanceID()];
    owned.owner = owner;
    AudioAssetRef& asset = owned.music[channel];
    // A source is made once per owner and channel; later calls for the same pair reuse it.
    if (!asset) asset = NewAsset(owner, true, AudioSourceType::Music);
    asset->musicChannel = channel;
    AudioAssetRef kept = asset;
    PlayMusicOn(kept, name, isLoop, volumeScale, fadeTime, delay, flag);
    return kept;
}

void Audio3DPlayer::PauseMusic(engine::GameObject* owner, int channel, bool isPause, float fadeTime) {
    if (!owner) {
        engine::Debug::LogError("can not Pause , owner is null");
        return;
    }
    auto it = bgMusicDic.find(owner->GetInstanceID());
    if (it == bgMusicDic.end()) return;
    // An unknown owner or channel is left alone, without creating a record as PlayMusic would.
    if (auto m = it->second.music.find(channel); m != it->second.music.end()) PauseMusicControl(m->second, isPause, fadeTime);
}

void Audio3DPlayer::PauseMusicAll(bool isPause, float fadeTime) {
    for (auto& [id, owned] : bgMusicDic)
        for (auto& [channel, asset] : owned.music) PauseMusicControl(asset, isPause, fadeTime);
}

void Audio3DPlayer::StopMusic(engine::GameObject* owner, int channel, float fadeTime) {
    if (!owner) return;
    auto it = bgMusicDic.find(owner->GetInstanceID());
    if (it == bgMusicDic.end()) return;
    if (auto m = it->second.music.find(channel); m != it->second.music.end()) StopMusicControl(m->second, fadeTime);
}

// Fades out every channel of the owner over half a second but keeps assets and sources, so the
// channels can be played again. ReleaseMusic is the call that removes them.
void Audio3DPlayer::StopMusicOneAll(engine::GameObject* owner) {
    if (!owner) return;
    auto it = bgMusicDic.find(owner->GetInstanceID());
    if (it == bgMusicDic.end()) return;
    for (auto& [channel, asset] : it->second.music) StopMusicControl(asset, 0.5f);
}

void Audio3DPlayer::StopMusicAll() {
    for (auto& [id, owned] : bgMusicDic)
        for (auto& [channel, asset] : owned.music) StopMusicControl(asset, 0.5f);
}

// Silences and destroys the source at once. An asset whose source has already gone needs nothing
// here.
void Audio3DPlayer::RemoveSource(const AudioAssetRef& asset) {
    if (engine::AudioSource* s = asset->source()) {
        s->Stop();
        engine::GameObject::DestroyImmediate(s);
    }
}

void Audio3DPlayer::ReleaseMusic(engine::GameObject* owner) {
    if (!owner) return;
    auto it = bgMusicDic.find(owner->GetInstanceID());
    if (it == bgMusicDic.end()) return;
    for (auto& [channel, asset] : it->second.music) {
        ReleaseClip(asset);
        RemoveSource(asset);
        // The caller of PlayMusic may still hold this asset, so its state is set to Stop to show
        // that it no longer plays.
        asset->playState = AudioPlayState::Stop;
    }
    bgMusicDic.erase(it);
}

void Audio3DPlayer::ReleaseMusicAll() {
    // The ids are copied first so that no iterator into the map is held while clips are released.
    // The records themselves stay until the final clear.
    std::vector<int> ids;
    for (auto& [id, owned] : bgMusicDic) ids.push_back(id);
    for (int id : ids) {
        Owned& owned = bgMusicDic[id];
        for (auto& [channel, asset] : owned.music) {
            ReleaseClip(asset);
            RemoveSource(asset);
            asset->playState = AudioPlayState::Stop;
        }
    }
    bgMusicDic.clear();
}

AudioAssetRef Audio3DPlayer::PlaySFX(engine::GameObject* owner, const std::string& name, float delay,
                                     float volumeScale) {
    if (!owner) {
        engine::Debug::LogError("can not play 3d player, owner is null");
        return nullptr;
    }
    Owned& owned = sfxDic[owner->GetInstanceID()];
    owned.owner = owner;
    AudioAssetRef asset = NewAsset(owner, true, AudioSourceType::SFX);
    PlayClip(asset, name, false, volumeScale, delay, 1);
    owned.sfx.push_back(asset);
    // Starting an effect also sweeps out the owner's finished ones. The new asset is spared
    // whatever its state, because it is returned to the caller. After a removal the index stays
    // put, since the next element has moved into it: from A stopped, B playing, C stopped and the
    // new one, B and the new one remain.
    for (size_t i = 0; i < owned.sfx.size();) {
        if (owned.sfx[i] != asset && owned.sfx[i]->playState == AudioPlayState::Stop)
            FreeEffect(owned, i);
        else
            ++i;
    }
    return asset;
}

// The clip is looked up before any delay, so a missing one is logged at once. No asset is recorded
// for the sound, so pausing, releasing or changing the effect volume later does not reach it.
void Audio3DPlayer::PlaySFX(engine::Vector3 position, const std::string& name, float delay, float volumeScale) {
    auto clip = ResourceManager::Load<engine::AudioClip>(name);
    if (!clip) {
        engine::Debug::LogError("Can not find AudioClip:" + name);
        return;
    }
    // The volume is fixed at the time of the call: an effect volume of 0.5 with a scale of 0.8
    // plays at 0.4, even after a delay.
    const float volume = sfxVolume * volumeScale;
    // Without a host there is nothing to run the coroutine on, so the effect plays immediately and
    // the delay is dropped.
    if (delay <= 0 || !m_host) {
        engine::AudioSource::PlayClipAtPoint(clip, position, volume);
        return;
    }
    // The values are passed as parameters, not captured: a coroutine copies its parameters into
    // its own frame, while captures would die with the temporary lambda at the end of this
    // statement. The copied pointer also keeps the clip alive during the wait.
    m_host->StartCoroutine([](std::shared_ptr<engine::AudioClip> c, engine::Vector3 p, float v,
                              float wait) -> engine::Routine {
        co_await engine::WaitForSeconds{wait};
        engine::AudioSource::PlayClipAtPoint(c, p, v);
    }(clip, position, volume, delay));
}

void Audio3DPlayer::PauseSFXAll(bool isPause) {
    for (auto& [id, owned] : sfxDic)
        for (auto& asset : owned.sfx) PauseSFX(asset, isPause);
}

// Erasing shifts later effects down by one, so a caller that walks the list must look at the same
// index again or stop.
void Audio3DPlayer::FreeEffect(Owned& owned, size_t index) {
    AudioAssetRef asset = owned.sfx[index];
    ReleaseClip(asset);
    RemoveSource(asset);
    owned.sfx.erase(owned.sfx.begin() + static_cast<std::ptrdiff_t>(index));
}

void Audio3DPlayer::ReleaseSFX(engine::GameObject* owner) {
    if (!owner) return;
    auto it = sfxDic.find(owner->GetInstanceID());
    if (it == sfxDic.end()) return;
    while (!it->second.sfx.empty()) FreeEffect(it->second, 0);
    sfxDic.erase(it);
}

void Audio3DPlayer::ReleaseSFXAll() {
    for (auto& [id, owned] : sfxDic)
        while (!owned.sfx.empty()) FreeEffect(owned, 0);
    sfxDic.clear();
}

void Audio3DPlayer::ClearDestroyObjectData() {
    clearList.clear();
    // The ids of destroyed owners are gathered first, because erasing inside the range loop would
    // invalidate its iterator.
    for (auto& [id, owned] : bgMusicDic)
        if (!owned.owner) clearList.push_back(id);
    for (int id : clearList) bgMusicDic.erase(id);
    clearList.clear();
    for (auto& [id, owned] : sfxDic)
        if (!owned.owner) clearList.push_back(id);
    for (int id : clearList) sfxDic.erase(id);
    clearList.clear();
    for (auto& [id, owned] : bgMusicDic) {
        // The channel's assets are copied so that CheckState does not run inside a walk over the
        // owner's music map.
        tempClearList.clear();
        for (auto& [channel, asset] : owned.music) tempClearList.push_back(asset);
        for (auto& asset : tempClearList) CheckState(asset);
    }
    for (auto& [id, owned] : sfxDic) {
        for (auto& asset : owned.sfx) CheckState(asset);
        for (size_t i = 0; i < owned.sfx.size(); ++i)
            if (owned.sfx[i]->playState == AudioPlayState::Stop) {
                FreeEffect(owned, i);
                // Leaving after one removal limits the work to one effect per owner and call; with
                // three stopped effects, an owner needs three calls to be rid of them.
                break;
            }
    }
}
