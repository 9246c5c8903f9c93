#pragma once
// The common base of the storages: scene behaviours that cache what the game
// server says and send the player's requests. It has no members of its own.
// Main thread only.

#include "engine/Object.h"

class BaseStorage : public engine::Behaviour {};
