#pragma once
// One row of the storage room: up to four relic cards "Relic0".."Relic3".
// Row data: card name -> RelicData (by value). While the row is shown it
// follows "relic_promoted" and refreshes the card of that relic; it listens
// once however often the list reuses it, and stops when hidden, cleared,
// parked in the pool or destroyed. Main thread only.

#include <cstdint>
#include <map>

#include "engine/Object.h"
#include "ui/ReusingScrollItemBase.h"

class Relic;

class RelicItem : public ReusingScrollItemBase {
public:
    static constexpr int c_CardCount = 4;

    // Relic id -> the card showing it, for the row's current data only.
    std::map<int32_t, engine::Ref<Relic>> m_RelicMap;

    void OnInit() override;
    void OnUIDestroy() override;
    void OnEnter() override;
    void OnExit() override;
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;
    void SetContent(int index, const ReusingRow& data) override;

    void OnPromoted(int relicId);
    bool Listening() const { return m_Listening; }

private:
    void StopListening();
    bool m_Listening = false;
};
