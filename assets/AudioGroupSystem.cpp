/*
 * Reads a table of named groups from a JSON resource once, then turns a chosen group into calls on
 * AudioPlayManager. Init fills the static table and creates the scene object; Play swaps the
 * current group, starts its fixed entries and builds loop objects that live on that scene object;
 * Update polls those loops and plays what they hand back. The play state is shared, and Update
 * does nothing unless it is Playing. AudioPlayManager::Init has to run first, because Init here
 * does not call it and the facade plays nothing without its players.
 */
#include "assets/AudioGroupSystem.h"

#include <stdexcept>

#include "app/JsonUtils.h"
#include "assets/AudioPlayManager.h"
#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(MusicPlayData, void);
MUSEUM_REGISTER_FIELDS(MusicPlayData, name, volume, channel, delay, fadeTime, isLoop);
MUSEUM_REGISTER_TYPE(MusicRandomLoopData, void);
MUSEUM_REGISTER_FIELDS(MusicRandomLoopData, loopTimes, isRandom, musicDatas);
MUSEUM_REGISTER_TYPE(SFXPlayData, void);
MUSEUM_REGISTER_FIELDS(SFXPlayData, name, volume, delay, pitch);
MUSEUM_REGISTER_TYPE(SFXRandomLoopData, void);
MUSEUM_REGISTER_FIELDS(SFXRandomLoopData, loopTimes, delayRange, SFXDatas);
MUSEUM_REGISTER_TYPE(AudioGroupData, void);
MUSEUM_REGISTER_FIELDS(AudioGroupData, keyName, description, fixedMusicDatas, loopMusicDatas, fixedSFXDatas,
                       sFXRandomLoopDatas);
MUSEUM_REGISTER_TYPE(AudioGroupSystem, engine::Behaviour);

void AudioGroupSystem::Init() {
    if (isInit) return;
    // Set before the load, so a missing configuration is not looked for again: the table stays
    // empty and Play then throws for every key.
    isInit = true;
    engine::GameObject* go = engine::GameObject::Create("[AudioGroupSystem]");
    engine::GameObject::DontDestroyOnLoad(go);
    instance = go->AddComponent<AudioGroupSystem>();
    std::optional<std::string> text = ResourceManager::LoadText(ConfigName);
    std::vector<AudioGroupData> groups;
    if (text) {
        groups = JsonUtils::JsonToList<AudioGroupData>(*text);
        ResourceManager::DestoryAssetsCounter(ConfigName, 1);
    }
    audioGroupDataDic.clear();
    for (AudioGroupData& g : groups) {
        // Copied first, because emplace may move from g even when it inserts nothing and the log
        // still needs the key. With two groups called "menu" the first stays and the second is
        // logged and dropped.
        std::string key = g.keyName;
        if (!audioGroupDataDic.emplace(key, std::move(g)).second)
            engine::Debug::LogError("AudioGroupConfig: the key ->" + key + "<- is used twice; the first group stays");
    }
}

void AudioGroupSystem::PlayMusicData(const MusicPlayData& d, const std::string& flag) {
    // PlayMusic2D takes the channel before the volume, unlike the order of the registered fields;
    // swapped numbers would still compile.
    AudioPlayManager::PlayMusic2D(d.name, d.channel, d.volume, d.isLoop, d.fadeTime, d.delay, flag);
}

void AudioGroupSystem::PlaySFXData(const SFXPlayData& d) { AudioPlayManager::PlaySFX2D(d.name, d.volume, d.delay, d.pitch, ""); }

