/*
 * Loads a queue of table rows in a coroutine, so that later requests find them already cached or
 * pooled. StartLoad gets or creates the single behaviour, Prepare fills the queue and starts Run,
 * and Run hands each row to LoadRow and reports through RunCallBack. Run destroys the object at
 * the end, so a later StartLoad makes a new one.
 */
#include "assets/PreloadManager.h"

#include "app/DataGenerateManager.h"
#include "app/ReflectionUtils.h"
#include "app/SceneObjectManager.h"
#include "assets/ResourceManager.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(PreloadManager, engine::Behaviour);

PreloadManager* PreloadManager::Instance() {
    if (PreloadManager* p = instance.get()) return p;
    engine::GameObject* go = engine::GameObject::Create("[PreloadManager]");
    engine::GameObject::DontDestroyOnLoad(go);
    PreloadManager* p = go->AddComponent<PreloadManager>();
    instance = p;
    return p;
}

void PreloadManager::StartLoad(const std::optional<std::vector<Row>>& extraRows) { Instance()->Prepare(extraRows); }

void PreloadManager::Prepare(const std::optional<std::vector<Row>>& extraRows) {
    queueRes.clear();
    // Extra rows go first and are taken whatever their m_UseLoad says; only table rows are
    // filtered by it.
    if (extraRows) queueRes = *extraRows;
    for (const Row& row : DataGenerateManager<PreloadResourcesDataGenerate>::GetAllDataList())
        if (row->m_UseLoad) queueRes.push_back(row);
    count = static_cast<int>(queueRes.size());
    currentNum = 0;
    StartCoroutine(Run());
}

void PreloadManager::LoadRow(const Row& row) {
    // The engine type the row names (its kind decides how it is loaded).
    ReflectionUtils::GetTypeByTypeFullName(ReloadResTypeFullName(row->m_ResType), false);
    if (row->m_ResType == ReloadResType::SceneObject) {
        // Every instance is taken before the first goes back: returned one at a time, the pool
        // could hand the same object out again, and an m_instantiateNum of 3 would warm just one.
        std::vector<engine::GameObject*> made;
        for (int i = 0; i < row->m_instantiateNum; ++i) {
            if (engine::GameObject* obj = SceneObjectManager::CreateObjectByPool(row->m_key, nullptr, true))
                made.push_back(obj);
        }
        for (engine::GameObject* obj : made) SceneObjectManager::DestroyObjectByPool(obj, !row->m_createInstanceActive);
        return;
    }
    if (ResourceManager::Load(row->m_key))
        ResourceManager::DestoryAssetsCounter(row->m_key, 1);
    else
        engine::Debug::LogError("Error： 预加载失败  key：" + row->m_key);
}

engine::Routine PreloadManager::Run() {
    for (;;) {
        // Reached at once for an empty queue, which reports (0, 0) and completion, and also when
        // the last row's GuardedCall returned false.
        if (currentNum >= count) {
            RunCallBack();
            engine::GameObject::Destroy(gameObject());
            co_return;
        }
        Row row = queueRes[static_cast<size_t>(currentNum)];
        // Counted before the load: a row whose GuardedCall returns false is not tried again, and
        // progress after the first of three rows reads (1, 3).
        ++currentNum;
        if (engine::GuardedCall([&] { LoadRow(row); }, "PreloadManager ")) {
            RunCallBack();
            if (currentNum >= count) {
                engine::GameObject::Destroy(gameObject());
                co_return;
            }
        }
        co_await engine::EndOfFrame{};
    }
}

void PreloadManager::RunCallBack() {
    if (progressCallBack) progressCallBack.Invoke(currentNum, count);
    if ((count == 0 || currentNum >= count) && completedCallBack) completedCallBack.Invoke();
}

void PreloadManager::ResetForTests() {
    if (PreloadManager* p = instance.get()) engine::GameObject::DestroyImmediate(p->gameObject());
    instance = nullptr;
    progressCallBack.Clear();
    completedCallBack.Clear();
}
