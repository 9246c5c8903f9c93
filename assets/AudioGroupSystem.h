#pragma once
// Named audio groups from the JSON resource "AudioGroupConfig" on top of the
// audio facade: playing a group stops the previous group's music, plays its
// fixed music and effects and runs its music and effect loops every frame
// while playing. A behaviour on the scene object "[AudioGroupSystem]".
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/AudioGroupData.h"
#include "assets/AudioGroupLoops.h"
#include "assets/AudioTypes.h"
#include "engine/Object.h"

class AudioGroupSystem : public engine::Behaviour {
public:
    static constexpr const char* ConfigName = "AudioGroupConfig";

    static void Init();
    // Throws std::out_of_range for a key that is not in the configuration.
    static void Play(const std::string& keyName, float fadeTime = 0.6f);
    static void Pause(bool isPause, float fadeTime = 0.5f);
    static void PlayMusicData(const MusicPlayData& data, const std::string& flag = "");
    static void PlaySFXData(const SFXPlayData& data);

    static inline std::map<std::string, AudioGroupData> audioGroupDataDic;
    static inline std::optional<AudioGroupData> currentAudioGroupData;
    static inline AudioGroupPlayState audioGroupPlayState = AudioGroupPlayState::Stoped;
    static inline bool isInit = false;
    static inline engine::Ref<AudioGroupSystem> instance;

    std::vector<std::unique_ptr<RandomLoopSFXData>> randomLoopSFXDatas;
    std::vector<RandomLoopSFXData*> clearRandomList;
    std::vector<std::unique_ptr<RandomLoopMusicData>> randomLoopMusicDatas;
    std::vector<RandomLoopMusicData*> clearLoopMusicDatas;

    void Update() override;

    static void ResetForTests();
};
