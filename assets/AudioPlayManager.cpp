/*
 * Forwards static calls to a 2D and a 3D player and passes the players' stop reports on to
 * subscribers. Init has to come first: it creates the scene object and both players, then applies
 * the stored volumes. Before that, play calls log an error and return null, and the other player
 * calls log and do nothing. Volume changes are clamped, multiplied and pushed to both players, and
 * Update drives their fades each frame. The players and volumes are static, but the players are
 * released when the scene object is destroyed.
 */
#include "assets/AudioPlayManager.h"

#include <algorithm>

#include "assets/RecordManager.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

namespace {
// Binding the result to a namespace-scope reference makes the registration run during static
// initialisation, with no explicit call.
const engine::TypeInfo& s_type =
    engine::TypeRegistry::Register<AudioPlayManager, engine::Behaviour>("AudioPlayManager", "AudioPlayManager");
}

void AudioPlayManager::Init() {
    if (s_instance) return;
    engine::GameObject* go = engine::GameObject::Create("[AudioManager]");
    engine::GameObject::DontDestroyOnLoad(go);
    AudioPlayManager* manager = go->AddComponent<AudioPlayManager>();
    s_instance = manager;
    // The interface is a private base, so this conversion is possible only inside the class; the
    // players get the plain interface pointer.
    IAudioPlayerEvents* events = manager;
    a2DPlayer = std::make_unique<Audio2DPlayer>(manager, events);
    a3DPlayer = std::make_unique<Audio3DPlayer>(manager, events);
    // The setters push to the players, so they come after both have been built. The defaults of 1
    // apply when the record table has no entry.
    TotleVolume(RecordManager::GetFloatRecord(c_recordName, "TotleVolume", 1.0f));
    MusicVolume(RecordManager::GetFloatRecord(c_recordName, "MusicVolume", 1.0f));
    SFXVolume(RecordManager::GetFloatRecord(c_recordName, "SFXVolume", 1.0f));
}

// Guards the forwarding calls. It asks for both players, so a 2D call is refused as well when only
// the 3D player is absent.
bool AudioPlayManager::Ready() {
    if (a2DPlayer && a3DPlayer) return true;
    engine::Debug::LogError("AudioPlayManager is not initialised");
    return false;
}

void AudioPlayManager::TotleVolume(float value) {
    totleVolume = std::clamp(value, 0.0f, 1.0f);
    // The total is a factor of both products. With a total of 0.5, music at 0.8 and effects at 1,
    // the players receive 0.4 and 0.5.
    SetMusicVolume();
    SetSFXVolume();
}

void AudioPlayManager::MusicVolume(float value) {
    musicVolume = std::clamp(value, 0.0f, 1.0f);
    SetMusicVolume();
}

void AudioPlayManager::SFXVolume(float value) {
    sfxVolume = std::clamp(value, 0.0f, 1.0f);
    SetSFXVolume();
}

void AudioPlayManager::SetMusicVolume() {
    // The null checks let a volume be set before Init without an error, but Init then replaces it
    // with the recorded value.
    if (a2DPlayer) a2DPlayer->SetMusicVolume(totleVolume * musicVolume);
    if (a3DPlayer) a3DPlayer->SetMusicVolume(totleVolume * musicVolume);
}

void AudioPlayManager::SetSFXVolume() {
    if (a2DPlayer) a2DPlayer->SetSFXVolume(totleVolume * sfxVolume);
    if (a3DPlayer) a3DPlayer->SetSFXVolume(totleVolume * sfxVolume);
}

void AudioPlayManager::SaveVolume() {
    // The setters change only the running values; without this call a new volume is not written to
    // the record table. The factors are saved separately, not their products.
    RecordManager::SaveRecord(c_recordName, "TotleVolume", totleVolume);
    RecordManager::SaveRecord(c_recordName, "MusicVolume", musicVolume);
    RecordManager::SaveRecord(c_recordName, "SFXVolume", sfxVolume);
}

// ---- 2D

AudioAssetRef AudioPlayManager::PlayMusic2D(const std::string& name, int channel, float volumeScale, bool isLoop,
                                            float fadeTime, float delay, const std::string& flag) {
    return Ready() ? a2DPlayer->PlayMusic(name, channel, volumeScale, isLoop, fadeTime, delay, flag) : nullptr;
}
void AudioPlayManager::PauseMusic2D(int channel, bool isPause, float fadeTime) {
    if (Ready()) a2DPlayer->PauseMusic(channel, isPause, fadeTime);
}
void AudioPlayManager::PauseMusicAll2D(bool isPause, float fadeTime) {
    if (Ready()) a2DPlayer->PauseMusicAll(isPause, fadeTime);
}
void AudioPlayManager::StopMusic2D(int channel, float fadeTime) {
    if (Ready()) a2DPlayer->StopMusic(channel, fadeTime);
}
void AudioPlayManager::StopMusicAll2D() {
    if (Ready()) a2DPlayer->StopMusicAll();
}
AudioAssetRef AudioPlayManager::PlaySFX2D(const std::string& name, float volumeScale, float delay, float pitch,
                                          const std::string& flag) {
    return Ready() ? a2DPlayer->PlaySFX(name, volumeScale, delay, pitch, flag) : nullptr;
}
void AudioPlayManager::PauseSFXAll2D(bool isPause) {
    if (Ready()) a2DPlayer->PauseSFXAll(isPause);
}

