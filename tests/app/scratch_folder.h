/*
 * Enters the temporary folder in the constructor and goes back in the destructor, so relative
 * paths in between land there. Objects must end in reverse order of creation, since each restores
 * the folder it found.
 */
#pragma once
// A fresh temporary folder that is the current folder for the life of the object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/game_path.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    char tmpl[] = "/tmp/tw_app_XXXXXX";
    if (mkdtemp(tmpl)) root_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    host::InvalidatePathCache();
  }
  ~ScratchFolder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(root_);
    host::InvalidatePathCache();
  }
  const std::string& root() const { return root_; }

  static std::string Read(const std::string& path) {
    // Binary, so that line ends arrive unchanged; a missing file reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::string root_;
  std::filesystem::path old_;
};
