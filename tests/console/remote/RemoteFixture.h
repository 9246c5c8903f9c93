/*
 * StartConsole writes the key file and the settings encrypted with that key, then starts the
 * server, which reads them from the resources folder. LoggedInClient then connects to the port the
 * server reports and runs engine frames until a login reply arrives. The starter is static, so it
 * is reset before and after each test.
 */
#pragma once
// A console server started in the test process on 127.0.0.1 (ephemeral
// port) from settings written into a private resources folder, and the
// independent console client to drive it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ApplicationManager.h"
#include "app/Base64.h"
#include "console/remote/ConsoleServerStarter.h"
#include "console/remote/ConsoleSettingData.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "support/console_client/ConsoleClient.h"
#include "support/netlib_peer/NetlibPeer.h"

class RemoteConsoleTest : public ::testing::Test {
protected:
    static constexpr const char* c_key = "246810";
    static constexpr const char* c_password = "museum-dev";
    // Encrypts the settings and is also written to the key file. Both uses must have the same
    // text, or the server could not decrypt its settings.
    static constexpr const char* c_keyText = "0123456789abcdefghijkmnopqrstuvwxyzABCDEFGH";

    void SetUp() override {
        m_resources = engine::Application::builtinResourcesPath;
        m_folder = engine::Application::persistentDataPath() + "/../test-res";
        // Opening an output stream does not create folders, so this has to come before the first
        // WriteResource.
        std::filesystem::create_directories(m_folder);
        engine::Application::builtinResourcesPath = m_folder;
        RemoteConsole::ConsoleServerStarter::ResetForTests();
    }
    void TearDown() override {
        RemoteConsole::ConsoleServerStarter::ResetForTests();
        engine::Application::builtinResourcesPath = m_resources;
    }

    // The settings text for (port, key, password digest[, bind address]).
    static std::string Settings(const std::string& key, const std::string& digest, const std::string& bind = "127.0.0.1") {
        RemoteConsole::ConsoleSettingData d;
        // Port 0 lets the system pick a free port, so clients must ask the starter for the real
        // one.
        d.netPort = 0;
        d.loginKey = key;
        d.loginPassword = digest;
        d.bindAddress = bind;
        return RemoteConsole::ConsoleSettingData::EncryptSettings(d, c_keyText);
    }
    void WriteResource(const std::string& name, const std::string& text) {
        // Binary mode writes the text unchanged, and the temporary stream closes the file before
        // the call returns.
        std::ofstream(m_folder + "/" + name + ".txt", std::ios::binary) << text;
    }
    void WriteKey() {
        const std::string k = c_keyText;
        WriteResource(RemoteConsole::ConsoleSettingData::KeyFileName,
                      Base64::Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(k.data()), k.size())));
    }
    void WriteDefaultSettings() {
        WriteKey();
        WriteResource(RemoteConsole::ConsoleSettingData::FileName,
                      Settings(c_key, netlibpeer::NetlibPeer::PasswordDigest(c_password)));
    }
    bool StartConsole() {
        WriteDefaultSettings();
        RemoteConsole::ConsoleServerStarter::ConsoleStart();
        return RemoteConsole::ConsoleServerStarter::isStart;
    }

    static void Pump() { engine::Engine::RunFrame(1.0f / 60); }

    // A client connected and logged in with the right credentials.
    std::unique_ptr<consoleclient::ConsoleClient> LoggedInClient() {
        auto c = std::make_unique<consoleclient::ConsoleClient>();
        EXPECT_TRUE(c->Connect(RemoteConsole::ConsoleServerStarter::Port()));
        c->Login(c_key, c_password);
        // Frames are pumped while waiting, as the test thread is also the one that runs the
        // engine. The wait ends with the first login code whatever its value, so a test that
        // depends on success has to check the code.
        EXPECT_TRUE(c->WaitUntil([&] { return !c->LoginCodes().empty(); }, Pump));
        return c;
    }

    std::string m_resources;
    std::string m_folder;
};
