#pragma once
// The entries of the JSON resource "AudioGroupConfig": an array of groups,
// each with fixed music, music loops, fixed effects and timed effect loops.
// Field names are the JSON keys.

#include <string>
#include <vector>

struct MusicPlayData {
    std::string name;
    float volume = 1;
    int32_t channel = 0;
    float delay = 0;
    float fadeTime = 1;
    bool isLoop = true;
};

struct MusicRandomLoopData {
    int32_t loopTimes = -1;  // -1: endless
    bool isRandom = false;
    std::vector<MusicPlayData> musicDatas;
};

struct SFXPlayData {
    std::string name;
    float volume = 1;
    float delay = 0;
    float pitch = 1;
};

struct SFXRandomLoopData {
    int32_t loopTimes = -1;
    std::vector<float> delayRange;  // minimum, maximum seconds between plays
    std::vector<SFXPlayData> SFXDatas;
};

struct AudioGroupData {
    std::string keyName;
    std::string description;
    std::vector<MusicPlayData> fixedMusicDatas;
    std::vector<MusicRandomLoopData> loopMusicDatas;
    std::vector<SFXPlayData> fixedSFXDatas;
    std::vector<SFXRandomLoopData> sFXRandomLoopDatas;
};
