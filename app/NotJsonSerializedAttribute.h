#pragma once
// Marks a field that JsonUtils leaves out when writing (it is still applied
// when reading):
//
//     MUSEUM_MARK_FIELD(Settings, m_cache, NotJsonSerializedAttribute);

#include "engine/TypeRegistry.h"

inline constexpr engine::Marker NotJsonSerializedAttribute = engine::Marker::NotJsonSerialized;
