#pragma once
// Counts nesting while the JSON mappers walk an object; past the JSON
// model's limit it throws, so a deep or cyclic object fails cleanly instead
// of exhausting the stack.

#include <stdexcept>
#include <string>

#include "engine/Json.h"

struct JsonDepthGuard {
    explicit JsonDepthGuard(int& depth) : m_depth(depth) {
        if (++m_depth > engine::Json::kMaxDepth) {
            --m_depth;
            throw std::runtime_error("nesting deeper than " + std::to_string(engine::Json::kMaxDepth) +
                                     " levels (a cycle?)");
        }
    }
    ~JsonDepthGuard() { --m_depth; }
    JsonDepthGuard(const JsonDepthGuard&) = delete;
    JsonDepthGuard& operator=(const JsonDepthGuard&) = delete;
    int& m_depth;
};
