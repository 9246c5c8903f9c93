/*
 * Checks scaling of textures in place by nearest-lower and by bilinear sampling, with small images
 * whose results can be worked out by hand. The number of processors is a global that the tests
 * set, since the scaler splits the target rows into parts by it and the pixels must not depend on
 * the split. Sources are built from bytes, scaled, then read back as bytes, so the comparisons are
 * exact. The last test covers refused input and checks that the texture stays as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/Application.h"
#include "engine/Texture.h"
#include "ui/TextureScale.h"

namespace {

class TextureScaleTest : public ::testing::Test {
protected:
    // The processor count outlives a test, so it is saved here and put back in TearDown; otherwise
    // one test's value would leak into the next.
    void SetUp() override { m_cores = engine::SystemInfo::processorCount; }
    void TearDown() override { engine::SystemInfo::processorCount = m_cores; }

    // A texture from RGB bytes per pixel (alpha 255), bottom row first.
    static std::shared_ptr<engine::Texture> FromBytes(int w, int h, const std::vector<int>& rgb) {
        auto t = engine::Texture::Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Three values per pixel, row by row: in a 2x2 image pixel (1, 1) starts at (1 * 2
                // + 1) * 3 = 9. The casts keep the product out of int.
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
                t->SetPixel(x, y, {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1});
            }
        return t;
    }
    static std::vector<int> Bytes(const engine::Texture& t, int x, int y) {
        const auto raw = t.GetRawTextureData();
        // Raw data has four bytes per pixel, unlike the three of FromBytes: pixel (1, 1) of a
        // 4-wide texture starts at (1 * 4 + 1) * 4 = 20.
        const size_t i = (size_t(y) * size_t(t.width()) + size_t(x)) * 4;
        return {raw[i], raw[i + 1], raw[i + 2], raw[i + 3]};
    }

    int m_cores = 1;
};

}  // namespace

TEST_F(TextureScaleTest, BilinearTwoByTwoToFourByFourMatchesTheHandWorkedPixels) {
    // Red grows to the right (0, 200), green upwards (0, 100), blue only in
    // the upper-right corner (160). The ratio is (2 - 1) / 4 = 0.25, so the
    // targets sample at 0, 0.25, 0.5, 0.75 along each axis:
    // red 50x, green 25y, blue 160 * (x / 4) * (y / 4) = 10xy.
    auto t = FromBytes(2, 2, {0, 0, 0, 200, 0, 0, /* upper row */ 0, 100, 0, 200, 100, 160});
    for (int cores : {1, 2, 4}) {
        // A new source for each core count, because Bilinear replaces the size and pixels of the
        // texture it is given.
        auto copy = FromBytes(2, 2, {0, 0, 0, 200, 0, 0, 0, 100, 0, 200, 100, 160});
        engine::SystemInfo::processorCount = cores;
        TextureScale::Bilinear(copy.get(), 4, 4);
        ASSERT_EQ(copy->width(), 4);
        ASSERT_EQ(copy->height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Bytes(*copy, x, y), (std::vector<int>{50 * x, 25 * y, 10 * x * y, 255}))
                    << "(" << x << ", " << y << ") on " << cores << " cores";
        // FromBytes does not call Apply, so the single one counted comes from the scaler, however
        // many parts did the work.
        EXPECT_EQ(copy->applyCount(), 1);
        EXPECT_FALSE(copy->hasUnappliedChanges());
    }
}

TEST_F(TextureScaleTest, PointThreeByOneTakesTheNearestLowerSource) {
    // Point divides the whole widths, 3 / 5 = 0.6, where Bilinear uses (width - 1) / new width.
    // The product is cut down, so target column 3 gives 1.8 and takes source column 1, red 20.
    struct Case {
        int newWidth, newHeight;
        std::vector<int> reds;  // per target column, every row alike
    } cases[] = {
        {5, 2, {10, 10, 20, 20, 30}},  // ratio 0.6: 0, 0.6, 1.2, 1.8, 2.4
        {2, 1, {10, 20}},              // ratio 1.5: 0, 1.5
        {3, 3, {10, 20, 30}},
        {1, 1, {10}},
    };
    for (const auto& c : cases) {
        auto t = FromBytes(3, 1, {10, 0, 0, 20, 0, 0, 30, 0, 0});
        TextureScale::Point(t.get(), c.newWidth, c.newHeight);
        ASSERT_EQ(t->width(), c.newWidth);
        ASSERT_EQ(t->height(), c.newHeight);
        for (int y = 0; y < c.newHeight; ++y)
            for (int x = 0; x < c.newWidth; ++x)
                EXPECT_EQ(Bytes(*t, x, y)[0], c.reds[size_t(x)]) << c.newWidth << "x" << c.newHeight << " at " << x << "," << y;
    }
}

