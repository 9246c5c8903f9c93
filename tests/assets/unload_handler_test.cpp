/*
 * Checks how AssetsUnloadHandler moves asset records between its table of used assets, its list of
 * unused ones and its queue of bundles waiting to be unloaded. The tests fill these static
 * containers through MarkUseAssets and DiscardAssets, or directly, and step the engine clock by
 * hand because the order and the countdown depend on time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "assets/AssetsData.h"
#include "assets/AssetsUnloadHandler.h"
#include "engine/Engine.h"
#include "support/LogCapture.h"

namespace {

using UnloadHandler = AssetsFixture;

// Names in the list's present order. A record made from "y.asset" is listed as "y", so the
// expectations use names without folder or extension.
std::vector<std::string> UnusedOrder() {
    std::vector<std::string> names;
    for (const auto& r : AssetsUnloadHandler::noUsedAssetsList) names.push_back(r->assetsName);
    return names;
}

// Each mark adds one use, so the record's useTimes ends equal to times.
std::shared_ptr<AssetsData> Used(const std::string& path, int times) {
    auto entry = std::make_shared<AssetsData>(path);
    for (int i = 0; i < times; ++i) AssetsUnloadHandler::MarkUseAssets(entry, false);
    return entry;
}

TEST_F(UnloadHandler, UnusedListPutsTheMostUnusedPerUseFirst) {
    auto y = Used("y.asset", 4);
    auto x = Used("x.asset", 2);
    auto z = Used("z.asset", 1);
    AssetsUnloadHandler::DiscardAssets(y);  // at 0 s
    // Two frames of one second each, so x is discarded two seconds after y.
    engine::Engine::RunFrames(2, 1.0f);
    AssetsUnloadHandler::DiscardAssets(x);  // at 2 s
    engine::Engine::RunFrames(10, 1.0f);
    // Sorted at 12 s: x 10/2 = 5, y 12/4 = 3, z 0.
    AssetsUnloadHandler::DiscardAssets(z);
    EXPECT_EQ(UnusedOrder(), (std::vector<std::string>{"x", "y", "z"}));

    // A second discard of an unused record changes nothing.
    AssetsUnloadHandler::DiscardAssets(x);
    EXPECT_EQ(UnusedOrder().size(), 3u);
    // Used again: back in use, off the list.
    AssetsUnloadHandler::MarkUseAssets(y, false);
    // Taking y out keeps the order of the others, and its use count goes on from 4 to 5 instead of
    // starting again.
    EXPECT_EQ(UnusedOrder(), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(AssetsUnloadHandler::usedAssetsDic.at("y")->useTimes, 5);
}

TEST_F(UnloadHandler, UseByNameCountsOnlyRecordsInUseWhileCaching) {
    auto entry = Used("ui/pooled.template", 1);
    AssetsUnloadHandler::MarkUseAssets("pooled");  // caching off
    // With caching off the call by name is ignored, so the count is still the 1 from Used. With
    // caching on it rises to 2, and an unknown name adds no record.
    EXPECT_EQ(AssetsUnloadHandler::usedAssetsDic.at("pooled")->useTimes, 1);
    ResourceManager::UseCache(true);
    AssetsUnloadHandler::MarkUseAssets("pooled");
    AssetsUnloadHandler::MarkUseAssets("unknown");
    EXPECT_EQ(AssetsUnloadHandler::usedAssetsDic.at("pooled")->useTimes, 2);
    EXPECT_FALSE(AssetsUnloadHandler::usedAssetsDic.contains("unknown"));
}

TEST_F(UnloadHandler, UnloadingAnEmptyListDoesNothing) {
    AssetsUnloadHandler::UnloadOne();
    AssetsUnloadHandler::UnloadAll();
    AssetsUnloadHandler::LateUpdate();
    EXPECT_TRUE(AssetsUnloadHandler::noUsedAssetsList.empty());
}

TEST_F(UnloadHandler, EmptyQueueSlotIsRemovedWithAnErrorAndTheWalkStops) {
    auto record = std::make_shared<UnloadAssetInfo>();
    record->assetsName = "b";
    record->unloadBundleTime = 1;
    AssetsUnloadHandler::unloadBundleQue.emplace_back("a", nullptr);
    AssetsUnloadHandler::unloadBundleQue.emplace_back("b", record);
    testsupport::LogCapture log;
    // Sets the frame time that both LateUpdate calls below work with.
    engine::Engine::RunFrame(0.25f);
    AssetsUnloadHandler::LateUpdate();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Unload res is null .name:a"}));
    ASSERT_EQ(AssetsUnloadHandler::unloadBundleQue.size(), 1u);
    EXPECT_FLOAT_EQ(record->unloadBundleTime, 1);  // not advanced in that frame
    AssetsUnloadHandler::LateUpdate();
    // Once the empty slot is gone the walk reaches b and takes off one frame: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(record->unloadBundleTime, 0.75f);
}

}  // namespace
