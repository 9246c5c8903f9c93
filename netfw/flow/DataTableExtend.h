#pragma once
// Fetches a tab-separated table over HTTP and turns it into typed rows of a
// DataGenerateBase row class. The download is a routine on the shared
// runtime behaviour; callbacks run on the main thread.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DataGenerateBase.h"
#include "app/DataTable.h"
#include "engine/Log.h"

class DataTableExtend {
public:
    using Error = std::optional<std::string>;
    using TextCallBack = std::function<void(const std::string& text, const Error& error)>;
    template <class T>
    using RowsCallBack = std::function<void(const std::vector<std::shared_ptr<T>>& rows, const Error& error)>;

    // Downloads the table text at `url`; the rows (none on an error) and the error.
    template <class T>
    static void DownLoadTableConfig(const std::string& url, RowsCallBack<T> callBack) {
        DownLoadText(url, [callBack](const std::string& text, const Error& error) {
            if (!callBack) return;
            if (error) {
                callBack({}, error);
                return;
            }
            callBack(GetTableDatas<T>(text), std::nullopt);
        });
    }

    // Every row of the table text in file order; a parse error is logged and
    // the rows made before it are returned.
    template <class T>
    static std::vector<std::shared_ptr<T>> GetTableDatas(const std::string& text) {
        std::vector<std::shared_ptr<T>> rows;
        try {
            std::shared_ptr<DataTable> table = DataTable::Analysis(text);
            for (const std::string& id : table->TableIDs) {
                auto row = std::make_shared<T>();
                row->LoadData(*table, id);
                rows.push_back(row);
            }
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("表格数据解析错误：") + e.what());
        }
        return rows;
    }

    // The GET behind DownLoadTableConfig: the body text, or the error.
    static void DownLoadText(const std::string& url, TextCallBack callBack);
};
