/*
 * Chooses one game server and announces it before the step finishes. In release mode the region's
 * table is downloaded and filtered by SelectSeverController, with a shipped row as the fallback;
 * in other modes a host hook supplies the row. Both ways meet in SelectServerCompleted, while a
 * missing region or fallback row finishes the step with an error.
 */
#include "netfw/flow/SelectServerFlowItem.h"

#include <exception>

#include "app/ApplicationManager.h"
#include "app/DataGenerateManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/TypeRegistry.h"
#include "netfw/flow/IChannelProperties.h"
#include "netfw/flow/SelectSeverController.h"
#include "netfw/flow/SimpleFlowManager.h"

MUSEUM_REGISTER_TYPE(SelectServerFlowItem, void);

void SelectServerFlowItem::OnFlowStart(const ObjectArray&) {
    std::shared_ptr<GameServerAreaData> region;
    // A variable that is absent or of another type becomes a null region, which only the release
    // path rejects.
    if (flowManager)
        region = flowManager->GetVariable<std::shared_ptr<GameServerAreaData>>(P_GameServerAreaData).value_or(nullptr);
    StartSelectServer(region);
}

void SelectServerFlowItem::StartSelectServer(const std::shared_ptr<GameServerAreaData>& region) {
    engine::Debug::Log("开始选服");
    if (ApplicationManager::GetAppMode() != AppMode::Release) {
        if (OnSelectServerLocal) {
            // The host may keep the action for any length of time; the weak reference makes a late
            // call do nothing once the step is gone.
            std::weak_ptr<SelectServerFlowItem> self = WeakSelf<SelectServerFlowItem>();
            OnSelectServerLocal([self](const Row& row) {
                if (auto step = self.lock()) step->SelectServerCompleted(row);
            });
        }
        return;
    }
    engine::Debug::Log(std::string(" Application.isMobilePlatform:") +
                       (engine::Application::isMobilePlatform() ? "True" : "False"));
    if (!region) {
        // Without the region step's choice there is no server table to read.
        engine::Debug::LogError("SelectServerFlowItem GameServerAreaData is null!");
        Finish(std::string("GameServerAreaData is null!"));
        return;
    }
    const std::string channel = ChannelProperty("ChannelName", "GameCenter");
    std::weak_ptr<SelectServerFlowItem> self = WeakSelf<SelectServerFlowItem>();
    SelectSeverController::Start(
        region->m_SelectServerURL, ApplicationManager::Version(), engine::RuntimePlatform::Android, channel,
        [self](const std::optional<SelectSeverController::Rows>& rows) {
            auto step = self.lock();
            if (!step) return;
            // A failed download (none) and a table without a matching row (empty) are treated
            // alike: both go on to the shipped row.
            if (rows && !rows->empty()) {
                // The row count is passed as the upper bound, so Range must exclude it: of 3 rows,
                // only indexes 0 to 2 are valid.
                step->SelectServerCompleted((*rows)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rows->size())))]);
                return;
            }
            engine::Debug::LogError("没有合适的服务器！");
            const std::string id = ChannelProperty("NetworkID", "3");
            Row shipped;
            // An exception must not escape into the download routine that runs this callback; it
            // leaves the row null, and the check below ends the step with an error. A row found
            // here is used without the channel and version filter.
            try {
                shipped = DataGenerateManager<SelectNetworkData>::GetData(id);
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("SelectServerFlowItem shipped server ") + id + ": " + e.what());
            }
            if (!shipped) {
                step->Finish(std::string("没有合适的服务器！"));
                return;
            }
            step->SelectServerCompleted(shipped);
        });
}

// The row may be null when it comes from the local hook, hence the guard in the log line.
// Listeners receive it before Finish, so they can store the choice before the host moves to the
// next step.
void SelectServerFlowItem::SelectServerCompleted(const Row& row) {
    engine::Debug::Log("选服完成:" + (row ? row->m_key : std::string()));
    OnSelectServerCompleted.Invoke(row);
    Finish(std::nullopt);
}
