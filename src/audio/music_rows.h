#pragma once
// The music manager's rows (owned by the caller, written by cBgm::SetFile),
// the five system pieces, and the file-name helpers of the music code.
#include <string>

struct OGGINFO {
  std::string strFile;
  int nVolume = 0;  // percent; below 100 lowers the volume
};

struct MIDIINFO {
  std::string strFile;
  int nUnused = 0;
  int nVolume = 0;  // percent, applied by the optional library's player only
};

// The system pieces 0-4 (title, world map, challenge, option, stage), volume 0.
inline constexpr int kSystemMusicCount = 5;
extern OGGINFO SystemOggRows[kSystemMusicCount];
extern MIDIINFO SystemMidiRows[kSystemMusicCount];

// The text after the last dot of the file name (not of a folder), compared
// exactly by the callers; "" when there is none. Shift-JIS aware.
std::string GetFileExt(const std::string& strPath);
// The path with its extension replaced by `ext` (added when there is none).
std::string ChangeFileExt(const std::string& strPath, const char* ext);
