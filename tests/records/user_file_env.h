#pragma once
// A scratch folder that becomes the current folder for one test, with the
// user_data folders the start-up loader would make; game paths in the tests
// are relative to it, as the player's are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures/byte_builder.h"
#include "host/game_path.h"

namespace fixture {

class UserFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = std::filesystem::current_path();
    char tmpl[] = "/tmp/tw_userfiles_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    std::filesystem::current_path(m_dir);
    for (const char* d : {"user_data", "user_data/story", "user_data/challenge", "user_data/free", "user_data/rpl4",
                          "data", "data/stg4"}) {
      std::filesystem::create_directory(d);
    }
    host::InvalidatePathCache();
  }
  void TearDown() override {
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    host::InvalidatePathCache();
  }

  // Writes a host file (forward slashes) relative to the scratch folder.
  static void Write(const std::string& hostPath, const ByteBuilder& b) {
    ASSERT_TRUE(b.WriteFile(hostPath));
    host::InvalidatePathCache();
  }
  static std::string Read(const std::string& hostPath) {
    std::ifstream f(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  std::filesystem::path m_old;
  std::filesystem::path m_dir;
};

// The bytes a record writes as a whole file (version word included).
template <class R>
std::string FileBytes(R& rec) {
  cWriter w;
  rec.Save(w);
  return std::string("\x30\x03\x00\x00", 4) + w.Data();
}

}  // namespace fixture
