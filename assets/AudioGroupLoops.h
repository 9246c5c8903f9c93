#pragma once
// The running loops of an audio group: a music loop that picks its next
// track (random or in order) when the last one stopped, and an effect loop
// that plays one of its effects after random waits. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "assets/AudioGroupData.h"

class RandomLoopMusicData {
public:
    explicit RandomLoopMusicData(MusicRandomLoopData config);
    ~RandomLoopMusicData();
    RandomLoopMusicData(const RandomLoopMusicData&) = delete;
    RandomLoopMusicData& operator=(const RandomLoopMusicData&) = delete;

    bool IsFinish() const;
    // The next track to play, when the last one stopped.
    std::optional<MusicPlayData> GetNext();
    // Unsubscribes from the music stop notice.
    void Close();

    std::string flag;
    int32_t runTime = 0;
    bool isPlaying = false;
    int32_t currentPlayIndex = -1;
    MusicRandomLoopData configData;

private:
    void OnMusicStop(const std::string& name, int channel, const std::string& stopFlag);
    bool m_closed = false;
};

class RandomLoopSFXData {
public:
    explicit RandomLoopSFXData(SFXRandomLoopData config);

    bool IsFinish() const;
    // Lowers the wait by the scaled frame time; an effect when it ran out.
    std::optional<SFXPlayData> Update(float dt);

    float currentTime = 0;
    int32_t runTime = 0;
    SFXRandomLoopData configData;

private:
    void DrawWait();
};

// Uniform in [min, max] from the engine's random source.
float RandomRange(float min, float max);
