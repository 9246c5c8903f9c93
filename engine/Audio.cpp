/*
 * Tracks the playback of clips as clocks, without producing sound. A source has one main clip with
 * a position and a start delay, plus a list of one-shots with their own elapsed times; one pause
 * flag covers both. Update moves all of them on by unscaled time, so a changed time scale does not
 * affect them.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/TypeRegistry.h"

namespace engine {

namespace {
const TypeInfo& s_sourceType = TypeRegistry::Register<AudioSource, Behaviour>("AudioSource", "engine::AudioSource");
const TypeInfo& s_listenerType = TypeRegistry::Register<AudioListener, Behaviour>("AudioListener", "engine::AudioListener");
}  // namespace

// Setting the same clip again leaves playback running; a different one stops it and rewinds, while
// one-shots carry on.
void AudioSource::clip(std::shared_ptr<AudioClip> c) {
    if (c != m_clip) {
        m_playing = false;
        m_time = 0;
    }
    m_clip = std::move(c);
}

bool AudioSource::isPlaying() const {
    if (m_paused) return false;
    // A clip still waiting out its delay counts as playing.
    return (m_playing && m_clip) || !m_oneShots.empty();
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float delay) {
    m_paused = false;
    m_time = 0;
    m_delay = std::max(0.0f, delay);
    if (!m_clip) return;
    m_playing = true;
    ++m_playCount;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) return;
    m_oneShots.push_back({std::move(c), volumeScale, 0});
    // Clears the shared pause flag, so a paused main clip resumes as well.
    m_paused = false;
}

void AudioSource::Stop() {
    // Must run before the flags are cleared. Stopping an idle source does not move the recorded
    // stop time.
    if (m_playing || !m_oneShots.empty() || m_paused) m_lastStopTime = Time::unscaledTime;
    m_playing = false;
    m_paused = false;
    m_time = 0;
    m_delay = 0;
    m_oneShots.clear();
}

void AudioSource::Pause() {
    if (isPlaying()) m_paused = true;
}

void AudioSource::UnPause() { m_paused = false; }

void AudioSource::Ended() {
    m_playing = false;
    m_time = 0;
    m_lastStopTime = Time::unscaledTime;
}

void AudioSource::Advance(float dt) {
    if (m_paused) return;
    // A negative pitch counts as 0, which holds the position still.
    const float step = dt * std::max(0.0f, pitch);
    for (OneShot& shot : m_oneShots) shot.elapsed += step;
    std::erase_if(m_oneShots, [](const OneShot& s) { return !s.clip || s.elapsed >= s.clip->length(); });
    if (m_playing && m_clip && !m_clip->IsDestroyed()) {
        float left = dt;
        // The delay runs in plain time, and only the rest of the step is scaled by pitch. With dt
        // 0.5, delay 0.2 and pitch 2, the position moves by 0.6.
        if (m_delay > 0) {
            const float wait = std::min(m_delay, left);
            m_delay -= wait;
            left -= wait;
        }
        if (left > 0) {
            m_time += left * std::max(0.0f, pitch);
            const float length = m_clip->length();
            if (m_time >= length) {
                // The remainder keeps the overshoot, so position 2.3 in a 1 second loop becomes
                // 0.3. A clip of length 0 ends even when looping, as fmod by zero gives NaN.
                if (loop && length > 0)
                    m_time = std::fmod(m_time, length);
                else
                    Ended();
            }
        }
    } else if (m_playing) {
        Ended();
    }
    // Tested after both clocks have moved, so the object goes in the same step its last sound
    // ends. A paused source returned earlier and is kept.
    if (m_destroyWhenDone && !isPlaying()) GameObject::Destroy(gameObject());
}

void AudioSource::Update() { Advance(Time::unscaledDeltaTime); }

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> c, Vector3 position, float volume) {
    if (!c) return;
    GameObject* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    source->spatialBlend = 1;
    source->volume = volume;
    // The clip has to be set before Play, which does not start without one.
    source->clip(std::move(c));
    source->m_destroyWhenDone = true;
    source->Play();
}

}  // namespace engine
