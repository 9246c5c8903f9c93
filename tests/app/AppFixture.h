#pragma once
// Clears the framework core's statics and restores the application facts that
// tests change (platform, playing flag), so each test starts from nothing.

#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "app/ApplicationStatusManager.h"
#include "app/BehaviourManager.h"
#include "app/GlobalLogicManager.h"
#include "app/StartupHooks.h"
#include "engine/Application.h"
#include "engine/Time.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationManager::ResetForTests();
        ApplicationStatusManager::ResetForTests();
        GlobalLogicManager::ResetForTests();
        BehaviourManager::ResetForTests();
        StartupHooks::Clear();
        m_platform = engine::Application::platform;
        m_playing = engine::Application::isPlaying;
        m_runInBackground = engine::Application::runInBackground;
        m_sleep = engine::Screen::sleepTimeout;
    }
    void TearDown() override {
        // Subscribers a test added hold the test's own object: none outlives it.
        ApplicationManager::ResetForTests();
        ApplicationStatusManager::ResetForTests();
        GlobalLogicManager::ResetForTests();
        BehaviourManager::ResetForTests();
        StartupHooks::Clear();
        engine::Application::platform = m_platform;
        engine::Application::isPlaying = m_playing;
        engine::Application::runInBackground = m_runInBackground;
        engine::Screen::sleepTimeout = m_sleep;
    }

private:
    engine::RuntimePlatform m_platform{};
    bool m_playing = false;
    bool m_runInBackground = false;
    int m_sleep = 0;
};
