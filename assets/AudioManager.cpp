/*
 * Plays music on one source and 2D effects on a growing pool of sources, all of them components of
 * a single scene object. The play calls fetch a source, give it a clip and set its volume from the
 * current product of volumes; later changes are pushed to the sources by the two volume change
 * methods. Update watches the music source and reports the end of a track once. Pool, volumes and
 * callbacks are static, so they do not go away with the scene object.
 */
#include "assets/AudioManager.h"

#include <algorithm>

#include "app/ApplicationManager.h"
#include "app/BehaviourRuntime.h"
#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(AudioManager, engine::Behaviour);

AudioManager* AudioManager::Instance() {
    if (!s_instance) Init();
    return s_instance.get();
}

void AudioManager::Init() {
    if (s_instance) return;
    engine::GameObject* go = engine::GameObject::Create("AudioManager");
    engine::GameObject::DontDestroyOnLoad(go);
    s_instance = go->AddComponent<AudioManager>();
    // Has to follow the assignment above, because Init2DpPlayer returns early while there is no
    // instance.
    Init2DpPlayer(10);
}

void AudioManager::Init2DpPlayer(int count) {
    AudioManager* m = s_instance.get();
    if (!m) return;
    // Appends to the pool, so a further call adds count more sources and replaces none.
    for (int i = 0; i < count; ++i) s_2Dplayers.emplace_back(m->gameObject()->AddComponent<engine::AudioSource>());
}

