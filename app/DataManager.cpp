/*
 * Loads, parses and caches tables by name. Callers share one mutable table object, so a change
 * made through it is seen by all holders, and it outlives CleanCache while someone still holds it.
 */
#include "app/DataManager.h"

#include <stdexcept>

#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace {

// The tool path: the built-in resource file, outside the resource manager.
bool RunsAsEditingTool() { return engine::Application::isEditor() && !engine::Application::isPlaying; }

}  // namespace

bool DataManager::GetIsExistData(const std::string& DataName) {
    return CallUpward(&IResourceProvider::GetIsExitRes, DataName);
}

std::shared_ptr<DataTable> DataManager::GetData(const std::string& DataName) {
    if (auto it = s_dataCache.find(DataName); it != s_dataCache.end()) return it->second;

    // Set only for non-empty text from the resource manager, the one case in which the catch block
    // gives a reference back.
    bool counted = false;  // a reference to the name was taken
    try {
        std::optional<std::string> text;
        if (RunsAsEditingTool()) {
            text = engine::ReadWholeFile(engine::Application::builtinResourcesPath + "/" + c_directoryName + "/" +
                                         DataName + "." + c_expandName);
        } else {
            text = CallUpward(&IResourceProvider::LoadText, DataName);
            counted = text && !text->empty();
        }
        if (!text || text->empty()) throw std::runtime_error("Dont Find ->" + DataName + "<-");

        std::shared_ptr<DataTable> table = DataTable::Analysis(*text);
        // The parser is not told the logical name; GetRowOrThrow quotes it in its error.
        table->m_tableName = DataName;
        s_dataCache[DataName] = table;
        return table;
    } catch (const std::exception& e) {
        // Nothing is cached, so the reference taken by the load goes back now.
        if (counted) CallUpward(&IResourceProvider::DestoryAssetsCounter, DataName, 1);
        // The "Dont Find" error thrown above passes through here too, so each failure inside the
        // try names the table in the same form.
        throw std::runtime_error("GetData Exception ->" + DataName + "<- : " + engine::ExceptionFullText(e));
    }
}

void DataManager::CleanCache() {
    // The loop walks a local map, so a GetData reached from the provider could not change it
    // midway.
    auto cache = std::move(s_dataCache);
    s_dataCache.clear();
    for (const auto& entry : cache) CallUpward(&IResourceProvider::DestoryAssetsCounter, entry.first, 1);
}
