#include "engine/ProtectedStore.h"

#include "engine/Application.h"

namespace engine {

std::optional<std::string> ProtectedStore::Get(const std::string&) { return std::nullopt; }
std::string ProtectedStore::GetString(const std::string&, const std::string& d) { return d; }
void ProtectedStore::Set(const std::string&, const std::string&) {}
bool ProtectedStore::Has(const std::string&) { return false; }
void ProtectedStore::Delete(const std::string&) {}
void ProtectedStore::DeleteAll() {}
bool ProtectedStore::Save() { return false; }
void ProtectedStore::Reload() {}
std::string ProtectedStore::FilePath() { return Application::persistentDataPath() + "/ProtectedStore.dat"; }
std::string ProtectedStore::KeyFilePath() { return Application::persistentDataPath() + "/ProtectedStore.key"; }

}  // namespace engine
