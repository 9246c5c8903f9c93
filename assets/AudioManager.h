/*
 * Declares a service whose whole state is static, while the scene object supplies the sources and
 * the per-frame Update. Callers use the static play methods, which reach the object through
 * Instance when they need a 2D source. The volume methods come in pairs with one name: the
 * overload with an argument stores a factor, the one without returns what is applied.
 */
#pragma once
// The older, simpler audio service beside the facade: one music source,
// reusable 2D sound sources, per-object 3D sources, three volumes (global,
// music, sound) and notifications. A behaviour on the scene object
// "AudioManager", created on first use of Instance. Main thread only.

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Delegate.h"
#include "engine/Object.h"

// Selects the source in GetAudioSource2D and tells a listener which kind of audio a notice is
// about.
enum class SoundType { Sound = 0, Music = 1 };
using AudioCallBack = engine::Delegate<void(SoundType)>;

class AudioManager : public engine::Behaviour {
public:
    static AudioManager* Instance();
    static void Init();
    static void Init2DpPlayer(int count);

    static float s_GlobalVolume() { return s_globalVolume; }
    static void s_GlobalVolume(float value);
    // Returns the product, not the stored factor: after s_MusicVolume(0.8f) with a global volume
    // of 0.5 this gives 0.4. Writing the result back through the setter would therefore lower the
    // music again.
    static float s_MusicVolume() { return s_musicVolume * s_globalVolume; }
    static void s_MusicVolume(float value);
    static float s_SoundVolume() { return s_soundVolume * s_globalVolume; }
    static void s_SoundVolume(float value);

    static engine::AudioSource* PlayMusic2D(const std::string& musicName, bool isLoop);
    static engine::AudioSource* StopMusic2D();
    static engine::AudioSource* PlaySound2D(const std::string& soundName);
    static engine::AudioSource* PlaySound2D(const std::string& soundName, float pitch, bool isLoop = false);
    static void PlaySound2DDelayed(const std::string& soundName, float delay);
    static engine::AudioSource* PlaySound3D(const std::string& soundName, engine::GameObject* obj);
    static engine::AudioSource* GetAudioSource2D(SoundType type);
    static engine::AudioSource* GetAudioSource3D(engine::GameObject* obj);
    static std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& name);

    static inline engine::Ref<AudioManager> s_instance;
    static inline float s_globalVolume = 1;
    static inline float s_musicVolume = 1;
    static inline float s_soundVolume = 1;
    static inline engine::Ref<engine::AudioSource> s_2Dmusic;
    // Remembers that an end of music is still to be reported; Update clears it when it raises
    // s_OnMusicComplete.
    static inline bool s_MusicIsPlaying = false;
    static inline std::vector<engine::Ref<engine::AudioSource>> s_2Dplayers;
    static inline std::vector<engine::Ref<engine::AudioSource>> s_3Dplayers;
    static inline AudioCallBack s_OnMusicComplete;
    static inline AudioCallBack s_OnMusicVolumeChange;
    static inline AudioCallBack s_OnSoundVolumeChange;

    void Update() override;
    static void ResetForTests();

private:
    static void MusicVolumeChange();
    static void SoundVolumeChange();
    static void Notify(const AudioCallBack& callBack, SoundType type);
};
