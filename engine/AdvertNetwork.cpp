#include "engine/AdvertNetwork.h"

namespace engine {

void RewardVideoAd::SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> l) { m_interaction = std::move(l); }
void RewardVideoAd::SetDownloadListener(std::shared_ptr<IAppDownloadListener> l) { m_download = std::move(l); }
void RewardVideoAd::ShowRewardVideoAd() {}
void FullScreenVideoAd::SetFullScreenVideoAdInteractionListener(std::shared_ptr<IFullScreenAdInteractionListener> l) { m_interaction = std::move(l); }
void FullScreenVideoAd::SetDownloadListener(std::shared_ptr<IAppDownloadListener> l) { m_download = std::move(l); }
void FullScreenVideoAd::ShowFullScreenVideoAd() {}
void FullScreenVideoAd::Dispose() { m_disposed = true; }
void AdNative::LoadRewardVideoAd(const AdSlot&, std::shared_ptr<IRewardVideoAdListener>) {}
void AdNative::LoadFullScreenVideoAd(const AdSlot&, std::shared_ptr<IFullScreenVideoAdListener>) {}

namespace {
AdvertNetwork::Calls s_calls;
}
void AdvertNetwork::Init(const std::string&, InitCallback) {}
bool AdvertNetwork::IsInitialised() { return false; }
std::shared_ptr<AdNative> AdvertNetwork::CreateAdNative() { return std::make_shared<AdNative>(); }
void AdvertNetwork::RequestPermissionIfNecessary() {}
void AdvertNetwork::ScriptInit(bool, std::string) {}
void AdvertNetwork::ScriptNextLoad(AdScript) {}
void AdvertNetwork::SetDefaultScript(AdScript) {}
bool AdvertNetwork::RaiseOnShownAd(AdStep) { return false; }
const AdvertNetwork::Calls& AdvertNetwork::calls() { return s_calls; }
void AdvertNetwork::Internal_Reset() {}

}  // namespace engine
