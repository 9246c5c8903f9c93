/*
 * Publishes the network facade as the message sender, then runs the controllers' start-up hooks,
 * which a repeated call skips.
 */
#include "netfw/NetfwSetup.h"

#include "app/INetworkMessageSender.h"
#include "app/Upward.h"
#include "netfw/NetworkManager.h"

#include "netfw/controllers/AccountMergeController.h"
#include "netfw/controllers/AnnouncementController.h"
#include "netfw/controllers/GeneralGameShopController.h"
#include "netfw/controllers/LoginGameController.h"
#include "netfw/controllers/ReportControllers.h"
#include "netfw/controllers/StorePayController.h"

void NetfwSetup::Install() {
    RegisterUpward<INetworkMessageSender>(&NetworkManager::Sender());
    static bool s_installed = false;
    if (s_installed) return;
    // Set before the hooks run, so an Install reached from one of them returns above instead of
    // starting them a second time.
    s_installed = true;
    LoginGameController::Init();
    StorePayController::EventAdd();
    GeneralGameShopController::Init();
    AccountMergeController::Init();
    AnnouncementController::Init();
    RemeedCodeController::Init();
    StaticReportController::Init();
}
