#pragma once
// What an audio player reports to its owner, the facade that created it: a
// music asset about to end (a second before its clip ends, or at its stop)
// and stopped, an effect stopped. Each carries the asset's clip name, its
// music channel and its flag. Main thread only.

#include <string>

class IAudioPlayerEvents {
public:
    virtual ~IAudioPlayerEvents() = default;
    virtual void MusicPreStopped(const std::string& name, int channel, const std::string& flag) = 0;
    virtual void MusicStopped(const std::string& name, int channel, const std::string& flag) = 0;
    virtual void SFXStopped(const std::string& name, const std::string& flag) = 0;
};
