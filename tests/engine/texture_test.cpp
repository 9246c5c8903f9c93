/*
 * Pins down how textures store, resize and load their pixels. The fixture points the built-in
 * resources path at a folder of its own, where tests write PNG or record files and then load them
 * through Resources by a path without extension. Pixel data is four bytes per pixel, row by row
 * from the bottom, and ExpectBytes indexes it that way. The log capture belongs to the fixture, so
 * a refused load can be matched by its message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/AssetTypes.h"
#include "engine/FileIO.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

namespace {

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is a static shared with the other tests, so it is saved here and put back in
        // TearDown, which gtest runs even after a fatal assertion.
        m_saved = engine::Application::builtinResourcesPath;
        m_res = engine::Application::root() + "/res";
        engine::Application::builtinResourcesPath = m_res;
    }
    void TearDown() override { engine::Application::builtinResourcesPath = m_saved; }
    // rel carries the extension, as in "ui/dot.png", whereas the load that follows asks for
    // "ui/dot".
    void Write(const std::string& rel, const std::string& content) {
        ASSERT_TRUE(engine::WriteFileAtomic(m_res + "/" + rel, content));
    }

    testsupport::LogCapture m_log;
    std::string m_saved, m_res;
};

// Pixel (1, 1) of a texture 3 wide starts at byte (1 * 3 + 1) * 4 = 16. The casts come before the
// multiplication so that it is done in size_t. The bytes are compared as ints, which gtest prints
// as numbers and not as characters.
void ExpectBytes(const engine::Texture& t, int x, int y, std::vector<int> rgba) {
    const auto raw = t.GetRawTextureData();
    const size_t i = (size_t(y) * size_t(t.width()) + size_t(x)) * 4;
    std::vector<int> got{raw[i], raw[i + 1], raw[i + 2], raw[i + 3]};
    EXPECT_EQ(got, rgba) << "pixel (" << x << ", " << y << ")";
}

}  // namespace

TEST_F(TextureTest, PixelsAreEightBitRgbaClampedAndRounded) {
    auto t = engine::Texture::Create(3, 2);
    EXPECT_EQ(t->GetPixel(2, 1), engine::Color::clear());
    // Each channel is clamped to 0..1, multiplied by 255 and rounded: 0.498 gives 126.99, stored
    // as 127, and 0.502 gives 128.01, stored as 128.
    struct Case {
        engine::Color in;
        std::vector<int> bytes;
    } cases[] = {
        {{1, 0, 0.5f, 1}, {255, 0, 128, 255}},              // 127.5 rounds up
        {{0.498f, 0.502f, 0.2f, 0.0f}, {127, 128, 51, 0}},  // nearest byte
        {{-0.5f, 1.5f, 2, -1}, {0, 255, 255, 0}},           // clamped
    };
    for (const auto& c : cases) {
        t->SetPixel(1, 1, c.in);
        ExpectBytes(*t, 1, 1, c.bytes);
    }
    t->SetPixel(2, 0, {0.2f, 0.4f, 0.6f, 0.8f});
    const engine::Color back = t->GetPixel(2, 0);
    // Reading divides the stored byte by 255: 0.4 went in as 102.
    EXPECT_FLOAT_EQ(back.g, 102 / 255.0f);
    // Row by row from the bottom: (2, 0) is the third colour, (1, 1) the fifth.
    const auto all = t->GetPixels();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2], back);
    EXPECT_EQ(all[4], t->GetPixel(1, 1));
    EXPECT_EQ(all[0], engine::Color::clear());
}

TEST_F(TextureTest, PixelAccessOutsideAndWrongCountsAreRefused) {
    auto t = engine::Texture::Create(2, 2);
    // Each pair breaks one bound by a single step; valid coordinates run from 0 to 1 on both axes.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}};
    for (auto [x, y] : outside) {
        EXPECT_THROW(t->GetPixel(x, y), std::out_of_range) << x << "," << y;
        EXPECT_THROW(t->SetPixel(x, y, engine::Color::white()), std::out_of_range) << x << "," << y;
    }
    EXPECT_NO_THROW(t->SetPixel(1, 1, engine::Color::white()));
    // The count must be exactly width * height, here 4; one too few and one too many are both
    // refused before a pixel changes.
    EXPECT_THROW(t->SetPixels(std::vector<engine::Color>(3)), std::invalid_argument);
    EXPECT_THROW(t->SetPixels(std::vector<engine::Color>(5)), std::invalid_argument);
    EXPECT_EQ(t->GetPixel(1, 1), engine::Color::white());  // unchanged by the refusals
    t->SetPixels(std::vector<engine::Color>(4, engine::Color::black()));
    EXPECT_EQ(t->GetPixel(1, 1), engine::Color::black());
}

TEST_F(TextureTest, ResizeClearsUntilAppliedAndRefusesBadSizes) {
    auto t = engine::Texture::Create(2, 2);
    t->SetPixel(0, 0, engine::Color::white());
    EXPECT_TRUE(t->hasUnappliedChanges());
    t->Apply();
    EXPECT_FALSE(t->hasUnappliedChanges());
    EXPECT_EQ(t->applyCount(), 1);

    t->Resize(4, 3);
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 3);
    // A resize counts as a change of its own, even though Apply has just run and no pixel has been
    // set since.
    EXPECT_TRUE(t->hasUnappliedChanges());
    EXPECT_EQ(t->GetPixel(0, 0), engine::Color::clear());
    EXPECT_EQ(t->GetPixels().size(), 12u);
    // 4 * 3 pixels of 4 bytes make 48, the least the texture can report.
    EXPECT_EQ(t->GetRuntimeMemorySize() >= 48, true);

    const std::pair<int, int> bad[] = {{-1, 2}, {2, -1}, {engine::Texture::kMaxSize + 1, 1}, {1, engine::Texture::kMaxSize + 1}};
    for (auto [w, h] : bad) {
        EXPECT_THROW(t->Resize(w, h), std::invalid_argument) << w << "x" << h;
        EXPECT_THROW(engine::Texture::Create(w, h), std::invalid_argument) << w << "x" << h;
    }
    // The refused sizes must leave the earlier 4 x 3 in place.
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 3);
    // The limit is inclusive and a side of 0 is allowed here, unlike in a PNG file. The 0 also
    // means that the largest width needs no pixels.
    EXPECT_NO_THROW(t->Resize(engine::Texture::kMaxSize, 0));
}

TEST_F(TextureTest, APngFileLoadsItsPixelsWithTheTopRowHighest) {
    // 2 x 2, top row first: red, green / blue, half-transparent white.
    Write("ui/dot.png", testsupport::MakePng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255,  //
                                       0, 0, 255, 255, 255, 255, 255, 128}));
    auto t = engine::Resources::Load<engine::Texture>("ui/dot");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name(), "dot");
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    // PNG stores the top row first while y counts upwards, so the file's first row, red and green,
    // lands at y = 1.
    ExpectBytes(*t, 0, 1, {255, 0, 0, 255});
    ExpectBytes(*t, 1, 1, {0, 255, 0, 255});
    ExpectBytes(*t, 0, 0, {0, 0, 255, 255});
    const auto raw = t->GetRawTextureData();
    // Bytes 4 to 7 belong to pixel (1, 0), so raw[7] is its alpha and raw[4] its red. Red stays
    // near 255 although alpha is 128, so it is not multiplied by alpha.
    EXPECT_EQ(raw[7], 128);  // straight alpha, colour within a step of white
    EXPECT_GE(raw[4], 254);
    // The same file gives a sprite of the whole image.
    auto sprite = engine::Resources::Load<engine::Sprite>("ui/dot");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 2, 2}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_TRUE(m_log.Errors().empty());
}

TEST_F(TextureTest, BadPngFilesAreLoggedAndLoadNothing) {
    std::string good = testsupport::MakePng(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    // The two images with bad sizes carry no pixels, so their size has to be refused before
    // decoding. The cut file loses 20 bytes, more than the 12 of the closing IEND chunk, but keeps
    // its start and so gets as far as the decoder.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"notpng", "GIF89a not a picture at all", "not a PNG image"},
        {"toowide", testsupport::MakePng(engine::Texture::kMaxSize + 1, 1, {}), "each side must be 1..16384"},
        {"empty", testsupport::MakePng(0, 1, {}), "each side must be 1..16384"},
        {"cut", good.substr(0, good.size() - 20), "cannot be decoded"},
    };
    for (const auto& c : cases) {
        // Two cases expect the same message, so an old line left in the log could satisfy the next
        // check.
        m_log.Clear();
        Write(std::string("ui/") + c.name + ".png", c.bytes);
        // A bad file gives an empty pointer and a log line, not an exception.
        EXPECT_FALSE(engine::Resources::Load<engine::Texture>(std::string("ui/") + c.name)) << c.name;
        EXPECT_TRUE(m_log.Contains(c.reason)) << c.name;
    }
    // The loader carries on with the next good file.
    Write("ui/fine.png", good);
    auto t = engine::Resources::Load<engine::Texture>("ui/fine");
    ASSERT_TRUE(t);
    // Also proves that the uncut bytes are valid, so the shortened copy failed because of the cut
    // alone.
    ExpectBytes(*t, 1, 0, {4, 5, 6, 255});
}

TEST_F(TextureTest, ARecordTextureHasTransparentPixelsOfItsSize) {
    // The record gives only a size, no pixels; 3 * 2 makes the six clear colours expected below.
    Write("ui/icon.asset", R"({"assets": [{"type": "Texture", "values": {"width": 3, "height": 2}}]})");
    auto t = engine::Resources::Load<engine::Texture>("ui/icon");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetPixels(), std::vector<engine::Color>(6, engine::Color::clear()));
    t->SetPixel(2, 1, engine::Color::white());
    EXPECT_EQ(t->GetPixel(2, 1), engine::Color::white());
}