TEST_F(TextureScaleTest, BilinearOfOneRowOrOneColumnStaysInsideTheSource) {
    // One row: ratio x = 2 / 5 = 0.4 -> 0, 0.4, 0.8, 1.2, 1.6; no row above to mix in.
    auto row = FromBytes(3, 1, {10, 0, 0, 20, 0, 0, 30, 0, 0});
    // Column 3 sits at 1.2: source 20 plus 0.2 of the step to 30 gives 22. The last sample is 1.6,
    // so red stops at 26 and does not reach 30.
    TextureScale::Bilinear(row.get(), 5, 2);
    for (int y = 0; y < 2; ++y) {
        std::vector<int> reds;
        for (int x = 0; x < 5; ++x) reds.push_back(Bytes(*row, x, y)[0]);
        EXPECT_EQ(reds, (std::vector<int>{10, 14, 18, 22, 26})) << "row " << y;
    }
    auto dot = FromBytes(1, 1, {7, 8, 9});
    // Three cores for three rows, so each part holds one row and even the smallest source is
    // sampled from several parts.
    engine::SystemInfo::processorCount = 3;
    TextureScale::Bilinear(dot.get(), 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Bytes(*dot, x, y), (std::vector<int>{7, 8, 9, 255}));
}

TEST_F(TextureScaleTest, AnyNumberOfCoresGivesTheSamePixels) {
    std::vector<int> rgb;
    uint32_t seed = 12345;
    for (int i = 0; i < 37 * 23 * 3; ++i) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same pixels on
        // every platform and a failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        rgb.push_back(int((seed >> 16) & 0xff));
    }
    struct Scale {
        bool bilinear;
        int w, h;
    } scales[] = {{true, 61, 17}, {true, 11, 40}, {false, 19, 40}, {false, 80, 5}};
    for (const auto& s : scales) {
        // The result on one core is the reference for all the other counts.
        engine::SystemInfo::processorCount = 1;
        auto one = FromBytes(37, 23, rgb);
        (s.bilinear ? TextureScale::Bilinear : TextureScale::Point)(one.get(), s.w, s.h);
        for (int cores : {2, 3, 4, 7, 16, 64}) {
            engine::SystemInfo::processorCount = cores;
            auto many = FromBytes(37, 23, rgb);
            (s.bilinear ? TextureScale::Bilinear : TextureScale::Point)(many.get(), s.w, s.h);
            EXPECT_EQ(many->GetRawTextureData(), one->GetRawTextureData())
                << (s.bilinear ? "bilinear " : "point ") << s.w << "x" << s.h << " on " << cores << " cores";
            // There are no more parts than target rows: 64 cores on 61x17 finish 17 parts, 7 cores
            // on 80x5 finish 5.
            EXPECT_EQ(TextureScale::FinishCount(), std::min(cores, s.h));
        }
    }
}

TEST_F(TextureScaleTest, AHeightOfOneUsesOnePartOnly) {
    engine::SystemInfo::processorCount = 8;
    auto t = FromBytes(2, 2, {0, 0, 0, 200, 0, 0, 0, 100, 0, 200, 100, 160});
    TextureScale::Bilinear(t.get(), 5, 1);
    EXPECT_EQ(TextureScale::FinishCount(), 1);
    EXPECT_EQ(t->height(), 1);
    // The source is now the 5x1 result of the call above. Three rows on eight cores make three
    // parts, so the count starts afresh with each call.
    TextureScale::Bilinear(t.get(), 5, 3);
    EXPECT_EQ(TextureScale::FinishCount(), 3);
}

TEST_F(TextureScaleTest, BadTexturesAndSizesAreRefusedAndChangeNothing) {
    EXPECT_THROW(TextureScale::Point(nullptr, 2, 2), std::invalid_argument);
    auto empty = engine::Texture::Create(0, 3);
    EXPECT_THROW(TextureScale::Bilinear(empty.get(), 2, 2), std::invalid_argument);
    EXPECT_EQ(empty->width(), 0);

    auto t = FromBytes(2, 1, {1, 2, 3, 4, 5, 6});
    // Brings the apply count to 1 before the refused calls, so the check for 1 below shows that
    // none of them applied anything.
    t->Apply();
    const auto before = t->GetRawTextureData();
    const std::pair<int, int> bad[] = {{0, 2}, {2, 0}, {-1, 2}, {2, -5}, {engine::Texture::kMaxSize + 1, 1},
                                       {1, engine::Texture::kMaxSize + 1}};
    for (auto [w, h] : bad) {
        for (auto scale : {TextureScale::Point, TextureScale::Bilinear}) {
            engine::SystemInfo::processorCount = 4;
            EXPECT_THROW(scale(t.get(), w, h), std::invalid_argument) << w << "x" << h;
        }
    }
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
    EXPECT_EQ(t->GetRawTextureData(), before);
    EXPECT_EQ(t->applyCount(), 1);
    // A zero or negative processor count counts as one.
    engine::SystemInfo::processorCount = 0;
    // Two target rows would allow two parts, so a finish count of 1 can come only from the
    // processor count.
    TextureScale::Point(t.get(), 4, 2);
    EXPECT_EQ(TextureScale::FinishCount(), 1);
}
