#pragma once
// Resizes a texture's pixels in place: Point (nearest neighbour) or Bilinear.
// The target rows are split into min(processor count, new height) parts; all
// but the last run on worker threads, the last on the calling thread, which
// waits for every part before the texture is resized, written and applied.
//
// Call on the main thread, one scale at a time (the working state is static).
// Workers only read the source pixels and write their own rows of the target.

#include <mutex>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Texture;
}

class TextureScale {
public:
    struct ThreadData {
        int start;
        int end;
    };

    // Throw std::invalid_argument, leaving the texture as it was, for a null
    // or empty texture or a new side outside 1..engine::Texture::kMaxSize.
    static void Point(engine::Texture* tex, int newWidth, int newHeight);
    static void Bilinear(engine::Texture* tex, int newWidth, int newHeight);

    // Parts finished by the last scale (its number of parts once it returns).
    static int FinishCount();

private:
    static void ThreadedScale(engine::Texture* tex, int newWidth, int newHeight, bool useBilinear);
    static void PointScale(ThreadData data);
    static void BilinearScale(ThreadData data);
    static void FinishPart();
    static std::mutex& mutex();

    static inline std::vector<engine::Color> texColors;
    static inline std::vector<engine::Color> newColors;
    static inline int w = 0;   // source width
    static inline int h = 0;   // source height
    static inline int w2 = 0;  // target width
    static inline float ratioX = 0;
    static inline float ratioY = 0;
    static inline int finishCount = 0;  // under mutex()
};
