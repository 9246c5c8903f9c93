#pragma once
// The enumerations of the audio facade and the audio groups.

enum class AudioSourceType { Music = 0, SFX = 1 };
enum class AudioPlayState { Playing = 0, Pause = 1, Stoping = 2, Stop = 3 };
enum class VolumeFadeType { FadeIn = 0, FadeOut = 1, FadeOut2In = 2 };
enum class VolumeFadeStateType { FadeIn = 0, FadeOut = 1, Delay = 2, Complete = 3 };
enum class AudioGroupPlayState { Playing = 0, Pause = 1, Stoped = 2 };
