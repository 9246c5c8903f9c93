#pragma once
// The heap pools of the input registration records, one per record class: a
// stack of parked records; a record pushed twice is parked once, so it is
// never handed out twice. Main thread only.

#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class InputRegisterPool {
public:
    // A parked record (OnPop), else a new one (OnInit, then OnPop).
    static std::shared_ptr<T> Pop() {
        std::shared_ptr<T> obj;
        if (!s_parked.empty()) {
            obj = std::move(s_parked.back());
            s_parked.pop_back();
        } else {
            obj = std::make_shared<T>();
            obj->OnInit();
        }
        obj->OnPop();
        return obj;
    }
    static void Push(std::shared_ptr<T> obj) {
        if (!obj || std::find(s_parked.begin(), s_parked.end(), obj) != s_parked.end()) return;
        obj->OnPush();
        s_parked.push_back(std::move(obj));
    }
    static size_t ParkedCount() { return s_parked.size(); }

private:
    static inline std::vector<std::shared_ptr<T>> s_parked;
};