// ---- 3D

AudioAssetRef AudioPlayManager::PlayMusic3D(engine::GameObject* owner, const std::string& audioName, int channel,
                                            float volumeScale, bool isLoop, float fadeTime, float delay,
                                            const std::string& flag) {
    return Ready() ? a3DPlayer->PlayMusic(owner, audioName, channel, volumeScale, isLoop, fadeTime, delay, flag)
                   : nullptr;
}
void AudioPlayManager::PauseMusic3D(engine::GameObject* owner, int channel, bool isPause, float fadeTime) {
    if (Ready()) a3DPlayer->PauseMusic(owner, channel, isPause, fadeTime);
}
void AudioPlayManager::PauseMusicAll3D(bool isPause, float fadeTime) {
    if (Ready()) a3DPlayer->PauseMusicAll(isPause, fadeTime);
}
void AudioPlayManager::StopMusic3D(engine::GameObject* owner, int channel, float fadeTime) {
    if (Ready()) a3DPlayer->StopMusic(owner, channel, fadeTime);
}
void AudioPlayManager::StopMusicOneAll3D(engine::GameObject* owner) {
    if (Ready()) a3DPlayer->StopMusicOneAll(owner);
}
void AudioPlayManager::StopMusicAll3D() {
    if (Ready()) a3DPlayer->StopMusicAll();
}
void AudioPlayManager::ReleaseMusic3D(engine::GameObject* owner) {
    if (Ready()) a3DPlayer->ReleaseMusic(owner);
}
void AudioPlayManager::ReleaseMusicAll3D() {
    if (Ready()) a3DPlayer->ReleaseMusicAll();
}
AudioAssetRef AudioPlayManager::PlaySFX3D(engine::GameObject* owner, const std::string& name, float delay,
                                          float volumeScale) {
    return Ready() ? a3DPlayer->PlaySFX(owner, name, delay, volumeScale) : nullptr;
}
// Plays at a point instead of on an owner, and hands no asset back to the caller.
void AudioPlayManager::PlaySFX3D(float x, float y, float z, const std::string& name, float delay, float volumeScale) {
    if (Ready()) a3DPlayer->PlaySFX(engine::Vector3(x, y, z), name, delay, volumeScale);
}
void AudioPlayManager::PauseSFXAll3D(bool isPause) {
    if (Ready()) a3DPlayer->PauseSFXAll(isPause);
}
void AudioPlayManager::ReleaseSFX3D(engine::GameObject* owner) {
    if (Ready()) a3DPlayer->ReleaseSFX(owner);
}
void AudioPlayManager::ReleaseSFXAll3D() {
    if (Ready()) a3DPlayer->ReleaseSFXAll();
}

// ---- frame and notifications

void AudioPlayManager::Update() {
    // Checked directly and not through Ready, which would log an error on every frame.
    if (!a2DPlayer || !a3DPlayer) return;
    a3DPlayer->ClearDestroyObjectData();
    a2DPlayer->ClearDestroyObjectData();
    // Unscaled time keeps fades moving while the game time is slowed or stopped.
    const float dt = engine::Time::unscaledDeltaTime;
    a2DPlayer->UpdateFade(dt);
    a3DPlayer->UpdateFade(dt);
}

void AudioPlayManager::OnDestroy() {
    // Destroying a surplus manager must not take the players away from the live one, so they go
    // only with the current instance or when there is none.
    if (s_instance.get() == this || !s_instance) {
        a2DPlayer.reset();
        a3DPlayer.reset();
    }
}

void AudioPlayManager::MusicStopped(const std::string& name, int channel, const std::string& flag) {
    // The player calls this through IAudioPlayerEvents; with no subscriber the report is dropped.
    if (OnMusicStopCallBack) OnMusicStopCallBack.Invoke(name, channel, flag);
}
void AudioPlayManager::MusicPreStopped(const std::string& name, int channel, const std::string& flag) {
    if (OnMusicPreStopCallBack) OnMusicPreStopCallBack.Invoke(name, channel, flag);
}
void AudioPlayManager::SFXStopped(const std::string& name, const std::string& flag) {
    if (OnSFXStopCallBack) OnSFXStopCallBack.Invoke(name, flag);
}

void AudioPlayManager::ResetForTests() {
    if (AudioPlayManager* m = s_instance.get()) engine::GameObject::DestroyImmediate(m->gameObject());
    s_instance = nullptr;
    // Repeated here because no manager may have been alive to release the players in OnDestroy.
    a2DPlayer.reset();
    a3DPlayer.reset();
    // Subscribers are static too and would otherwise carry over into the next test.
    OnMusicStopCallBack.Clear();
    OnMusicPreStopCallBack.Clear();
    OnSFXStopCallBack.Clear();
    totleVolume = musicVolume = sfxVolume = 1;
}
