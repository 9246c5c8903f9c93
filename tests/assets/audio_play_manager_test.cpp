/*
 * Tests AudioPlayManager by playing music and effects in 2D and 3D, running frames, and reading
 * back sources, play states and notices. Most play calls return an asset whose source a test
 * inspects over time; music is addressed by channel and can pass through fade-out, clip change,
 * wait and fade-in, while effects end by themselves and their assets are used again. The fixture
 * turns the notices into text lines, so one list shows their content and order. The tests call
 * Init first, which loads the volumes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixture.h"
#include "assets/RecordManager.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;

class Audio : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // A music line is kind, name, channel and flag, so an empty flag leaves a trailing space,
        // as in "stop bgm_b 0 ". Effect lines have no channel.
        AudioPlayManager::OnMusicStopCallBack.Add(this, [this](const std::string& n, int c, const std::string& f) {
            events.push_back("stop " + n + " " + std::to_string(c) + " " + f);
        });
        AudioPlayManager::OnMusicPreStopCallBack.Add(this, [this](const std::string& n, int c, const std::string& f) {
            events.push_back("prestop " + n + " " + std::to_string(c) + " " + f);
        });
        AudioPlayManager::OnSFXStopCallBack.Add(this, [this](const std::string& n, const std::string& f) {
            events.push_back("sfxstop " + n + " " + f);
        });
    }
    std::vector<std::string> events;
};

TEST_F(Audio, VolumesComeFromTheSettingsTable) {
    AudioPlayManager::Init();
    EXPECT_EQ(AudioPlayManager::TotleVolume(), 1);
    EXPECT_EQ(AudioPlayManager::MusicVolume(), 1);
    EXPECT_EQ(AudioPlayManager::SFXVolume(), 1);
    // The volumes are read by Init, so the manager is reset and, once the records are saved,
    // initialised again.
    AudioPlayManager::ResetForTests();

    RecordManager::SaveRecord("GameSettingData", "TotleVolume", 0.5f);
    RecordManager::SaveRecord("GameSettingData", "MusicVolume", 0.5f);
    AudioPlayManager::Init();
    auto music = AudioPlayManager::PlayMusic2D("bgm_a", 0);
    auto sfx = AudioPlayManager::PlaySFX2D("click", 0.5f);
    Frames(10);
    EXPECT_FLOAT_EQ(SourceOf(music)->volume, 0.25f);
    EXPECT_FLOAT_EQ(SourceOf(sfx)->volume, 0.25f);  // total 0.5 x effects 1 x scale 0.5

    // 1.5 is clamped to 1, and the playing music follows at once: 1 x 0.5 = 0.5.
    AudioPlayManager::TotleVolume(1.5f);
    EXPECT_EQ(AudioPlayManager::TotleVolume(), 1);
    EXPECT_FLOAT_EQ(SourceOf(music)->volume, 0.5f);
    AudioPlayManager::SaveVolume();
    EXPECT_FLOAT_EQ(RecordManager::GetFloatRecord("GameSettingData", "TotleVolume", 0), 1);
}

TEST_F(Audio, InitCreatesTheKeptObjectOnce) {
    AudioPlayManager::Init();
    AudioPlayManager::Init();
    auto* go = engine::GameObject::Find("[AudioManager]");
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->GetComponent<AudioPlayManager>());
}

TEST_F(Audio, SameClipOnAPlayingChannelOnlyUpdatesTheLoopFlag) {
    AudioPlayManager::Init();
    auto a = AudioPlayManager::PlayMusic2D("bgm_a", 1);
    Frames(5);
    ASSERT_EQ(ClipOf(a), "bgm_a");
    const int plays = SourceOf(a)->playCount();
    const float t = SourceOf(a)->time();
    AudioPlayManager::PlayMusic2D("bgm_a", 1, 1, false);
    EXPECT_FALSE(SourceOf(a)->loop);
    EXPECT_EQ(SourceOf(a)->playCount(), plays);
    EXPECT_FLOAT_EQ(SourceOf(a)->time(), t);
}

TEST_F(Audio, SwitchingAPlayingChannelFadesOutWaitsAndFadesIn) {
    AudioPlayManager::Init();
    auto a = AudioPlayManager::PlayMusic2D("bgm_a", 0, 1, true, 0);
    Frames(3);
    ASSERT_FLOAT_EQ(SourceOf(a)->volume, 1);
    // Timeline of the switch: fade-out over 1 s (0.5 left after five frames), clip change at 1 s,
    // silence for 0.5 s, then a fade-in over 0.5 s, done at 2 s. The 21 frames run here go just
    // past that.
    AudioPlayManager::PlayMusic2D("bgm_b", 0, 1, true, 1.0f, 0.5f);
    Frames(5);  // half of the 1 s fade-out
    EXPECT_NEAR(SourceOf(a)->volume, 0.5f, 1e-4);
    EXPECT_EQ(ClipOf(a), "bgm_a");
    Frames(5);
    EXPECT_EQ(ClipOf(a), "bgm_b");
    EXPECT_NEAR(SourceOf(a)->volume, 0, 1e-4);
    Frames(5);  // the 0.5 s wait
    EXPECT_NEAR(SourceOf(a)->volume, 0, 1e-4);
    Frames(3);  // fade-in: full in half of 1 s
    EXPECT_GT(SourceOf(a)->volume, 0.2f);
    EXPECT_LT(SourceOf(a)->volume, 1.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(SourceOf(a)->volume, 1);
    EXPECT_TRUE(SourceOf(a)->isPlaying());
}

TEST_F(Audio, SwitchingAnIdleChannelHalvesTheFade) {
    AudioPlayManager::Init();
    auto a = AudioPlayManager::PlayMusic2D("bgm_a", 0, 1, true, 1.0f);
    // Idle: 0.5 s out (nothing to hear), then in over 0.25 s.
    Frames(5);
    EXPECT_EQ(ClipOf(a), "bgm_a");
    Frames(3);
    EXPECT_FLOAT_EQ(SourceOf(a)->volume, 1);
}

TEST_F(Audio, StoppingDuringASwitchStartsTheNewClipThenFadesItOut) {
    AudioPlayManager::Init();
    auto a = AudioPlayManager::PlayMusic2D("bgm_a", 0, 1, true, 0);
    Frames(2);
    AudioPlayManager::PlayMusic2D("bgm_b", 0, 1, true, 1.0f);
    Frames(2);
    // The switch is 0.2 s into its 1 s fade-out. The stop doesn't cancel the waiting clip but puts
    // it in at once and fades that out, so the notices name bgm_b and none names bgm_a.
    AudioPlayManager::StopMusic2D(0, 0.5f);
    EXPECT_EQ(ClipOf(a), "bgm_b");
    EXPECT_EQ(a->playState, AudioPlayState::Stoping);
    Frames(7);
    EXPECT_EQ(a->playState, AudioPlayState::Stop);
    EXPECT_FALSE(SourceOf(a)->isPlaying());
    EXPECT_EQ(events, (std::vector<std::string>{"prestop bgm_b 0 ", "stop bgm_b 0 "}));
}

TEST_F(Audio, PauseThenResumeRestartsTheTrack) {
    AudioPlayManager::Init();
    auto a = AudioPlayManager::PlayMusic2D("bgm_a", 0, 1, true, 0);
    Frames(20);
    EXPECT_GT(SourceOf(a)->time(), 1.5f);
    AudioPlayManager::PauseMusic2D(0, true, 0.2f);
    Frames(4);
    EXPECT_EQ(a->playState, AudioPlayState::Pause);
    EXPECT_TRUE(SourceOf(a)->isPaused());
    // Resuming sets the state at once and starts the clip from 0 instead of the position reached.
    // Pausing isn't a stop, so no notice is expected.
    AudioPlayManager::PauseMusic2D(0, false, 0.2f);
    EXPECT_EQ(a->playState, AudioPlayState::Playing);
    EXPECT_FLOAT_EQ(SourceOf(a)->time(), 0);
    Frames(3);
    EXPECT_FLOAT_EQ(SourceOf(a)->volume, 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(Audio, PreStopNoticeComesOneSecondBeforeTheEndOrAtTheStop) {
    AudioPlayManager::Init();
    auto song = AudioPlayManager::PlayMusic2D("song", 0, 1, false, 0, 0, "f1");
    auto shortClip = AudioPlayManager::PlayMusic2D("short", 1, 1, false, 0, 0, "f2");
    // In 1.8 s the short clip has ended and given both notices. The 3 s song enters its last
    // second at 2 s, so its first notice falls in the next five frames (up to 2.3 s) and its stop
    // in the ten after (up to 3.3 s).
    Frames(18);
    EXPECT_EQ(events, (std::vector<std::string>{"prestop short 1 f2", "stop short 1 f2"}));
    events.clear();
    Frames(5);  // past 2 s of the 3 s song
    EXPECT_EQ(events, (std::vector<std::string>{"prestop song 0 f1"}));
    events.clear();
    Frames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"stop song 0 f1"}));
    EXPECT_EQ(song->playState, AudioPlayState::Stop);
}

TEST_F(Audio, EffectsPlayOnceAndTheirAssetsAreReused) {
    AudioPlayManager::Init();
    auto first = AudioPlayManager::PlaySFX2D("click", 1, 0, 1.5f, "ui");
    EXPECT_TRUE(SourceOf(first)->isPlaying());
    EXPECT_FLOAT_EQ(SourceOf(first)->pitch, 1.5f);
    EXPECT_FALSE(SourceOf(first)->loop);
    Frames(4);
    EXPECT_EQ(events, (std::vector<std::string>{"sfxstop click ui"}));
    EXPECT_TRUE(AudioPlayManager::a2DPlayer->sfxList.empty());
    // The used asset comes back, so the pitch of 1.5 and the flag of the earlier play must be
    // replaced by the defaults.
    auto second = AudioPlayManager::PlaySFX2D("click");
    EXPECT_EQ(second, first);
    EXPECT_FLOAT_EQ(SourceOf(second)->pitch, 1);
    EXPECT_EQ(second->flag, "");
}

TEST_F(Audio, UnknownNameLogsAndPlaysNothing) {
    AudioPlayManager::Init();
    LogCapture log;
    // An unknown name still returns an asset, which has a source but doesn't play; running two
    // frames doesn't repeat the error.
    auto a = AudioPlayManager::PlaySFX2D("nope");
    auto m = AudioPlayManager::PlayMusic2D("nope2", 0, 1, true, 0);
    Frames(2);
    EXPECT_FALSE(SourceOf(a)->isPlaying());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"不存在音频：nope", "不存在音频：nope2"}));
}

TEST_F(Audio, MusicOnAnOwnerAndItsEndWithTheOwner) {
    AudioPlayManager::Init();
    LogCapture log;
    EXPECT_FALSE(AudioPlayManager::PlayMusic3D(nullptr, "bgm_a"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"can not play 3d player, owner is null"}));
    auto* owner = engine::GameObject::Create("speaker");
    auto m = AudioPlayManager::PlayMusic3D(owner, "bgm_a", 2, 1, true, 0);
    // Music and effect get a source of their own on the owner, hence the two counted below.
    auto e = AudioPlayManager::PlaySFX3D(owner, "click");
    Frames(2);
    EXPECT_FLOAT_EQ(SourceOf(m)->spatialBlend, 1);
    EXPECT_EQ(SourceOf(m)->gameObject(), owner);
    EXPECT_EQ(owner->GetComponents<engine::AudioSource>().size(), 2u);
    Frames(3);
    EXPECT_EQ(owner->GetComponents<engine::AudioSource>().size(), 1u);  // the finished effect's source is removed
    engine::GameObject::Destroy(owner);
    Frames(2);
    EXPECT_TRUE(AudioPlayManager::a3DPlayer->bgMusicDic.empty());
}

TEST_F(Audio, EffectAtAPointPlaysAfterItsDelay) {
    AudioPlayManager::Init();
    AudioPlayManager::SFXVolume(0.5f);
    AudioPlayManager::PlaySFX3D(1, 2, 3, "click", 0.3f, 0.5f);
    // The object for the sound is created after the 0.3 s delay, not in the call. Its volume is
    // total 1 x effects 0.5 x scale 0.5 = 0.25.
    EXPECT_FALSE(engine::GameObject::Find("One shot audio"));
    Frames(4);
    auto* go = engine::GameObject::Find("One shot audio");
    ASSERT_TRUE(go);
    EXPECT_FLOAT_EQ(go->GetComponent<engine::AudioSource>()->volume, 0.25f);
    EXPECT_EQ(go->transform()->position(), engine::Vector3(1, 2, 3));
    Frames(5);
    EXPECT_FALSE(engine::GameObject::Find("One shot audio"));
}

}  // namespace
