#pragma once
// The shipped main scene drawn by the real renderer at a phone's 540 x 1170, headless, over a fresh
// preferences file: for tests that look at what the screen shows and where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/registry_reset.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

struct PhoneScreen {
    std::filesystem::path dir;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::Window> window;
    platform::Renderer* renderer = nullptr;

    // Opens the window and loads the scene; `prefs` runs first, on the open preferences (a level, say).
    // Fails the calling test when the window or the scene cannot be had.
    void Open(const std::string& name, const std::function<void()>& prefs = {}) {
        dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        platform::PlayerPrefs::Open(dir);
        if (prefs) prefs();
        game_test::ResetGameRegistry();
        engine = std::make_unique<platform::Engine>();
        window = std::make_unique<platform::Window>(*engine);
        platform::WindowSettings s;
        s.width = 540;
        s.height = 1170;
        s.headless = true;
        ASSERT_TRUE(window->Open(s));
        renderer = &engine->System<platform::Renderer>();
        ASSERT_TRUE(renderer->Attach(*window));
        ASSERT_TRUE(platform::LoadScene("Scenes/Main"));
    }
    void Close() {
        window.reset();
        engine.reset();
        renderer = nullptr;
        platform::PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(0.02f);
    }
};
