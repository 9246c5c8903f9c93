/*
 * Keeps an audio source's volume equal to the player's volume times the caller's scale, and
 * tolerates a source that has been destroyed.
 */
#include "assets/AudioAsset.h"

#include <algorithm>

void AudioAsset::TotleVolume(float value) {
    totleVolume = value;
    ResetVolume();
}

float AudioAsset::Volume() const {
    engine::AudioSource* s = source();
    return s ? s->volume : 0;
}

void AudioAsset::Volume(float value) {
    if (engine::AudioSource* s = source()) s->volume = value;
}

// With a player volume of 0.6, a scale of 1.5 is cut to 1 and the source gets 0.6.
void AudioAsset::VolumeScale(float value) {
    volumeScale = std::clamp(value, 0.0f, 1.0f);
    ResetVolume();
}

void AudioAsset::ResetVolume() { Volume(totleVolume * volumeScale); }

bool AudioAsset::IsPlay() const {
    engine::AudioSource* s = source();
    return s && s->isPlaying();
}

const std::string& AudioAsset::AssetName() {
    engine::AudioSource* s = source();
    // The clip's name is stored on first request, so later calls return it even without a source,
    // until ResetData clears it.
    if (assetName.empty() && s && s->clip()) assetName = s->clip()->name();
    return assetName;
}

void AudioAsset::ResetData() {
    assetName.clear();
    flag.clear();
    if (engine::AudioSource* s = source()) s->pitch = 1;
}
