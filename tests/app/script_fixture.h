#pragma once
// The game binary driven through its script in a folder of the test's own: the preferences live in
// dir/data, dumps are dir/NAME.json, and nothing is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data/json.h"

class ScriptRunTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / ("script-run-" + std::to_string(::getpid()) + "-" +
                                                        info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The binary, headless from seed 1 on the test's preferences, with further arguments; its exit status.
    int Run(const std::string& args) const {
        std::string cmd = std::string(COCKPIT_BINARY) + " --headless --seed 1 --data-dir " +
                          (dir / "data").string() + " " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    std::string Path(const std::string& name) const { return (dir / (name + ".json")).string(); }
    // A dump written by the binary; a discarded value when it is missing or broken.
    nlohmann::json Dump(const std::string& name) const {
        std::ifstream in(dir / (name + ".json"));
        return nlohmann::json::parse(in, nullptr, false);
    }
};
