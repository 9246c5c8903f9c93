#pragma once
// The bridge to the native SDK layer of the phone's runtime. Main thread only.
//
// For now only the presence flag: the bridge itself comes with the SDK layer.

class SDKManagerNew {
public:
    // The native SDK layer is present; decided when the bridge starts, clear before.
    static inline bool isRePackage = false;
};
