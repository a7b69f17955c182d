#include "core/ini_setting.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/files.h"
#include "host/game_path.h"

cIniSetting IniSetting;

void cIniKeyRow::SetInt(std::string key, int nValue) {
  m_strKey = std::move(key);
  m_nKind = 0;
  m_nDefault = nValue;
}

void cIniKeyRow::SetString(std::string key, std::string text) {
  m_strKey = std::move(key);
  m_nKind = 1;
  m_strDefault = std::move(text);
}

namespace {

// Keys and values longer than this are marked over-long: such a key matches
// nothing, and such a value is never taken as a stage path.
constexpr size_t kMaxToken = 2047;
constexpr int kMaxLines = 10000;

// atoi's reading of a number (leading blanks, optional sign, digits), with an
// out-of-range number clamped instead of undefined.
int ToInt(const std::string& value) {
  errno = 0;
  long n = std::strtol(value.c_str(), nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

int* IntField(cIniSetting& s, int row) {
  switch (row) {
    case 0: return &s.Direct3D;
    case 1: return &s.WindowMode;
    case 2: return &s.Bpp;
    case 3: return &s.VSync;
    case 4: return &s.D3D_FontCache;
    case 5: return &s.DD_FontCache;
    case 6: return &s.DD_VideoStretch;
    case 7: return &s.ShowFps;
    case 9: return &s.English;
    default: return nullptr;
  }
}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

}  // namespace

void SetSystemIniDefault(cIniSetting& s, const cIniKeys& keys) {
  for (int row = 0; row < 8; ++row) *IntField(s, row) = keys.At(row).m_nDefault;
  const std::string& stage = keys.At(8).m_strDefault;
  s.FreeStage = stage.size() <= kMaxFreeStage ? stage : std::string();
  s.English = 0;
}

int LoadSystemIni(const char* path, cIniSetting& s, const cIniKeys& keys) {
  std::string host = host::ResolvePath(path ? path : "");
  if (host.empty()) return 0;
  FileCloser file{host::OpenRegularFileStream(host, "rb")};
  if (!file.f) return 0;
  FILE* f = file.f;

  std::string key;
  std::string value;
  for (int line = 0; line < kMaxLines; ++line) {
    key.clear();
    bool keyLong = false;
    bool haveValue = false;
    // The key part: end of file is tested before every byte.
    for (;;) {
      int c = std::fgetc(f);
      if (c == EOF) return 0;
      if (c == '=') {
        haveValue = true;
        break;
      }
      if (c == '\r' || c == ' ' || c == '\t') continue;
      if (c == '\0') return 1;
      if (c == '\n') {
        if (!keyLong && key == "Exit") return 1;
        break;
      }
      if (key.size() < kMaxToken) key.push_back(static_cast<char>(c));
      else keyLong = true;
    }
    if (!haveValue) continue;

    // The value: ends at a blank, tab, '/', LF, NUL, CR or the end of the
    // file; what follows a blank, tab or '/' starts the next line. A CR ends
    // the value too (a CRLF file names its stage without the CR), and its LF
    // is taken with it so that CRLF lines count as LF lines.
    value.clear();
    bool valueLong = false;
    for (;;) {
      int c = std::fgetc(f);
      if (c == EOF || c == ' ' || c == '\t' || c == '/' || c == '\n' || c == '\0') break;
      if (c == '\r') {
        int next = std::fgetc(f);
        if (next != '\n' && next != EOF) std::ungetc(next, f);
        break;
      }
      if (value.size() < kMaxToken) value.push_back(static_cast<char>(c));
      else valueLong = true;
    }

    // An empty key matches nothing, not even a row whose name is empty.
    if (key.empty() || keyLong) continue;
    int row = -1;
    for (int r = 0; r < keys.size(); ++r) {
      if (keys.At(r).m_strKey == key) {
        row = r;
        break;
      }
    }
    if (row == 8) {
      if (!valueLong && value.size() >= 2 && value.size() <= kMaxFreeStage) s.FreeStage = value;
    } else if (int* field = row >= 0 ? IntField(s, row) : nullptr) {
      *field = ToInt(value);
    }
  }
  return 1;
}
