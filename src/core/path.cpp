/*
 * Takes game paths apart and rebuilds them as CP932 byte strings, with the disk asked only by the
 * version search and the last three functions. The byte 0x5C can be the second half of a
 * character, so scans for a separator run forward from the first byte and step over double-byte
 * pairs. Conversions between relative and full paths turn both the path and the current folder
 * into component lists, then join the result with backslashes.
 */
#include "core/path.h"


#include <unordered_set>
#include <vector>

#include "core/text.h"
#include "host/cp932.h"
#include "host/files.h"
#include "host/game_path.h"

namespace {

// Right only when i is the start of a character, since trail values overlap lead values; callers
// therefore scan from byte 0 and skip the second byte. A lead byte at the very end counts as a
// single byte.
bool IsPair(const std::string& s, size_t i) {
  return i + 1 < s.size() && host::IsSjisLead(static_cast<unsigned char>(s[i])) &&
         host::IsSjisTrail(static_cast<unsigned char>(s[i + 1]));
}

// Two bytes are enough: "C:x" without a separator counts as a drive path too.
bool IsDrive(const std::string& p) {
  unsigned char c = p.empty() ? 0 : static_cast<unsigned char>(p[0]);
  return p.size() >= 2 && p[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// Position of the last byte `sep` that is not the second byte of a character
// (forward scan), or npos.
size_t LastSeparator(const std::string& p, bool slashToo) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsPair(p, i)) {
      ++i;
    } else if (p[i] == '\\' || (slashToo && p[i] == '/')) {
      last = i;
    }
  }
  return last;
}

