/*
 * Moves the process into a new folder under /tmp before each test body and back out afterwards,
 * then deletes it. The current folder belongs to the whole process, so two such tests cannot run
 * at once in different threads.
 */
#pragma once
// A scratch folder that is the current folder for one test, as the project
// folder is for the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/game_path.h"

namespace apptest {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the assertion can leave SetUp, because TearDown still runs then and needs it.
    m_old = std::filesystem::current_path();
    char tmpl[] = "/tmp/tw_app_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    std::filesystem::current_path(m_dir);
    std::filesystem::create_directory("user_data");
    host::InvalidatePathCache();
  }
  void TearDown() override {
    std::filesystem::current_path(m_old);
    // The error code keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    host::InvalidatePathCache();
  }
  static void WriteText(const std::string& hostPath, const std::string& bytes) {
    std::ofstream(hostPath, std::ios::binary) << bytes;
    host::InvalidatePathCache();
  }
  static std::string ReadText(const std::string& hostPath) {
    std::ifstream f(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  std::filesystem::path m_old;
  std::filesystem::path m_dir;
};

}  // namespace apptest
