/*
 * Checks music and effect groups, the button click sound and the legacy AudioManager by running
 * frames and watching what plays. A group test writes a JSON config, registers it in the resource
 * manifest, starts the group by its key and observes it through play counts, stop notices or log
 * lines. The click component is tested by a direct call and through the button's event. The
 * managers keep static state, so both fixtures reset it after the base set-up and before the base
 * tear-down.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "assets/AudioButtonClickComponent.h"
#include "assets/AudioGroupSystem.h"
#include "assets/AudioManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Random.h"
#include "engine/ui/Selectable.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;

class AudioGroups : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        AudioGroupSystem::ResetForTests();
        AudioPlayManager::Init();
        // A fixed seed makes the random picks and delays the same from run to run.
        engine::Random::InitState(7);
        AudioPlayManager::OnMusicStopCallBack.Add(this, [this](const std::string& n, int, const std::string&) {
            stops.push_back(n);
        });
    }
    void TearDown() override {
        AudioGroupSystem::ResetForTests();
        AudioFixture::TearDown();
    }
    void Config(const std::string& json) {
        Write(engine::Application::builtinResourcesPath + "/audio/AudioGroupConfig.json", json);
        // The manifest is rewritten whole, so its present rows are read first and kept; the
        // dereference needs the file to exist. The reload comes after both writes, since the
        // config is found through the new row.
        std::string manifest = *engine::ReadWholeFile(engine::Application::builtinResourcesPath + "/ResourcesManifest.txt");
        Write(engine::Application::builtinResourcesPath + "/ResourcesManifest.txt",
              manifest + "audiogroupconfig\taudio/AudioGroupConfig.json\n");
        ResourcesConfigManager::LoadResourceConfig();
    }
    // The clips the 2D music channels started, in order (one name per start).
    std::vector<std::string> started;
    std::vector<std::string> stops;
    // A start is seen as a rise of a channel's playCount between frames: one name per rise, even
    // if the count went up by more than one. A channel without a source counts as 0, so the first
    // play of its next source is a rise again.
    void Watch(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::Engine::RunFrame(0.1f);
            for (auto& [channel, asset] : AudioPlayManager::a2DPlayer->bgMusicDic) {
                auto* s = asset->source();
                int plays = s ? s->playCount() : 0;
                if (plays > m_plays[channel]) started.push_back(ClipOf(asset));
                m_plays[channel] = plays;
            }
        }
    }

private:
    std::map<int, int> m_plays;
};

TEST_F(AudioGroups, SequentialLoopPlaysEachTrackThenStartsTheFirstOnceMoreAndEnds) {
    Config(R"([{"keyName": "hall", "loopMusicDatas": [{"loopTimes": 1, "isRandom": false, "musicDatas": [
        {"name": "short", "channel": 3, "isLoop": false, "fadeTime": 0},
        {"name": "click", "channel": 3, "isLoop": false, "fadeTime": 0}]}]}])");
    AudioGroupSystem::Play("hall");
    // loopTimes 1 gives three starts, not two: after the last track the first one begins again,
    // and then the loop is dropped.
    Watch(60);
    EXPECT_EQ(started, (std::vector<std::string>{"short", "click", "short"}));
    EXPECT_TRUE(AudioGroupSystem::instance->randomLoopMusicDatas.empty());
}

TEST_F(AudioGroups, RandomLoopNeverRepeatsATrackAndRepeatsASingleOne) {
    RandomLoopMusicData loop(MusicRandomLoopData{-1, true, {{"a"}, {"b"}, {"c"}}});
    int last = -1;
    for (int i = 0; i < 50; ++i) {
        auto next = loop.GetNext();
        ASSERT_TRUE(next);
        EXPECT_NE(loop.currentPlayIndex, last);
        last = loop.currentPlayIndex;
        // Clearing isPlaying plays the part of the track's end, so the loop can be stepped without
        // audio or frames.
        loop.isPlaying = false;
    }
    EXPECT_EQ(loop.runTime, 0);
    // With one track the no-repeat rule can't be met, and the same track must come back rather
    // than none.
    RandomLoopMusicData single(MusicRandomLoopData{-1, true, {{"a"}}});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(single.GetNext()->name, "a");
        single.isPlaying = false;
    }
}

TEST_F(AudioGroups, EffectLoopPlaysAtRandomWaitsThenIsDropped) {
    Config(R"([{"keyName": "wind", "sFXRandomLoopDatas": [{"loopTimes": 3, "delayRange": [2, 5],
        "SFXDatas": [{"name": "click"}]}]}])");
    LogCapture log;
    AudioGroupSystem::Play("wind");
    std::vector<int> playFrames;
    int plays = 0;
    // 200 frames are 20 s, enough for three waits of at most 5 s. Plays are counted by their log
    // lines starting with "runTime:", so the test depends on that text.
    for (int f = 1; f <= 200; ++f) {
        engine::Engine::RunFrame(0.1f);
        int now = static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(),
                                                 [](const auto& l) { return l.text.rfind("runTime:", 0) == 0; }));
        if (now > plays) playFrames.push_back(f);
        plays = now;
    }
    ASSERT_EQ(playFrames.size(), 3u);
    int prev = 0;
    for (int f : playFrames) {
        // The delay of 2 to 5 s is 20 to 50 frames, and the upper bound leaves one more. prev
        // starts at 0, so the first play has to wait as well.
        EXPECT_GE(f - prev, 20);
        EXPECT_LE(f - prev, 51);
        prev = f;
    }
    EXPECT_TRUE(AudioGroupSystem::instance->randomLoopSFXDatas.empty());
}

TEST_F(AudioGroups, PlayingAnotherGroupStopsTheFormerMusic) {
    // The groups use different channels, so bgm_a can't be stopped by bgm_b taking its channel
    // over: its stop comes from the change of group.
    Config(R"([{"keyName": "a", "fixedMusicDatas": [{"name": "bgm_a", "channel": 0, "fadeTime": 0}]},
               {"keyName": "b", "fixedMusicDatas": [{"name": "bgm_b", "channel": 1, "fadeTime": 0}]}])");
    AudioGroupSystem::Play("a");
    Watch(3);
    AudioGroupSystem::Play("a");  // already playing: nothing
    AudioGroupSystem::Play("b", 0.2f);
    Watch(5);
    EXPECT_EQ(stops, (std::vector<std::string>{"bgm_a"}));
    EXPECT_TRUE(AudioPlayManager::a2DPlayer->bgMusicDic.at(1)->IsPlay());
    EXPECT_THROW(AudioGroupSystem::Play("nope"), std::out_of_range);
}

TEST_F(AudioGroups, ClickWithAnUnknownSoundLogsOnce) {
    auto* button = engine::GameObject::Create("button");
    auto* click = button->AddComponent<AudioButtonClickComponent>();
    click->audioName = "nope";
    LogCapture log;
    click->OnClick();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"不存在音频文件：nope"}));
    EXPECT_TRUE(AudioPlayManager::a2DPlayer->sfxList.empty());
    click->audioName = "click";
    click->volume = 0.5f;
    click->OnClick();
    ASSERT_EQ(AudioPlayManager::a2DPlayer->sfxList.size(), 1u);
    EXPECT_FLOAT_EQ(AudioPlayManager::a2DPlayer->sfxList[0]->source()->volume, 0.5f);
}

TEST_F(AudioGroups, ClickComponentPlaysOnTheButtonsClickUntilItIsDestroyed) {
    auto* obj = engine::GameObject::Create("button");
    auto* button = obj->AddComponent<engine::Button>();
    auto* click = obj->AddComponent<AudioButtonClickComponent>();
    click->audioName = "click";
    click->volume = 0.25f;
    EXPECT_EQ(button->onClick.GetListenerCount(), 1);
    button->onClick.Invoke();
    ASSERT_EQ(AudioPlayManager::a2DPlayer->sfxList.size(), 1u);
    EXPECT_FLOAT_EQ(AudioPlayManager::a2DPlayer->sfxList[0]->source()->volume, 0.25f);

    // The name is read at the click, not when the listener was added, so the change takes effect
    // without hooking again.
    click->audioName = "nope";
    LogCapture log;
    button->onClick.Invoke();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"不存在音频文件：nope"}));

    engine::GameObject::DestroyImmediate(click);
    EXPECT_EQ(button->onClick.GetListenerCount(), 0);
    button->onClick.Invoke();  // nothing left to call
    EXPECT_EQ(log.Errors().size(), 1u);
    // No frame has run since the first click, so its effect is still in the list.
    EXPECT_EQ(AudioPlayManager::a2DPlayer->sfxList.size(), 1u);
}

TEST_F(AudioGroups, ClickComponentWithoutAButtonWarnsAndHooksNothing) {
    auto* obj = engine::GameObject::Create("plain");
    LogCapture log;
    obj->AddComponent<AudioButtonClickComponent>();
    EXPECT_EQ(log.Of(engine::LogType::Warning), (std::vector<std::string>{"AudioButtonClickComponent: no Button on plain"}));
    auto* button = obj->AddComponent<engine::Button>();  // added later: not hooked
    EXPECT_EQ(button->onClick.GetListenerCount(), 0);
}

// ---- the legacy manager

class LegacyAudio : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        AudioManager::ResetForTests();
    }
    void TearDown() override {
        AudioManager::ResetForTests();
        AudioFixture::TearDown();
    }
};

TEST_F(LegacyAudio, MusicVolumeIsTheGlobalTimesTheMusicVolume) {
    AudioManager::s_GlobalVolume(0.5f);
    AudioManager::s_MusicVolume(0.8f);
    engine::AudioSource* music = AudioManager::PlayMusic2D("bgm_a", true);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(LegacyAudio, StopRightAfterPlayReportsTheEndOnTheNextFrame) {
    std::vector<SoundType> ends;
    AudioManager::s_OnMusicComplete.Add(this, [&](SoundType t) { ends.push_back(t); });
    AudioManager::PlayMusic2D("bgm_a", true);
    // The notice isn't sent from within StopMusic2D; the next frame sends it, once.
    AudioManager::StopMusic2D();
    EXPECT_TRUE(ends.empty());
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(ends, (std::vector<SoundType>{SoundType::Music}));
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(LegacyAudio, BusySourcesGrowTheListAndDelayZeroPlaysAtOnce) {
    AudioManager::Instance();
    ASSERT_EQ(AudioManager::s_2Dplayers.size(), 10u);
    // No frame runs here, so the ten sources are still busy and the next sound needs a new one.
    for (int i = 0; i < 10; ++i) AudioManager::PlaySound2D("song");
    engine::AudioSource* eleventh = AudioManager::PlaySound2D("song");
    EXPECT_EQ(AudioManager::s_2Dplayers.size(), 11u);
    EXPECT_TRUE(eleventh->isPlaying());
    AudioManager::ResetForTests();
    AudioManager::PlaySound2DDelayed("click", 0);
    EXPECT_TRUE(AudioManager::s_2Dplayers[0]->isPlaying());
}

TEST_F(LegacyAudio, ThrowingNotificationIsLoggedAfterTheChange) {
    AudioManager::s_OnSoundVolumeChange.Add(this, [](SoundType) { throw std::runtime_error("listener broke"); });
    LogCapture log;
    // The volume is set although the listener throws: the error is logged, the caller sees no
    // exception and 0.3 stays.
    AudioManager::s_SoundVolume(0.3f);
    EXPECT_FLOAT_EQ(AudioManager::s_SoundVolume(), 0.3f);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"listener broke"}));
}

}  // namespace
