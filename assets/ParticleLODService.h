#pragma once
// A pooled effect whose detail children follow the global render level of
// detail: m_LOD_2 shows at levels above 1, m_LOD_3 at levels above 2
// (m_LOD_1 is always left alone). The owner calls OnCreate to start following
// the level and the pool's OnObjectDestroy stops it. Main thread only.
//
// Editor values: "m_LOD_1", "m_LOD_2", "m_LOD_3", each the path of a child
// object below this one ("a/b"), resolved when the component wakes.

#include <string>

#include "app/GlobalEvent.h"
#include "app/PoolObject.h"

class ParticleLODService : public PoolObject {
public:
    ParticleLODService() { SetActive = true; }

    engine::Ref<engine::Transform> m_LOD_1;
    engine::Ref<engine::Transform> m_LOD_2;
    engine::Ref<engine::Transform> m_LOD_3;

    void OnCreate() override;
    void OnObjectDestroy() override;
    // Shows or hides the detail children for level `level`; unset children are skipped.
    void ResetLOD(int level);
    // UpdateLOD handler; the arguments are ignored.
    void ReceviceUpdateLOD(const ObjectArray& args);

    void LoadEditorValues(const nlohmann::json& values) override;
    void Awake() override;
    void OnDestroy() override;

private:
    EventHandle Handler();
    void StopListening();
    std::string m_paths[3];
    bool m_listening = false;
};
