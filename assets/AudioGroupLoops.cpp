/*
 * Decides what a music loop or a timed effect loop plays next; the code that asks for entries does
 * the playing. A music loop waits for a stop event carrying its own flag before GetNext yields
 * another track. An effect loop instead counts down a random wait in Update and yields an entry
 * when it runs out.
 */
#include "assets/AudioGroupLoops.h"

#include "assets/AudioPlayManager.h"
#include "engine/Log.h"
#include "engine/Random.h"

float RandomRange(float min, float max) {
    constexpr int kSteps = 1 << 24;
    // The upper bound of Range is exclusive, so adding one lets the result reach max. A float
    // holds every whole number up to 2^24 exactly. For 2 to 6, a draw of 4194304 gives 0.25 and so
    // 3.
    const float u = static_cast<float>(engine::Random::Range(0, kSteps + 1)) / kSteps;
    return min + (max - min) * u;
}

namespace {
long s_nextFlag = 1;
}

RandomLoopMusicData::RandomLoopMusicData(MusicRandomLoopData config) : configData(std::move(config)) {
    // Each loop gets its own number as a flag, so two loops with the same track can tell their
    // stop events apart.
    flag = std::to_string(s_nextFlag++);
    AudioPlayManager::OnMusicStopCallBack.Add(this, &RandomLoopMusicData::OnMusicStop);
}

RandomLoopMusicData::~RandomLoopMusicData() { Close(); }

void RandomLoopMusicData::Close() {
    // Close may be called by hand and again by the destructor; the callback is removed once.
    if (m_closed) return;
    m_closed = true;
    AudioPlayManager::OnMusicStopCallBack.Remove(this, &RandomLoopMusicData::OnMusicStop);
}

void RandomLoopMusicData::OnMusicStop(const std::string& name, int, const std::string& stopFlag) {
    if (stopFlag != flag) return;
    for (const MusicPlayData& d : configData.musicDatas)
        if (d.name == name) {
            isPlaying = false;
            return;
        }
}

bool RandomLoopMusicData::IsFinish() const { return configData.loopTimes != -1 && runTime >= configData.loopTimes; }

std::optional<MusicPlayData> RandomLoopMusicData::GetNext() {
    // No track is handed out while one is playing, and an empty list yields nothing. The loop
    // limit is not checked here; IsFinish answers that separately.
    if (isPlaying || configData.musicDatas.empty()) return std::nullopt;
    const int n = static_cast<int>(configData.musicDatas.size());
    if (configData.isRandom) {
        if (n == 1) {
            currentPlayIndex = 0;
        } else {
            // Any position but the one just played.
            int pick = engine::Random::Range(0, currentPlayIndex < 0 ? n : n - 1);
            // Drawing from one position fewer and stepping over the current one avoids a repeat
            // without redrawing. With four tracks and position 1 just played, draws 0, 1 and 2
            // become 0, 2 and 3.
            if (currentPlayIndex >= 0 && pick >= currentPlayIndex) ++pick;
            currentPlayIndex = pick;
        }
    } else {
        ++currentPlayIndex;
        if (currentPlayIndex >= n) {
            // A round is counted when the list wraps: with three tracks, moving on from position 2
            // adds one and returns to 0.
            ++runTime;
            currentPlayIndex = 0;
        }
    }
    isPlaying = true;
    return configData.musicDatas[static_cast<size_t>(currentPlayIndex)];
}

RandomLoopSFXData::RandomLoopSFXData(SFXRandomLoopData config) : configData(std::move(config)) { DrawWait(); }

void RandomLoopSFXData::DrawWait() {
    const auto& r = configData.delayRange;
    // An empty range means no wait, and a single value means a fixed one.
    const float min = r.empty() ? 0 : r[0];
    const float max = r.size() < 2 ? min : r[1];
    currentTime = RandomRange(min, max);
}

bool RandomLoopSFXData::IsFinish() const { return configData.loopTimes != -1 && runTime >= configData.loopTimes; }

std::optional<SFXPlayData> RandomLoopSFXData::Update(float dt) {
    currentTime -= dt;
    if (currentTime > 0) return std::nullopt;
    std::optional<SFXPlayData> entry;
    if (!configData.SFXDatas.empty())
        entry = configData.SFXDatas[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(configData.SFXDatas.size())))];
    ++runTime;
    engine::Debug::Log("runTime:" + std::to_string(runTime));
    // The new wait replaces the old value, so any overshoot is dropped: 0.1 s left and a step of
    // 0.3 s still starts a full new wait. At most one effect results per call, however long the
    // step.
    DrawWait();
    return entry;
}
