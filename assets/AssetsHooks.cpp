/*
 * Puts a lambda into the core's fade slot that passes its arguments on to CameraFade in the same
 * order.
 */
#include "assets/AssetsHooks.h"

#include "app/StartupHooks.h"
#include "assets/CameraFade.h"

void AssetsHooks::Install() {
    StartupHooks::CameraFadeInToOut = [](float fadeIn, float blackPause, float fadeOut, const CallBack<>& afterIn,
                                         const CallBack<>& afterOut, float delay, bool isForceAlpha) {
        CameraFade::FadeInToOut(fadeIn, blackPause, fadeOut, afterIn, afterOut, delay, isForceAlpha);
    };
}
