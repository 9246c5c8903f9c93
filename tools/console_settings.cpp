// console_settings <resource-folder> [--port N] [--login-key K] --password P
//                  [--bind ADDRESS] [--new-key]
// Writes the remote console's settings resources into the folder: the
// encrypted settings (the password stored as its login digest) and the key
// resource. The folder's key is kept unless --new-key (or none exists).
// Exit 0 when written, 1 when writing failed, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/remote/ConsoleSettingData.h"
#include "engine/Application.h"

using RemoteConsole::ConsoleSettingData;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: console_settings <resource-folder> [--port N] [--login-key K] --password P "
                             "[--bind ADDRESS] [--new-key]\n");
        return 2;
    }
    const std::string folder = argv[1];
    ConsoleSettingData data;
    std::string password;
    bool newKey = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) data.netPort = std::atoi(argv[++i]);
        else if (a == "--login-key" && hasValue) data.loginKey = argv[++i];
        else if (a == "--password" && hasValue) password = argv[++i];
        else if (a == "--bind" && hasValue) data.bindAddress = argv[++i];
        else if (a == "--new-key") newKey = true;
        else {
            std::fprintf(stderr, "console_settings: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (data.loginKey.empty() || password.empty()) {
        std::fprintf(stderr, "console_settings: --login-key and --password are required\n");
        return 2;
    }
    engine::Application::builtinResourcesPath = folder;
    std::string key = newKey ? std::string() : ConsoleSettingData::KeyText();
    if (key.empty()) key = ConsoleSettingData::NewKeyText();
    if (!ConsoleSettingData::WriteResources(folder, data, password, key)) {
        std::fprintf(stderr, "console_settings: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
