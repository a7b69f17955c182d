#include "host/game_path.h"

#include <sys/stat.h>

#include "host/cp932.h"

namespace host {

// First cut: a plain conversion. The case-insensitive resolver replaces it.
std::string ResolvePath(std::string_view gamePath) {
  std::string utf8 = Cp932ToUtf8(gamePath);
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

bool GamePathExists(std::string_view gamePath) {
  struct stat st;
  std::string p = ResolvePath(gamePath);
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

void InvalidatePathCache(std::string_view) {}

}  // namespace host
