#pragma once
// A row of the framework table "LoginConfigData": one offered login, keyed by
// its id. Main thread only.

#include <string>
#include <vector>

#include "app/DataGenerateBase.h"
#include "netfw/SDKEnums.h"

class LoginConfigData : public DataGenerateBase {
public:
    static constexpr const char* c_tableName = "LoginConfigData";

    std::string m_key;
    LoginPlatform m_loginName = LoginPlatform::AccountLogin;
    std::string m_UIIcon;
    bool m_UseItem = false;
    std::string m_Description;
    std::string m_LoginClassName;
    std::vector<std::string> m_SupportPlatform;
    std::string m_CustomInfo;

    // Throws "LoginConfigDataGenerate LoadData Exception Not Fond key ->" + key + "<-".
    void LoadData(const std::string& key) override;
    void LoadData(const DataTable& table, const std::string& key) override;

private:
    void Fill(const SingleData& row, const std::string& key);
};
