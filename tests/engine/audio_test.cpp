/*
 * Checks how an audio source's position, playing state and one-shots change as frames of a chosen
 * length run. Sources get clips that have only a length, so the expected positions follow from
 * frame time, pitch and delay alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace {

// to_string writes six decimals, so Clip(0.3f) reads the record {"length": 0.300000}.
std::shared_ptr<engine::AudioClip> Clip(float length) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->Internal_Read(R"({"length": )" + std::to_string(length) + "}");
    return clip;
}

engine::AudioSource* Source() { return engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>(); }

// At pitch 2 a frame of 0.25 s moves the position by 0.5, so the second frame reaches the end of
// the 1 s clip and stops it. Looping at pitch 1, five frames give 1.25 s, which wraps to 0.25.
TEST(AudioSource, AdvancesInRealTimeByPitchAndStopsOrWrapsAtTheEnd) {
    auto* s = Source();
    s->clip(Clip(1.0f));
    s->pitch = 2;
    s->Play();
    engine::Time::timeScale = 0;  // audio ignores the time scale
    engine::Engine::RunFrame(0.25f);
    // The time scale is global, so it is put back before anything else runs.
    engine::Time::timeScale = 1;
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    engine::Engine::RunFrame(0.25f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_GE(s->lastStopTime(), 0);
    s->loop = true;
    s->pitch = 1;
    s->Play();
    engine::Engine::RunFrames(5, 0.25f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-5);
}

TEST(AudioSource, DelayedPlayWaitsPauseHoldsAndNoClipNeverPlays) {
    auto* s = Source();
    s->clip(Clip(2.0f));
    s->PlayDelayed(0.5f);
    engine::Engine::RunFrame(0.25f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);
    // Half of this frame uses up the remaining 0.25 s of delay; the other half is played.
    engine::Engine::RunFrame(0.5f);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    engine::Engine::RunFrame(0.5f);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());

    auto* empty = Source();
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(empty->playCount(), 0);
}

// One-shots count as playing without a clip on the source. A point play creates an object of its
// own, which has to be gone after 0.5 s because its clip lasts 0.3 s.
TEST(AudioSource, OneShotsKeepTheSourcePlayingAndPointPlaysCleanUp) {
    auto* s = Source();
    s->PlayOneShot(Clip(0.3f), 0.5f);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(s->oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(s->oneShots()[0].volumeScale, 0.5f);
    engine::Engine::RunFrame(0.4f);
    EXPECT_FALSE(s->isPlaying());

    engine::AudioSource::PlayClipAtPoint(Clip(0.3f), engine::Vector3(1, 2, 3), 0.7f);
    auto* go = engine::GameObject::Find("One shot audio");
    ASSERT_TRUE(go);
    EXPECT_FLOAT_EQ(go->GetComponent<engine::AudioSource>()->spatialBlend, 1);
    engine::Engine::RunFrames(2, 0.25f);
    EXPECT_FALSE(engine::GameObject::Find("One shot audio"));
}

}  // namespace
