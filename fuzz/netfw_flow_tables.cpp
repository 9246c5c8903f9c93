// The pre-game flow's downloaded texts: the region server list
// ("GameServerAreaData"), the hot-update paths beside it
// ("HotUpdatePathData") and a region's server selection table
// ("SelectNetworkData", also as the server-list service answers it), read
// into rows as the flow reads them, then filtered by channel and version.
#include <string>

#include "engine/Application.h"
#include "netfw/flow/DataTableExtend.h"
#include "netfw/flow/GameServerAreaData.h"
#include "netfw/flow/HotUpdatePathData.h"
#include "netfw/flow/SelectNetworkData.h"
#include "netfw/flow/SelectSeverController.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(FuzzText(data, size));
    for (const auto& row : DataTableExtend::GetTableDatas<GameServerAreaData>(text)) (void)row->m_CountryCode.size();
    for (const auto& row : DataTableExtend::GetTableDatas<HotUpdatePathData>(text)) (void)row->m_HotupdatePath.size();
    const auto servers = DataTableExtend::GetTableDatas<SelectNetworkData>(text);
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer,
                          engine::RuntimePlatform::LinuxPlayer})
        (void)SelectSeverController::Filter(servers, "GameCenter", "1.0.0", platform);
    return 0;
}