// Components of a path split on '\' and '/', with "." dropped and ".." folded.
std::vector<std::string> Components(const std::string& p) {
  std::vector<std::string> parts;
  for (std::string& part : host::SplitSjisPath(p)) {
    if (part == "..") {
      // A ".." with nothing left to cancel is kept for the caller: "a\..\..\b" drops "a", keeps
      // the second ".." and gives "..", "b".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else parts.push_back(std::move(part));
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

// The current folder as CP932 components; false when it has no CP932 name.
bool CurrentFolder(std::vector<std::string>& parts) {
  std::string cwd = host::CurrentFolder();
  if (cwd.empty()) return false;
  std::string cp932;
  // A folder name that CP932 cannot hold fails here, before parts is touched.
  if (!host::Utf8ToCp932(cwd, cp932)) return false;
  parts = Components(cp932);
  return true;
}

// ASCII letters folded outside double-byte characters, as the resolver
// compares names.
std::string FoldName(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    // The second byte of a pair can have the value of a capital letter; folding it would turn the
    // character into another one.
    if (IsPair(out, i)) {
      ++i;
    } else if (out[i] >= 'A' && out[i] <= 'Z') {
      out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
  }
  return out;
}

size_t LastDot(const std::string& p) { return p.rfind('.'); }  // '.' is never a trail byte

}  // namespace

// An empty path counts as relative.
int PathIsRelative(const std::string& path) {
  if (IsDrive(path)) return 0;
  return path.empty() || (path[0] != '\\' && path[0] != '/') ? 1 : 0;
}

int PathToRelative(std::string& path) {
  if (PathIsRelative(path)) return 1;
  if (IsDrive(path)) return 0;  // another drive: no relative form
  std::vector<std::string> cwd;
  if (!CurrentFolder(cwd)) return 0;
  std::vector<std::string> target = Components(path);
  size_t common = 0;
  while (common < cwd.size() && common < target.size() && cwd[common] == target[common]) ++common;
  std::string out;
  if (common == cwd.size()) {
    out = ".";
  } else {
    for (size_t i = common; i < cwd.size(); ++i) out += i == common ? ".." : "\\..";
  }
  for (size_t i = common; i < target.size(); ++i) out += "\\" + target[i];
  path = std::move(out);
  return 1;
}

int PathToRelativeStr(std::string& path) { return PathToRelative(path); }

int PathToFull(std::string& path) {
  if (!PathIsRelative(path)) return 1;
  std::vector<std::string> parts;
  if (!CurrentFolder(parts)) return 0;
  // Components has folded the inner "..", so those left stand at the front and climb from the
  // current folder; at the root they have no effect.
  for (std::string& c : Components(path)) {
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(std::move(c));
    }
  }
  std::string out;
  for (const std::string& c : parts) out += "\\" + c;
  // A trailing separator survives the rebuild, and an empty result becomes the root "\".
  // LastSeparator makes sure that the final 0x5C is not the second half of a character.
  if (out.empty() || (!path.empty() && (path.back() == '\\' || path.back() == '/') &&
                      LastSeparator(path, true) == path.size() - 1)) {
    out += '\\';
  }
  path = std::move(out);
  return 1;
}

std::string PathForDisplay(const std::string& path) {
  std::string out = path;
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsPair(out, i)) ++i;
    else if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

// Only the backslash separates here: "a/b" stays whole.
void PathStripDir(std::string& path) {
  size_t sep = LastSeparator(path, false);
  if (sep != std::string::npos) path.erase(0, sep + 1);
}

// The result is built in a local string, so dst and src may be the same object, as PathStripExt
// has it. An ext of "" keeps the dot, null removes it too.
int PathChangeExt(std::string& dst, const std::string& src, const char* ext) {
  std::string out = src;
  size_t dot = LastDot(out);
  if (dot == std::string::npos) {
    dst = std::move(out);
    return 0;
  }
  out.resize(ext ? dot + 1 : dot);
  if (ext) out += ext;
  dst = std::move(out);
  return 1;
}

int PathStripExt(std::string& path) { return PathChangeExt(path, path, nullptr); }

int PathStripExtStr(std::string& path) { return PathStripExt(path); }

int PathGetExt(std::string& dst, const std::string& path) {
  size_t dot = LastDot(path);
  if (dot == std::string::npos) return 0;
  dst = path.substr(dot + 1);
  return 1;
}

// With n = 2, "a.txt" becomes "a (2).txt". Without a dot dst is a plain copy of path.
int PathNumbered(std::string& dst, const std::string& path, int n) {
  std::string ext;
  if (!PathGetExt(ext, path)) {
    dst = path;
    return 0;
  }
  std::string stem = path;
  PathStripExt(stem);
  dst = stem + " (" + std::to_string(n) + ")." + ext;
  return 1;
}

// For "rep\A.dat" and "rpl" the folder "rep\" is listed and the key runs from "a.rpl_999"
// downwards; if "A.rpl_012" is the highest there, dst is "rep\A.rpl_012". Both sides are folded,
// so case does not matter.
int FindVersionFile(std::string& dst, const std::string& path, const char* ext) {
  std::string base;
  PathChangeExt(base, path, ext);
  // One listing of the folder instead of a thousand probes of the disk.
  size_t sep = LastSeparator(base, true);
  std::string folder = sep == std::string::npos ? "." : base.substr(0, sep + 1);
  std::string name = sep == std::string::npos ? base : base.substr(sep + 1);
  std::unordered_set<std::string> entries;
  for (const std::string& e : host::ListGameFolder(folder)) entries.insert(FoldName(e));
  if (entries.empty()) return 0;
  std::string key = FoldName(name) + "_000";
  for (int v = 999; v >= 0; --v) {
    key[key.size() - 3] = static_cast<char>('0' + v / 100);
    key[key.size() - 2] = static_cast<char>('0' + v / 10 % 10);
    key[key.size() - 1] = static_cast<char>('0' + v % 10);
    if (entries.count(key)) {
      // Only "_ddd" is taken from the folded key, so dst keeps the caller's spelling of the name.
      dst = base + key.substr(key.size() - 4);
      return 1;
    }
  }
  return 0;
}

int FindVersionFileStr(std::string& out, const std::string& path, const char* ext) {
  return FindVersionFile(out, path, ext);
}

int PathExists(const std::string& path) { return host::GamePathExists(path) ? 1 : 0; }

int PathIsFolder(const std::string& path) { return host::GameFolderExists(path) ? 1 : 0; }

int PathCreateFolder(const std::string& path) { return host::CreateGameFolder(path) ? 1 : 0; }
