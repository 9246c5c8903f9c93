/*
 * Resamples a texture on the CPU: copies its pixels into a static array, fills a second one row by
 * row and writes that back to the same texture. Point and Bilinear differ in the ratios
 * ThreadedScale computes and in the row function it picks. The source pixels, sizes and ratios
 * must be stored before a thread starts, since the row functions receive just a row range and read
 * the rest from the statics. Each part ends in FinishPart, and the texture is written once
 * finishCount has reached the number of parts.
 */
#include "ui/TextureScale.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/Application.h"
#include "engine/Texture.h"

namespace {

engine::Color LerpUnclamped(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

std::mutex& TextureScale::mutex() {
    static std::mutex m;
    return m;
}

int TextureScale::FinishCount() {
    std::lock_guard lock(mutex());
    return finishCount;
}

void TextureScale::Point(engine::Texture* tex, int newWidth, int newHeight) {
    ThreadedScale(tex, newWidth, newHeight, false);
}

void TextureScale::Bilinear(engine::Texture* tex, int newWidth, int newHeight) {
    ThreadedScale(tex, newWidth, newHeight, true);
}

void TextureScale::ThreadedScale(engine::Texture* tex, int newWidth, int newHeight, bool useBilinear) {
    if (!tex) throw std::invalid_argument("TextureScale: no texture");
    if (tex->width() < 1 || tex->height() < 1) throw std::invalid_argument("TextureScale: the texture has no pixels");
    if (newWidth < 1 || newHeight < 1 || newWidth > engine::Texture::kMaxSize || newHeight > engine::Texture::kMaxSize)
        throw std::invalid_argument("TextureScale: new size " + std::to_string(newWidth) + " x " +
                                    std::to_string(newHeight) + " (each side must be 1.." +
                                    std::to_string(engine::Texture::kMaxSize) + ")");

    // Both arrays are dropped however the scale ends.
    struct DropArrays {
        // Swapping with an empty temporary gives the memory back, which clear() need not do. drop
        // outlives the workers vector in the inner block, so the threads are joined before the
        // arrays go.
        ~DropArrays() {
            std::vector<engine::Color>().swap(texColors);
            std::vector<engine::Color>().swap(newColors);
        }
    } drop;

    texColors = tex->GetPixels();
    newColors.assign(size_t(newWidth) * size_t(newHeight), engine::Color::clear());
    w = tex->width();
    h = tex->height();
    w2 = newWidth;
    if (useBilinear) {
        // The last source column is w - 1, so the scale spans w - 1 steps: from 4 to 8 columns
        // ratioX is 3 / 8 = 0.375, and x = 7 gives 2.625, between columns 2 and 3. With w = 1 the
        // inner float division gives infinity and the ratio becomes 0.
        ratioX = 1.0f / (float(newWidth) / float(w - 1));
        ratioY = 1.0f / (float(newHeight) / float(h - 1));
    } else {
        ratioX = float(w) / float(newWidth);
        ratioY = float(h) / float(newHeight);
    }
    const int cores = std::min(std::max(engine::SystemInfo::processorCount, 1), newHeight);
    // Integer division can leave a remainder, which the last part takes: 10 rows on 4 cores give
    // slice 2, so rows 0-1, 2-3, 4-5 and 6-9.
    const int slice = newHeight / cores;
    {
        // Reset before a worker can count itself, or the wait below could end on an old count.
        std::lock_guard lock(mutex());
        finishCount = 0;
    }
    const auto run = useBilinear ? &TextureScale::BilinearScale : &TextureScale::PointScale;
    if (cores > 1) {
        std::vector<std::jthread> workers;  // joined on the way out, even if a start fails
        workers.reserve(size_t(cores - 1));
        for (int i = 0; i < cores - 1; ++i) workers.emplace_back(run, ThreadData{slice * i, slice * (i + 1)});
        run(ThreadData{slice * (cores - 1), newHeight});
        while (true) {
            {
                std::lock_guard lock(mutex());
                if (finishCount >= cores) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        run(ThreadData{0, newHeight});
    }

    tex->Resize(newWidth, newHeight);
    tex->SetPixels(newColors);
    tex->Apply();
}

void TextureScale::FinishPart() {
    std::lock_guard lock(mutex());
    ++finishCount;
}

void TextureScale::PointScale(ThreadData data) {
    for (int y = data.start; y < data.end; ++y) {
        // Clamped: float rounding must not reach past the last row or column.
        const int sy = std::min(int(ratioY * float(y)), h - 1);
        const size_t thisY = size_t(sy) * size_t(w);
        const size_t yw = size_t(y) * size_t(w2);
        // From 4 to 8 columns ratioX is 0.5, so x = 0..7 reads columns 0, 0, 1, 1, 2, 2, 3, 3.
        for (int x = 0; x < w2; ++x) newColors[yw + size_t(x)] = texColors[thisY + size_t(std::min(int(ratioX * float(x)), w - 1))];
    }
    FinishPart();
}

void TextureScale::BilinearScale(ThreadData data) {
    for (int y = data.start; y < data.end; ++y) {
        const int yFloor = std::min(int(std::floor(float(y) * ratioY)), h - 1);
        // A one-row (or one-column) source interpolates with itself, not past its end.
        const size_t y1 = size_t(yFloor) * size_t(w);
        const size_t y2 = size_t(std::min(yFloor + 1, h - 1)) * size_t(w);
        const float yLerp = float(y) * ratioY - float(yFloor);
        const size_t yw = size_t(y) * size_t(w2);
        for (int x = 0; x < w2; ++x) {
            const int xFloor = std::min(int(std::floor(float(x) * ratioX)), w - 1);
            const size_t x1 = size_t(xFloor);
            const size_t x2 = size_t(std::min(xFloor + 1, w - 1));
            const float xLerp = float(x) * ratioX - float(xFloor);
            newColors[yw + size_t(x)] = LerpUnclamped(LerpUnclamped(texColors[y1 + x1], texColors[y1 + x2], xLerp),
                                                      LerpUnclamped(texColors[y2 + x1], texColors[y2 + x2], xLerp),
                                                      yLerp);
        }
    }
    // Counted last, so finishCount covers parts whose rows are fully written.
    FinishPart();
}
