#pragma once
// The framework's audio facade: a behaviour on the scene object
// "[AudioManager]" (kept across scene loads) owning one 2D player and one 3D
// player, the three volumes kept in the record table "GameSettingData"
// ("TotleVolume", "MusicVolume", "SFXVolume", default 1), and the stop
// notifications, raised from what the players report to it. A music source
// plays at total x music x its scale, an effect at total x effects x its
// scale. Main thread only.

#include <memory>
#include <string>

#include "app/CallBack.h"
#include "assets/Audio2DPlayer.h"
#include "assets/Audio3DPlayer.h"
#include "assets/IAudioPlayerEvents.h"
#include "engine/Object.h"

class AudioPlayManager : public engine::Behaviour, private IAudioPlayerEvents {
public:
    static constexpr const char* c_recordName = "GameSettingData";

    // Creates the object and the players, then reads the three volumes.
    static void Init();

    static float TotleVolume() { return totleVolume; }
    static void TotleVolume(float value);
    static float MusicVolume() { return musicVolume; }
    static void MusicVolume(float value);
    static float SFXVolume() { return sfxVolume; }
    static void SFXVolume(float value);
    // Pushes total x music (or total x effects) to both players.
    static void SetMusicVolume();
    static void SetSFXVolume();
    static void SaveVolume();

    static AudioAssetRef PlayMusic2D(const std::string& name, int channel, float volumeScale = 1, bool isLoop = true,
                                     float fadeTime = 0.5f, float delay = 0, const std::string& flag = "");
    static void PauseMusic2D(int channel, bool isPause, float fadeTime = 0.5f);
    static void PauseMusicAll2D(bool isPause, float fadeTime = 0.5f);
    static void StopMusic2D(int channel, float fadeTime = 0.5f);
    static void StopMusicAll2D();
    static AudioAssetRef PlaySFX2D(const std::string& name, float volumeScale = 1, float delay = 0, float pitch = 1,
                                   const std::string& flag = "");
    static void PauseSFXAll2D(bool isPause);

    static AudioAssetRef PlayMusic3D(engine::GameObject* owner, const std::string& audioName, int channel = 0,
                                     float volumeScale = 1, bool isLoop = true, float fadeTime = 0.5f, float delay = 0,
                                     const std::string& flag = "");
    static void PauseMusic3D(engine::GameObject* owner, int channel, bool isPause, float fadeTime = 0.5f);
    static void PauseMusicAll3D(bool isPause, float fadeTime = 0.5f);
    static void StopMusic3D(engine::GameObject* owner, int channel, float fadeTime = 0.5f);
    static void StopMusicOneAll3D(engine::GameObject* owner);
    static void StopMusicAll3D();
    static void ReleaseMusic3D(engine::GameObject* owner);
    static void ReleaseMusicAll3D();
    static AudioAssetRef PlaySFX3D(engine::GameObject* owner, const std::string& name, float delay = 0,
                                   float volumeScale = 1);
    static void PlaySFX3D(float x, float y, float z, const std::string& name, float delay = 0, float volumeScale = 1);
    static void PauseSFXAll3D(bool isPause);
    static void ReleaseSFX3D(engine::GameObject* owner);
    static void ReleaseSFXAll3D();

    // (name, channel, flag)
    static inline CallBack<const std::string&, int, const std::string&> OnMusicStopCallBack;
    static inline CallBack<const std::string&, int, const std::string&> OnMusicPreStopCallBack;
    // (name, flag)
    static inline CallBack<const std::string&, const std::string&> OnSFXStopCallBack;

    static inline std::unique_ptr<Audio2DPlayer> a2DPlayer;
    static inline std::unique_ptr<Audio3DPlayer> a3DPlayer;
    static inline engine::Ref<AudioPlayManager> s_instance;

    void Update() override;
    void OnDestroy() override;

    static void ResetForTests();

private:
    // What the players report, raised as the three notifications above.
    void MusicPreStopped(const std::string& name, int channel, const std::string& flag) override;
    void MusicStopped(const std::string& name, int channel, const std::string& flag) override;
    void SFXStopped(const std::string& name, const std::string& flag) override;

    static bool Ready();
    static inline float totleVolume = 1;
    static inline float musicVolume = 1;
    static inline float sfxVolume = 1;
};
