/*
 * Defines what a tween can change, how it eases, which path it follows, how it repeats, and the
 * std::function shapes it calls back. Each enumerator has its number written out, so a name can
 * move within its list without changing value. The enums are scoped, so using one as an integer
 * takes a cast.
 */
#pragma once
// The enumerations and callback types of the tween engine.

#include <functional>

#include "app/CallBack.h"
#include "engine/Math.h"

enum class AnimType {
    LocalPosition = 0, Position = 1, LocalScale = 2, LocalRotate = 3, Rotate = 4, LocalRotation = 5, Rotation = 6,
    Color = 7, Alpha = 8, UI_Color = 9, UI_Alpha = 10, UI_AnchoredPosition = 11, UI_SizeDetal = 12,
    Custom_Vector4 = 13, Custom_Vector3 = 14, Custom_Vector2 = 15, Custom_Float = 16, Blink = 17
};

// Families are not laid out alike: quad has no OutIn member, and bounce starts with Out where the
// others start with In. Adding 1 to an In value gives Out for InSine (21, 22), but InOutBounce for
// InBounce (30, 31).
enum class InterpType {
    Default = 0, Linear = 1,
    InBack = 2, OutBack = 3, InOutBack = 4, OutInBack = 5,
    InQuad = 6, OutQuad = 7, InoutQuad = 8,
    InCubic = 9, OutCubic = 10, InoutCubic = 11, OutInCubic = 12,
    InQuart = 13, OutQuart = 14, InOutQuart = 15, OutInQuart = 16,
    InQuint = 17, OutQuint = 18, InOutQuint = 19, OutInQuint = 20,
    InSine = 21, OutSine = 22, InOutSine = 23, OutInSine = 24,
    InExpo = 25, OutExpo = 26, InOutExpo = 27, OutInExpo = 28,
    OutBounce = 29, InBounce = 30, InOutBounce = 31, OutInBounce = 32
};

enum class PathType { Line = 0, Bezier2 = 1, Bezier3 = 2 };

enum class RepeatType { Once = 0, Loop = 1, PingPang = 2 };

// Some enumerators share a name with an enum above; scoping keeps AnimParamType::PathType (14)
// apart from the type PathType.
enum class AnimParamType {
    GameObj = 0, FromV3 = 1, FromV2 = 2, FromFloat = 3, FromColor = 4, ToV3 = 5, ToV2 = 6, ToFloat = 7,
    ToColor = 8, DelayTime = 9, AnimType = 10, Time = 11, InteType = 12, IsIgnoreTimeScale = 13, PathType = 14,
    V3Control = 15, floatControl = 16, IsIncludeChild = 17, IsLocal = 18, RepeatType = 19, RepeatCount = 20,
    CustomMethodV3 = 21, CustomMethodV2 = 22, CustomMethodFloat = 23, Space = 24, CallBack = 25,
    CallBackParams = 26
};

// Completion callback: gets the tween's parameters.
using AnimCallBack = std::function<void(const ObjectArray& parameter)>;
using AnimCustomMethodFloat = std::function<void(float)>;
using AnimCustomMethodVector2 = std::function<void(engine::Vector2)>;
using AnimCustomMethodVector3 = std::function<void(engine::Vector3)>;
using AnimCustomMethodVector4 = std::function<void(engine::Vector4)>;
