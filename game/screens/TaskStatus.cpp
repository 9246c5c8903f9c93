/*
 * Opens the tasks window by name when the status is entered.
 */
#include "game/screens/TaskStatus.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(TaskStatus, IApplicationStatus);

void TaskStatus::OnEnterStatus() { OpenUI("TaskWindow"); }
void TaskStatus::OnExitStatus() {}
