/*
 * Runs one automatic login and follows it through events. OnEnterStatus subscribes three handlers
 * before it starts the prelogin, so that an early progress or error event finds them in place, and
 * OnExitStatus takes the same three off. OnProgress turns the first full progress value into one
 * excavate request, and OnExcavated, called on reset_hall_items, logs the loot and the gold left.
 * The entry count, progress values and errors are static, so they outlive the status object.
 */
#include "client/ClientBootStatus.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ProtectedStore.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/RelicStorage.h"

MUSEUM_REGISTER_TYPE(ClientBootStatus, IApplicationStatus);

void ClientBootStatus::OnEnterStatus() {
    ++s_enterCount;
    engine::Debug::Log("museum: entered the first status ClientBootStatus");
    EventHelper::On("login_progress", Callback<float>::Bind(this, &ClientBootStatus::OnProgress));
    EventHelper::On("login_error", Callback<std::string>::Bind(this, &ClientBootStatus::OnError));
    EventHelper::On("reset_hall_items", this, &ClientBootStatus::OnExcavated);

    PlayerAccountStorage* account = PlayerAccountStorage::Instance();
    // A returning player signs in with its stored account; a new one with the
    // device, as the login platform's user id would be.
    account->Account = engine::ProtectedStore::GetString(PlayerAccountStorage::c_keyAccount,
                                                         engine::SystemInfo::deviceUniqueIdentifier);
    account->Password = engine::ProtectedStore::GetString(PlayerAccountStorage::c_keyPassword, "");
    account->StartPrelogin();
}

void ClientBootStatus::OnExitStatus() {
    // Each Off names the same event, object and method as its On in OnEnterStatus. A handler added
    // there needs its line here too, or events would still reach this status after it was left.
    EventHelper::Off("login_progress", Callback<float>::Bind(this, &ClientBootStatus::OnProgress));
    EventHelper::Off("login_error", Callback<std::string>::Bind(this, &ClientBootStatus::OnError));
    EventHelper::Off("reset_hall_items", this, &ClientBootStatus::OnExcavated);
    engine::Debug::Log("museum: left the first status ClientBootStatus");
}

void ClientBootStatus::OnProgress(float progress) {
    s_progress.push_back(progress);
    engine::Debug::Log("museum: login progress " + std::to_string(progress));
    // Values below 1 are only recorded. The flag is set before the request and OnExitStatus leaves
    // it set, so progress 0.5, 1, 1 sends one request.
    if (progress < 1.0f || m_excavated) return;
    m_excavated = true;
    engine::Debug::Log("museum: logged in as " + PlayerStorage::Instance()->Name() + " with " +
                       std::to_string(PlayerStorage::Instance()->Gold()) + " gold; excavating once");
    RelicStorage::Instance()->RequestExcavate(1);
}

void ClientBootStatus::OnExcavated() {
    std::string loot;
    // Each id brings its own leading blank: ids 12 and 15 log as "excavated relic 12 15".
    for (int32_t id : RelicStorage::Instance()->ExcavateLoot()) loot += " " + std::to_string(id);
    engine::Debug::Log("museum: excavated relic" + loot + "; " + std::to_string(PlayerStorage::Instance()->Gold()) +
                       " gold left");
}

void ClientBootStatus::OnError(std::string error) {
    s_errors.push_back(error);
    engine::Debug::LogError("museum: login failed: " + error);
}
