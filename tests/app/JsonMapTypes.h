/*
 * Supplies the data shapes that a JSON mapper has to cope with: scalars, nested values,
 * containers, enumerations, shared pointers and a small class hierarchy. Apart from virtual
 * destructors and one pure virtual method the types have no behaviour, and their member defaults
 * let a test tell an untouched member from a written one.
 */
#pragma once
// Registered classes shared by the JSON mapping tests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Json.h"

enum class JmColor { Red = 0, Green = 1, Blue = 2 };
enum class JmFlags : uint8_t { None = 0, A = 1, B = 2, C = 4 };

// The defaults are neither zero nor empty, so a member that was skipped (1, "x") differs from one
// overwritten with 0 or "".
struct JmAB {
    int32_t a = 1;
    std::string b = "x";
};

struct JmItem {
    int32_t m_id = 0;
    std::string m_name;
};

struct JmRecord {
    bool m_flag = false;
    int32_t m_i32 = 0;
    int64_t m_i64 = 0;
    uint32_t m_u32 = 0;
    float m_f = 0;
    double m_d = 0;
    std::string m_text;
    JmColor m_color = JmColor::Red;
    JmItem m_item;
    std::vector<int32_t> m_list;
    std::map<std::string, int32_t> m_map;
    std::shared_ptr<JmItem> m_ptr;
};

// The virtual destructor makes the type polymorphic, so the real class behind a JmShape pointer
// can be found at run time.
struct JmShape {
    virtual ~JmShape() = default;
    std::string m_name;
};
struct JmCircle : JmShape {
    double m_radius = 0;
};
struct JmBigCircle : JmCircle {
    int32_t m_rings = 0;
};
struct JmSquare : JmShape {
    int32_t m_side = 0;
};
struct JmUnrelated {
    int32_t m_side = 0;
};

// The pointers can hold a derived shape such as JmCircle; m_frame is held by value and can only be
// a plain JmShape.
struct JmScene {
    std::vector<std::shared_ptr<JmShape>> m_shapes;
    std::shared_ptr<JmShape> m_main;
    JmShape m_frame;
};

struct JmHolder {
    std::shared_ptr<JmItem> m_a;
    std::shared_ptr<JmItem> m_b;
};

struct JmSecret {
    std::string m_visible;
    std::string m_hidden;
};

struct JmAbstract {
    virtual ~JmAbstract() = default;
    virtual void F() = 0;
    int32_t m_x = 0;
};
struct JmAbstractHolder {
    std::shared_ptr<JmAbstract> m_p;
};

struct JmNode {
    int32_t m_v = 0;
    std::shared_ptr<JmNode> m_next;
};

struct JmEmpty {};

struct JmKinds {
    std::vector<bool> m_bools;
    std::vector<std::string> m_texts;
    std::vector<std::vector<int32_t>> m_grid;
    std::map<JmColor, int32_t> m_byColor;
    std::map<std::string, std::vector<JmItem>> m_groups;
    JmFlags m_flags = JmFlags::None;
    uint64_t m_u64 = 0;
    int8_t m_i8 = 0;
    engine::JsonValue m_any;
    JmEmpty m_empty;
};

struct JmOrdered {
    nlohmann::ordered_map<std::string, std::string> m_values;
};
