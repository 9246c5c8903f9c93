/*
 * Runs 2D and 3D audio players built directly with an event sink and checks that their stops reach
 * that sink alone. The fixture also listens to the static stop callbacks of AudioPlayManager and
 * collects the names in one list, which each test expects to stay empty. Playback moves when a
 * test calls Steps, which runs an engine frame and then the per-player work, so the expected
 * events depend on frame counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixture.h"
#include "assets/Audio2DPlayer.h"
#include "assets/Audio3DPlayer.h"
#include "assets/IAudioPlayerEvents.h"

namespace {

// What a player reports, in order.
struct Recorder : IAudioPlayerEvents {
    std::vector<std::string> events;
    void MusicPreStopped(const std::string& name, int channel, const std::string& flag) override {
        events.push_back("prestop " + name + " " + std::to_string(channel) + " " + flag);
    }
    void MusicStopped(const std::string& name, int channel, const std::string& flag) override {
        events.push_back("stop " + name + " " + std::to_string(channel) + " " + flag);
    }
    void SFXStopped(const std::string& name, const std::string& flag) override {
        events.push_back("sfxstop " + name + " " + flag);
    }
};

struct Host : engine::Behaviour {};

class AudioPlayer : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // Players created apart from the facade: its notifications stay silent.
        AudioPlayManager::OnMusicStopCallBack.Add(this, [this](const std::string& n, int, const std::string&) {
            facade.push_back(n);
        });
        AudioPlayManager::OnMusicPreStopCallBack.Add(this, [this](const std::string& n, int, const std::string&) {
            facade.push_back(n);
        });
        AudioPlayManager::OnSFXStopCallBack.Add(this, [this](const std::string& n, const std::string&) {
            facade.push_back(n);
        });
    }
    // Frames as the facade runs its players: state checks, then fades.
    static void Steps(int n, std::vector<AudioPlayerBase*> players) {
        // The engine frame comes first, so sources have advanced before the state checks look for
        // finished ones.
        for (int i = 0; i < n; ++i) {
            engine::Engine::RunFrame(0.1f);
            for (AudioPlayerBase* p : players) {
                if (auto* p2 = dynamic_cast<Audio2DPlayer*>(p)) p2->ClearDestroyObjectData();
                if (auto* p3 = dynamic_cast<Audio3DPlayer*>(p)) p3->ClearDestroyObjectData();
                p->UpdateFade(0.1f);
            }
        }
    }
    std::vector<std::string> facade;
};

TEST_F(AudioPlayer, EachPlayerReportsToTheEventsItWasCreatedWith) {
    // Declared before the players, which are given pointers to them, so the recorders are
    // destroyed after the players.
    Recorder first, second;
    Audio3DPlayer a(nullptr, &first);
    Audio3DPlayer b(nullptr, &second);
    auto* speaker = engine::GameObject::Create("speaker");
    a.PlayMusic(speaker, "short", 1, 1, false, 0, 0, "f2");
    b.PlaySFX(speaker, "click", 0, 1);
    b.PlayMusic(speaker, "song", 0, 1, false, 0, 0, "f1");
    // Twelve steps make 1.2 s: the two brief clips have ended and song has not. The 25 steps
    // further down bring the total to 3.7 s and end it too.
    Steps(12, {&a, &b});
    EXPECT_EQ(first.events, (std::vector<std::string>{"prestop short 1 f2", "stop short 1 f2"}));
    // PlaySFX got no flag, hence the trailing space with nothing after it. Effects report a stop
    // without the prestop that music gives first.
    EXPECT_EQ(second.events, (std::vector<std::string>{"sfxstop click "}));
    Steps(25, {&a, &b});
    EXPECT_EQ(second.events, (std::vector<std::string>{"sfxstop click ", "prestop song 0 f1", "stop song 0 f1"}));
    EXPECT_EQ(first.events.size(), 2u);
    EXPECT_TRUE(facade.empty());
}

TEST_F(AudioPlayer, ATwoDimensionalPlayerPlaysOnItsHostsObject) {
    Recorder events;
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    Audio2DPlayer player(host, &events);
    auto effect = player.PlaySFX("click", 1, 0, 1, "ui");
    ASSERT_TRUE(SourceOf(effect));
    EXPECT_EQ(SourceOf(effect)->gameObject(), host->gameObject());
    EXPECT_TRUE(SourceOf(effect)->isPlaying());
    Steps(5, {&player});
    EXPECT_EQ(events.events, (std::vector<std::string>{"sfxstop click ui"}));
    EXPECT_TRUE(facade.empty());
}

TEST_F(AudioPlayer, WithoutEventsStopsAreReportedNowhere) {
    Audio2DPlayer player(nullptr, nullptr);
    auto effect = player.PlaySFX("click", 1, 0, 1, "ui");
    EXPECT_FALSE(SourceOf(effect));  // no host: no object to play on
    // An effect without a source counts as finished, so the state check drops it from sfxList; the
    // local handle keeps its record readable.
    Steps(2, {&player});
    EXPECT_EQ(effect->playState, AudioPlayState::Stop);
    EXPECT_TRUE(player.sfxList.empty());
    EXPECT_TRUE(facade.empty());
}

}  // namespace
