/*
 * Defines the tables of the five system pieces and finds a file name's extension through one scan
 * that both extension helpers share.
 */
#include "audio/music_rows.h"

#include "host/cp932.h"

OGGINFO SystemOggRows[kSystemMusicCount] = {
    {"bgm\\Title.ogg", 0}, {"bgm\\WorldMap.ogg", 0}, {"bgm\\Challenge.ogg", 0}, {"bgm\\Option.ogg", 0},
    {"bgm\\Stage.ogg", 0}};
MIDIINFO SystemMidiRows[kSystemMusicCount] = {
    {"bgm\\Title.mid", 0, 0}, {"bgm\\WorldMap.mid", 0, 0}, {"bgm\\Challenge.mid", 0, 0}, {"bgm\\Option.mid", 0, 0},
    {"bgm\\Stage.mid", 0, 0}};

namespace {

// Position of the extension's dot, or npos.
size_t ExtDot(const std::string& s) {
  size_t dot = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The second byte of a Shift-JIS character can be 0x5C, the backslash's code, so the pair is
    // stepped over whole. Otherwise it would pass for a folder separator and drop a dot already
    // found.
    if (host::IsSjisLead(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    // A separator forgets a folder's dot: "a.b\c" has no extension.
    if (c == '\\' || c == '/') dot = std::string::npos;
    if (c == '.') dot = i;
  }
  return dot;
}

}  // namespace

std::string GetFileExt(const std::string& strPath) {
  const size_t dot = ExtDot(strPath);
  return dot == std::string::npos ? std::string() : strPath.substr(dot + 1);
}

std::string ChangeFileExt(const std::string& strPath, const char* ext) {
  const size_t dot = ExtDot(strPath);
  return (dot == std::string::npos ? strPath : strPath.substr(0, dot)) + "." + ext;
}