void AudioManager::Notify(const AudioCallBack& callBack, SoundType type) {
    if (!callBack) return;
    // A listener's std::exception is logged here, so it cannot cut short the volume change or the
    // frame that raised the notice. Other thrown types pass through.
    try {
        callBack.Invoke(type);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

void AudioManager::s_GlobalVolume(float value) {
    s_globalVolume = std::clamp(value, 0.0f, 1.0f);
    // The global volume is a factor of both products, so music and effects both need a refresh.
    MusicVolumeChange();
    SoundVolumeChange();
}

void AudioManager::s_MusicVolume(float value) {
    s_musicVolume = std::clamp(value, 0.0f, 1.0f);
    MusicVolumeChange();
}

void AudioManager::s_SoundVolume(float value) {
    s_soundVolume = std::clamp(value, 0.0f, 1.0f);
    SoundVolumeChange();
}

void AudioManager::MusicVolumeChange() {
    if (engine::AudioSource* music = s_2Dmusic.get()) music->volume = s_MusicVolume();
    Notify(s_OnMusicVolumeChange, SoundType::Music);
}

void AudioManager::SoundVolumeChange() {
    // Destroyed and idle sources leave the list first, which is why the loop below can use each
    // entry without a null check.
    std::erase_if(s_2Dplayers, [](const auto& s) { return !s || !s->isPlaying(); });
    for (auto& s : s_2Dplayers) s->volume = s_SoundVolume();
    std::erase_if(s_3Dplayers, [](const auto& s) { return !s || !s->isPlaying(); });
    for (auto& s : s_3Dplayers) s->volume = s_SoundVolume();
    Notify(s_OnSoundVolumeChange, SoundType::Sound);
}

std::shared_ptr<engine::AudioClip> AudioManager::GetAudioClip(const std::string& name) {
    auto clip = ResourceManager::Load<engine::AudioClip>(name);
    if (!clip) engine::Debug::LogError("AudioManager GetAudioClip error: " + name + "is not AudioClip ! ");
    return clip;
}

engine::AudioSource* AudioManager::GetAudioSource2D(SoundType type) {
    AudioManager* m = Instance();
    if (type == SoundType::Music) {
        if (!s_2Dmusic) s_2Dmusic = m->gameObject()->AddComponent<engine::AudioSource>();
        return s_2Dmusic.get();
    }
    // The first idle source is reused. If the ten from Init are all busy, an eleventh is added and
    // kept in the pool; there is no upper limit.
    for (auto& s : s_2Dplayers)
        if (s && !s->isPlaying()) return s.get();
    auto* source = m->gameObject()->AddComponent<engine::AudioSource>();
    s_2Dplayers.emplace_back(source);
    return source;
}

engine::AudioSource* AudioManager::GetAudioSource3D(engine::GameObject* obj) {
    // Needs a non-null obj. An idle source that other code put on the object is reused too, and
    // its clip and settings may then be replaced.
    for (engine::AudioSource* s : obj->GetComponents<engine::AudioSource>())
        if (!s->isPlaying()) return s;
    return obj->AddComponent<engine::AudioSource>();
}

engine::AudioSource* AudioManager::PlayMusic2D(const std::string& musicName, bool isLoop) {
    s_MusicIsPlaying = true;
    engine::AudioSource* music = GetAudioSource2D(SoundType::Music);
    auto clip = GetAudioClip(musicName);
    music->clip(clip);
    music->loop = isLoop;
    music->volume = s_MusicVolume();
    if (isLoop)
        music->Play();
    else
        music->PlayOneShot(clip);
    return music;
}

engine::AudioSource* AudioManager::StopMusic2D() {
    s_MusicIsPlaying = true;
    engine::AudioSource* music = GetAudioSource2D(SoundType::Music);
    music->volume = s_MusicVolume();
    music->Stop();
    return music;
}

engine::AudioSource* AudioManager::PlaySound2D(const std::string& soundName) { return PlaySound2D(soundName, 1, false); }

engine::AudioSource* AudioManager::PlaySound2D(const std::string& soundName, float pitch, bool isLoop) {
    // The source is up for reuse as soon as it is idle, so a caller that keeps the returned
    // pointer may later be changing a different sound.
    engine::AudioSource* source = GetAudioSource2D(SoundType::Sound);
    auto clip = GetAudioClip(soundName);
    source->clip(clip);
    source->loop = isLoop;
    source->volume = s_SoundVolume();
    source->PlayOneShot(clip);
    source->pitch = pitch;
    return source;
}

void AudioManager::PlaySound2DDelayed(const std::string& soundName, float delay) {
    if (delay <= 0) {
        PlaySound2D(soundName);
        return;
    }
    engine::Behaviour* host = ApplicationManager::Instance();
    if (!host) host = BehaviourRuntime::Instance();
    // The lambda captures nothing and takes its values as parameters, so the coroutine frame owns
    // its own string. A reference to soundName could dangle, because this call returns before the
    // wait is over.
    host->StartCoroutine([](std::string name, float wait) -> engine::Routine {
        co_await engine::WaitForSeconds{wait};
        PlaySound2D(name);
    }(soundName, delay));
}

engine::AudioSource* AudioManager::PlaySound3D(const std::string& soundName, engine::GameObject* obj) {
    engine::AudioSource* source = GetAudioSource3D(obj);
    source->clip(GetAudioClip(soundName));
    source->loop = false;
    source->volume = s_SoundVolume();
    return source;
}

void AudioManager::Update() {
    engine::AudioSource* music = s_2Dmusic.get();
    if (music && s_MusicIsPlaying && !music->isPlaying()) {
        // Cleared before the notice goes out: a listener that starts the next track sets it to
        // true again, and clearing it afterwards would lose the end of that track.
        s_MusicIsPlaying = false;
        Notify(s_OnMusicComplete, SoundType::Music);
    }
}

void AudioManager::ResetForTests() {
    if (AudioManager* m = s_instance.get()) engine::GameObject::DestroyImmediate(m->gameObject());
    s_instance = nullptr;
    s_2Dmusic = nullptr;
    s_2Dplayers.clear();
    s_3Dplayers.clear();
    s_MusicIsPlaying = false;
    s_globalVolume = s_musicVolume = s_soundVolume = 1;
    s_OnMusicComplete.Clear();
    s_OnMusicVolumeChange.Clear();
    s_OnSoundVolumeChange.Clear();
}
