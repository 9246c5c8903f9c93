/*
 * Resets the hook slots to null, so upward calls get their empty-slot defaults until the slots are
 * filled again.
 */
#include "app/ResourceHooks.h"

void ResourceHooks::Clear() {
    LoadText = nullptr;
    GetIsExitRes = nullptr;
    DestoryAssetsCounter = nullptr;
    LoadTemplate = nullptr;
    MarkUseAssets = nullptr;
}