void AudioGroupSystem::Play(const std::string& keyName, float fadeTime) {
    Init();
    // Skips only a group that is already playing; the same key asked for during a pause starts the
    // group afresh.
    if (currentAudioGroupData && currentAudioGroupData->keyName == keyName &&
        audioGroupPlayState == AudioGroupPlayState::Playing)
        return;
    // The lookup throws before any state changes, so an unknown key leaves the current group
    // running.
    auto found = audioGroupDataDic.find(keyName);
    if (found == audioGroupDataDic.end()) throw std::out_of_range("AudioGroupSystem: no audio group ->" + keyName + "<-");
    audioGroupPlayState = AudioGroupPlayState::Playing;
    if (currentAudioGroupData) {
        for (const MusicPlayData& d : currentAudioGroupData->fixedMusicDatas) AudioPlayManager::StopMusic2D(d.channel, fadeTime);
        for (const MusicRandomLoopData& loop : currentAudioGroupData->loopMusicDatas)
            for (const MusicPlayData& d : loop.musicDatas) AudioPlayManager::StopMusic2D(d.channel, fadeTime);
    }
    // The stops above need the old group's channels, so the replacement waits until here.
    currentAudioGroupData = found->second;
    for (const MusicPlayData& d : currentAudioGroupData->fixedMusicDatas) PlayMusicData(d, "");
    for (const SFXPlayData& d : currentAudioGroupData->fixedSFXDatas) PlaySFXData(d);
    AudioGroupSystem* self = instance.get();
    if (!self) return;
    self->randomLoopSFXDatas.clear();
    for (const SFXRandomLoopData& loop : currentAudioGroupData->sFXRandomLoopDatas)
        self->randomLoopSFXDatas.push_back(std::make_unique<RandomLoopSFXData>(loop));
    // The stops above can fade, so their notices may arrive later; closing the old loops keeps
    // those notices away from them.
    for (auto& loop : self->randomLoopMusicDatas) loop->Close();
    self->randomLoopMusicDatas.clear();
    for (const MusicRandomLoopData& loop : currentAudioGroupData->loopMusicDatas)
        self->randomLoopMusicDatas.push_back(std::make_unique<RandomLoopMusicData>(loop));
}

void AudioGroupSystem::Pause(bool isPause, float fadeTime) {
    if (!currentAudioGroupData) return;
    if (isPause && audioGroupPlayState == AudioGroupPlayState::Playing)
        audioGroupPlayState = AudioGroupPlayState::Pause;
    else if (!isPause && audioGroupPlayState == AudioGroupPlayState::Pause)
        audioGroupPlayState = AudioGroupPlayState::Playing;
    for (const MusicPlayData& d : currentAudioGroupData->fixedMusicDatas)
        AudioPlayManager::PauseMusic2D(d.channel, isPause, fadeTime);
    AudioPlayManager::PauseSFXAll2D(isPause);
}

void AudioGroupSystem::Update() {
    // A pause also freezes the effect waits, since the loops get no frame time.
    if (audioGroupPlayState != AudioGroupPlayState::Playing) return;
    const float dt = engine::Time::deltaTime;
    clearRandomList.clear();
    for (auto& loop : randomLoopSFXDatas) {
        if (loop->IsFinish()) {
            clearRandomList.push_back(loop.get());
            continue;
        }
        if (auto entry = loop->Update(dt)) PlaySFXData(*entry);
    }
    // Erasing inside the range-for would invalidate its iterators, so finished loops are collected
    // there and removed here.
    std::erase_if(randomLoopSFXDatas, [&](const auto& l) {
        return std::find(clearRandomList.begin(), clearRandomList.end(), l.get()) != clearRandomList.end();
    });
    clearLoopMusicDatas.clear();
    for (auto& loop : randomLoopMusicDatas) {
        if (loop->IsFinish()) {
            loop->Close();
            clearLoopMusicDatas.push_back(loop.get());
            continue;
        }
        // The loop's flag travels with the track and comes back in its stop notice.
        if (auto track = loop->GetNext()) PlayMusicData(*track, loop->flag);
    }
    std::erase_if(randomLoopMusicDatas, [&](const auto& l) {
        return std::find(clearLoopMusicDatas.begin(), clearLoopMusicDatas.end(), l.get()) != clearLoopMusicDatas.end();
    });
}

void AudioGroupSystem::ResetForTests() {
    if (AudioGroupSystem* s = instance.get()) engine::GameObject::DestroyImmediate(s->gameObject());
    instance = nullptr;
    audioGroupDataDic.clear();
    currentAudioGroupData.reset();
    audioGroupPlayState = AudioGroupPlayState::Stoped;
    // Lets the next Init read the configuration again.
    isInit = false;
}
