/*
 * Supplies what generated row classes build on: LoadData defaults that leave the object unchanged,
 * a row lookup that throws instead of returning null, and a type-to-name function.
 */
#include "app/DataGenerateBase.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

void DataGenerateBase::LoadData(const std::string&) {}

void DataGenerateBase::LoadData(const DataTable&, const std::string&) {
    engine::Debug::LogError("默认方法不能加载数据！");
}

const SingleData& DataGenerateBase::GetRowOrThrow(const DataTable& table, const std::string& key) {
    const SingleData* row = table.GetLineFromKey(key);
    if (!row) throw std::runtime_error(table.m_tableName + "Generate LoadData Exception Not Fond key ->" + key + "<-");
    // The row belongs to the table, so the caller must keep the table alive while using the
    // reference.
    return *row;
}

std::string DataGenerateClassName(std::type_index type) {
    if (const engine::TypeInfo* info = engine::TypeRegistry::Find(type)) return info->name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Cuts at the last "::" in the name: game::HeroGenerate becomes HeroGenerate.
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}
