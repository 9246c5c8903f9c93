#pragma once
// Stack pools of plain (non-scene) objects, one per type.
//
// HeapObjectPool<T>::GetObject pops a pooled object, or makes a new T (its
// OnInit runs when T implements IHeapObjectInterface); then OnPop runs.
// PutObject runs OnPush and pushes the object; it does not check for an
// object already pooled, so the caller gives each object back once.
// HeapObjectPool<> (no type) pools string-keyed maps of objects: GetSODict,
// and PutSODict, which empties the map first. Main thread only.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/IHeapObjectInterface.h"

template <class T = void>
class HeapObjectPool {
public:
    static int GetCount() { return static_cast<int>(s_pool.size()); }

    static std::shared_ptr<T> GetObject() {
        std::shared_ptr<T> obj;
        if (!s_pool.empty()) {
            obj = std::move(s_pool.back());
            s_pool.pop_back();
        } else {
            obj = std::make_shared<T>();
            if constexpr (std::is_base_of_v<IHeapObjectInterface, T>) obj->OnInit();
        }
        if constexpr (std::is_base_of_v<IHeapObjectInterface, T>) obj->OnPop();
        return obj;
    }

    static void PutObject(std::shared_ptr<T> obj) {
        if (!obj) return;
        if constexpr (std::is_base_of_v<IHeapObjectInterface, T>) obj->OnPush();
        s_pool.push_back(std::move(obj));
    }

    // Drops every pooled object (tests).
    static void Clear() { s_pool.clear(); }

private:
    static inline std::vector<std::shared_ptr<T>> s_pool;
};

using SODict = std::map<std::string, std::any>;

template <>
class HeapObjectPool<void> {
public:
    static std::shared_ptr<SODict> GetSODict() { return HeapObjectPool<SODict>::GetObject(); }
    static void PutSODict(std::shared_ptr<SODict> dict) {
        if (!dict) return;
        dict->clear();
        HeapObjectPool<SODict>::PutObject(std::move(dict));
    }
};
