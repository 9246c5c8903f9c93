// Registrations of the JSON mapping test classes.
#include "JsonMapTypes.h"

#include "app/NotJsonSerializedAttribute.h"
#include "engine/TypeRegistry.h"

// These names are what appears in JSON: Green is written as "Green", not as 1.
MUSEUM_REGISTER_ENUM(JmColor, {{"Red", 0}, {"Green", 1}, {"Blue", 2}});
// C is 4, not 3: the values are single bits, so a value differs from its position in the list.
MUSEUM_REGISTER_ENUM(JmFlags, {{"None", 0}, {"A", 1}, {"B", 2}, {"C", 4}});

MUSEUM_REGISTER_TYPE(JmAB, void);
MUSEUM_REGISTER_FIELDS(JmAB, a, b);

MUSEUM_REGISTER_TYPE(JmItem, void);
MUSEUM_REGISTER_FIELDS(JmItem, m_id, m_name);

MUSEUM_REGISTER_TYPE(JmRecord, void);
// The order here is the order in the written JSON, and the tests compare whole texts, so moving a
// field breaks them.
MUSEUM_REGISTER_FIELDS(JmRecord, m_flag, m_i32, m_i64, m_u32, m_f, m_d, m_text, m_color, m_item, m_list, m_map, m_ptr);

MUSEUM_REGISTER_TYPE(JmShape, void);
MUSEUM_REGISTER_FIELDS(JmShape, m_name);
// Only the class's own field is listed. m_name comes from the base named here and is written
// before m_radius.
MUSEUM_REGISTER_TYPE(JmCircle, JmShape);
MUSEUM_REGISTER_FIELDS(JmCircle, m_radius);
MUSEUM_REGISTER_TYPE(JmBigCircle, JmCircle);
MUSEUM_REGISTER_FIELDS(JmBigCircle, m_rings);
MUSEUM_REGISTER_TYPE(JmSquare, JmShape);
MUSEUM_REGISTER_FIELDS(JmSquare, m_side);
MUSEUM_REGISTER_TYPE(JmUnrelated, void);
MUSEUM_REGISTER_FIELDS(JmUnrelated, m_side);

MUSEUM_REGISTER_TYPE(JmScene, void);
MUSEUM_REGISTER_FIELDS(JmScene, m_shapes, m_main, m_frame);

MUSEUM_REGISTER_TYPE(JmHolder, void);
MUSEUM_REGISTER_FIELDS(JmHolder, m_a, m_b);

MUSEUM_REGISTER_TYPE(JmSecret, void);
MUSEUM_REGISTER_FIELDS(JmSecret, m_visible, m_hidden);
// The field must stay in the list above: the mark only keeps it out of written text, and reading
// still fills it.
MUSEUM_MARK_FIELD(JmSecret, m_hidden, NotJsonSerializedAttribute);

MUSEUM_REGISTER_TYPE(JmAbstract, void);
MUSEUM_REGISTER_FIELDS(JmAbstract, m_x);
MUSEUM_REGISTER_TYPE(JmAbstractHolder, void);
MUSEUM_REGISTER_FIELDS(JmAbstractHolder, m_p);

MUSEUM_REGISTER_TYPE(JmNode, void);
MUSEUM_REGISTER_FIELDS(JmNode, m_v, m_next);

// No fields are registered, so a value of this type is written as {}.
MUSEUM_REGISTER_TYPE(JmEmpty, void);

MUSEUM_REGISTER_TYPE(JmKinds, void);
MUSEUM_REGISTER_FIELDS(JmKinds, m_bools, m_texts, m_grid, m_byColor, m_groups, m_flags, m_u64, m_i8, m_any, m_empty);

MUSEUM_REGISTER_TYPE(JmOrdered, void);
MUSEUM_REGISTER_FIELDS(JmOrdered, m_values);
