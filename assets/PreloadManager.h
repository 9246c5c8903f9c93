#pragma once
// Warms the resource cache and the scene-object pool with the rows of the
// table "PreloadResourcesData" (those with UseLoad) after any extra rows,
// one row per frame, reporting (current, count) and completion. A behaviour
// on its own object "[PreloadManager]", kept across scene loads and destroyed
// when the queue is done. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "app/CallBack.h"
#include "assets/PreloadResourcesDataGenerate.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class PreloadManager : public engine::Behaviour {
public:
    using Row = std::shared_ptr<PreloadResourcesDataGenerate>;

    static PreloadManager* Instance();
    static void StartLoad(const std::optional<std::vector<Row>>& extraRows = std::nullopt);

    static inline CallBack<int, int> progressCallBack;
    static inline CallBack<> completedCallBack;
    static inline engine::Ref<PreloadManager> instance;

    int count = 0;
    int currentNum = 0;
    std::vector<Row> queueRes;

    static void ResetForTests();

private:
    void Prepare(const std::optional<std::vector<Row>>& extraRows);
    engine::Routine Run();
    void LoadRow(const Row& row);
    void RunCallBack();
};
