/*
 * Plays music and effects without position, reusing audio sources through a pool. PlaySFX takes an
 * asset from the pool or has one made and lists it in sfxList; ClearDestroyObjectData later
 * returns it to the pool once it has stopped. Music takes an asset once per channel and keeps it
 * in bgMusicDic, so later tracks on that channel run on the same asset.
 */
#include "assets/Audio2DPlayer.h"

AudioAssetRef Audio2DPlayer::CreateAudioAssetByPool(AudioSourceType kind) {
    AudioAssetRef asset;
    // Assets whose source is gone are dropped from the pool on the way, until a usable one turns
    // up or the pool is empty.
    while (!audioAssetsPool.empty() && !asset) {
        asset = audioAssetsPool.front();
        audioAssetsPool.pop_front();
        if (!asset->source()) asset.reset();  // its source was destroyed
    }
    if (asset) {
        asset->ResetData();
        asset->sourceType = kind;
        if (auto* s = asset->source()) s->spatialBlend = 0;
        // Volume changes skip pooled assets, so the current volume for the kind has to be applied
        // here as an asset leaves the pool.
        asset->TotleVolume(kind == AudioSourceType::Music ? musicVolume : sfxVolume);
        return asset;
    }
    return NewAsset(m_host ? m_host->gameObject() : nullptr, false, kind);
}

void Audio2DPlayer::SetMusicVolume(float volume) {
    AudioPlayerBase::SetMusicVolume(volume);
    for (auto& [channel, asset] : bgMusicDic) ApplyVolume(asset, volume);
}

void Audio2DPlayer::SetSFXVolume(float volume) {
    AudioPlayerBase::SetSFXVolume(volume);
    for (auto& asset : sfxList) ApplyVolume(asset, volume);
}

AudioAssetRef Audio2DPlayer::PlayMusic(const std::string& name, int channel, float volumeScale, bool isLoop,
                                       float fadeTime, float delay, const std::string& flag) {
    AudioAssetRef& asset = bgMusicDic[channel];
    if (!asset) asset = CreateAudioAssetByPool(AudioSourceType::Music);
    asset->musicChannel = channel;
    // The copy holds its own reference, so the asset stays alive and the returned handle stays
    // valid even if the channel's slot changes during the call.
    AudioAssetRef kept = asset;
    PlayMusicOn(kept, name, isLoop, volumeScale, fadeTime, delay, flag);
    return kept;
}

void Audio2DPlayer::PauseMusic(int channel, bool isPause, float fadeTime) {
    if (auto it = bgMusicDic.find(channel); it != bgMusicDic.end()) PauseMusicControl(it->second, isPause, fadeTime);
}

void Audio2DPlayer::PauseMusicAll(bool isPause, float fadeTime) {
    for (auto& [channel, asset] : bgMusicDic) PauseMusicControl(asset, isPause, fadeTime);
}

void Audio2DPlayer::StopMusic(int channel, float fadeTime) {
    if (auto it = bgMusicDic.find(channel); it != bgMusicDic.end()) StopMusicControl(it->second, fadeTime);
}

void Audio2DPlayer::StopMusicAll() {
    for (auto& [channel, asset] : bgMusicDic) StopMusicControl(asset, 0.5f);
}

AudioAssetRef Audio2DPlayer::PlaySFX(const std::string& name, float volumeScale, float delay, float pitch,
                                     const std::string& flag) {
    // Each call gets its own asset, so effects can overlap, even with the same name.
    AudioAssetRef asset = CreateAudioAssetByPool(AudioSourceType::SFX);
    asset->flag = flag;
    PlayClip(asset, name, false, volumeScale, delay, pitch);
    sfxList.push_back(asset);
    return asset;
}

void Audio2DPlayer::PauseSFXAll(bool isPause) {
    for (auto& asset : sfxList) PauseSFX(asset, isPause);
}

void Audio2DPlayer::ClearDestroyObjectData() {
    clearList.clear();
    // The state check runs over a copy, so a change to sfxList during the walk cannot invalidate
    // it. Stopped effects are gathered first and moved afterwards: with A stopped and B playing, A
    // goes to the pool and B stays listed.
    const auto effects = sfxList;
    for (const auto& asset : effects) {
        CheckState(asset);
        if (asset->playState == AudioPlayState::Stop) clearList.push_back(asset);
    }
    for (const auto& asset : clearList) {
        ReleaseClip(asset);
        std::erase(sfxList, asset);
        audioAssetsPool.push_back(asset);
    }
    clearList.clear();
    const auto music = bgMusicDic;
    // Music gets the state check alone; a stopped track keeps its channel entry and does not enter
    // the pool.
    for (const auto& [channel, asset] : music) CheckState(asset);
}
