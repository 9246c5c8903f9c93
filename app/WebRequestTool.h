#pragma once
// GET and form POST requests as routines on the shared runtime behaviour,
// with the reply handed to a callback as text or as the map of its
// key=value pairs joined by "&". Every request times out after 15 s; an
// HTTP error status or a network error gives the callback an error text
// (absent on success). Main thread only; callbacks run on the main thread.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CallBack.h"
#include "engine/Routine.h"

class WebRequestTool {
public:
    using Error = std::optional<std::string>;
    using ReplyMap = std::map<std::string, std::string>;
    // Form fields in the order they are sent.
    using Fields = std::vector<std::pair<std::string, std::string>>;
    using MapCallBack = CallBack<const Error&, const ReplyMap&>;
    using TextCallBack = CallBack<const Error&, const std::string&>;

    // 15 s; tests shorten it.
    static inline std::chrono::milliseconds s_timeout{15000};

    static void Get(const std::string& uri, const MapCallBack& callBack);
    static void Get(const std::string& uri, const TextCallBack& callBack);
    static void Post(const std::string& uri, const Fields& fields, const MapCallBack& callBack);

    static engine::Routine AsyGet(std::string uri, MapCallBack callBack);
    static engine::Routine AsyGet(std::string uri, TextCallBack callBack);
    static engine::Routine AsyPost(std::string uri, Fields fields, MapCallBack callBack);

    // "a=1&b=2" -> {a: 1, b: 2}, taken literally; a piece without "=" or a
    // repeated key ends the parse with an error log and the pairs read so far.
    static ReplyMap ParseString(const std::string& text);
    // The form body: name=value pairs joined by "&", each escaped.
    static std::string EncodeForm(const Fields& fields);
};
