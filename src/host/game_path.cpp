#include "host/game_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "host/cp932.h"

namespace host {
namespace {

constexpr size_t kMaxCachedFolders = 512;
// A listing taken this soon after the folder's last change may have missed an
// entry made within the same tick of a coarse file-system clock.
constexpr int64_t kRacyNs = 2'000'000'000;

struct Listing {
  int64_t mtimeNs = 0;
  int64_t listedNs = 0;
  std::vector<std::string> names;                       // accepted, byte order
  std::unordered_map<std::string, size_t> exact;         // name -> index
  std::unordered_map<std::string, size_t> folded;        // folded -> first index
};

std::mutex gMutex;
std::unordered_map<std::string, Listing> gCache;  // absolute folder -> listing

int64_t ToNs(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return ToNs(t);
}

std::string FoldAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool FolderMtime(const std::string& folder, int64_t& mtime) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  mtime = ToNs(st.st_mtim);
  return true;
}

bool ReadListing(const std::string& folder, Listing& out) {
  int64_t mtime;
  if (!FolderMtime(folder, mtime)) return false;
  int64_t listed = NowNs();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  out = Listing();
  out.mtimeNs = mtime;
  out.listedNs = listed;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string cp932;
    if (!Utf8ToCp932(name, cp932)) continue;  // no game path can name it
    out.names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(out.names.begin(), out.names.end());
  for (size_t i = 0; i < out.names.size(); ++i) {
    out.exact.emplace(out.names[i], i);
    out.folded.emplace(FoldAscii(out.names[i]), i);  // keeps the first in byte order
  }
  return true;
}

// The listing of an absolute folder, (re)read when missing or when `validate`
// finds it stale. Null when the folder cannot be listed. Holds gMutex.
Listing* GetListing(const std::string& folder, bool validate) {
  auto it = gCache.find(folder);
  if (it != gCache.end()) {
    if (!validate) return &it->second;
    int64_t mtime;
    if (!FolderMtime(folder, mtime)) {
      gCache.erase(it);
      return nullptr;
    }
    Listing& l = it->second;
    if (mtime == l.mtimeNs && l.listedNs - l.mtimeNs >= kRacyNs) return &l;
    if (!ReadListing(folder, l)) {
      gCache.erase(it);
      return nullptr;
    }
    return &l;
  }
  Listing l;
  if (!ReadListing(folder, l)) return nullptr;
  if (gCache.size() >= kMaxCachedFolders) gCache.clear();
  return &gCache.emplace(folder, std::move(l)).first->second;
}

const std::string* Lookup(const Listing& l, const std::string& utf8) {
  auto e = l.exact.find(utf8);
  if (e != l.exact.end()) return &l.names[e->second];
  auto f = l.folded.find(FoldAscii(utf8));
  if (f != l.folded.end()) return &l.names[f->second];
  return nullptr;
}

// The entry of `folder` that the converted component names; trusts a cached
// hit, re-checks the folder before taking a miss. Holds gMutex.
const std::string* Match(const std::string& folder, const std::string& utf8) {
  if (Listing* l = GetListing(folder, false)) {
    if (const std::string* hit = Lookup(*l, utf8)) return hit;
  }
  if (Listing* l = GetListing(folder, true)) return Lookup(*l, utf8);
  return nullptr;
}

std::string Join(const std::vector<std::string>& parts, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out += '/';
    out += parts[i];
  }
  return out;
}

std::string AbsFolder(const std::vector<std::string>& parts) {
  // Appended, never "/" + a temporary: GCC 12 warns falsely (-Wrestrict)
  // about the insert at the front that it inlines.
  std::string out = "/";
  out += Join(parts, 0, parts.size());
  return out;
}

std::vector<std::string> SplitHost(std::string_view p) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view c = p.substr(i, j - i);
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.emplace_back(c);
    }
    i = j + 1;
  }
  return parts;
}

bool CurrentFolder(std::vector<std::string>& parts) {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return false;
  parts = SplitHost(buf);
  return true;
}

// Splits a game path into raw CP932 components with the forward Shift-JIS
// scan; sets `absolute` for a leading separator.
std::vector<std::string> SplitGame(std::string_view p, bool& absolute) {
  absolute = !p.empty() && (p[0] == '\\' || p[0] == '/');
  std::vector<std::string> parts;
  for (std::string& part : SplitSjisPath(p))
    if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

struct Resolved {
  std::string host;
  std::string absolute;
  bool found = false;  // the last component matched an existing entry
  bool ok = false;
};

Resolved ResolveLocked(std::string_view gamePath) {
  Resolved r;
  gamePath = gamePath.substr(0, gamePath.find('\0'));
  if (gamePath.empty()) return r;
  unsigned char c0 = static_cast<unsigned char>(gamePath[0]);
  if (gamePath.size() >= 2 && gamePath[1] == ':' &&
      ((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z'))) {
    return r;  // a drive path names no host folder
  }
  bool absolute;
  std::vector<std::string> raw = SplitGame(gamePath, absolute);
  std::vector<std::string> parts;  // absolute host components
  if (!absolute && !CurrentFolder(parts)) return r;
  size_t base = parts.size();  // components that the relative result omits
  int ups = 0;
  bool found = true;  // the folder itself exists
  for (const std::string& comp : raw) {
    if (comp == ".") continue;
    if (comp == "..") {
      if (parts.size() > base) {
        parts.pop_back();
      } else if (!parts.empty()) {
        parts.pop_back();
        --base;
        ++ups;
      }
      found = true;
      continue;
    }
    std::string utf8 = Cp932ToUtf8(comp);
    if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return r;  // undecodable bytes
    const std::string* hit = Match(AbsFolder(parts), utf8);
    found = hit != nullptr;
    parts.push_back(hit ? *hit : utf8);
  }
  r.absolute = AbsFolder(parts);
  if (absolute) {
    r.host = r.absolute;
  } else {
    for (int i = 0; i < ups; ++i) r.host += i ? "/.." : "..";
    std::string rest = Join(parts, base, parts.size());
    if (!rest.empty()) {
      if (!r.host.empty()) r.host += '/';
      r.host += rest;
    }
    if (r.host.empty()) r.host.push_back('.');
  }
  r.found = found;
  r.ok = true;
  return r;
}

void DropLocked(const std::string& absolute) {
  std::string prefix = absolute == "/" ? "/" : absolute + "/";
  for (auto it = gCache.begin(); it != gCache.end();) {
    if (it->first == absolute || it->first.compare(0, prefix.size(), prefix) == 0) {
      it = gCache.erase(it);
    } else {
      ++it;
    }
  }
  size_t slash = absolute.rfind('/');
  if (slash != std::string::npos) gCache.erase(slash == 0 ? "/" : absolute.substr(0, slash));
}

// Checks a hit on disk: an entry removed behind the cache's back drops the
// folder's listing and the path is resolved again.
Resolved ResolveChecked(std::string_view gamePath, struct stat* st) {
  std::lock_guard<std::mutex> lock(gMutex);
  Resolved r = ResolveLocked(gamePath);
  if (!r.ok || !r.found) return r;
  if (::stat(r.absolute.c_str(), st) == 0) return r;
  DropLocked(r.absolute);
  r = ResolveLocked(gamePath);
  if (r.ok && r.found && ::stat(r.absolute.c_str(), st) != 0) r.found = false;
  return r;
}

}  // namespace

std::string ResolvePath(std::string_view gamePath) {
  std::lock_guard<std::mutex> lock(gMutex);
  return ResolveLocked(gamePath).host;
}

bool GamePathExists(std::string_view gamePath) {
  struct stat st;
  Resolved r = ResolveChecked(gamePath, &st);
  return r.ok && r.found;
}

bool GameFolderExists(std::string_view gamePath) {
  struct stat st;
  Resolved r = ResolveChecked(gamePath, &st);
  return r.ok && r.found && S_ISDIR(st.st_mode);
}

bool CreateGameFolder(std::string_view gamePath) {
  std::lock_guard<std::mutex> lock(gMutex);
  Resolved r = ResolveLocked(gamePath);
  if (!r.ok || r.found) return false;
  bool made = ::mkdir(r.absolute.c_str(), 0777) == 0;
  DropLocked(r.absolute);
  return made;
}

std::vector<std::string> ListGameFolder(std::string_view gamePath) {
  std::vector<std::string> out;
  std::lock_guard<std::mutex> lock(gMutex);
  Resolved r = ResolveLocked(gamePath);
  if (!r.ok || !r.found) return out;
  Listing* l = GetListing(r.absolute, true);
  if (!l) return out;
  for (const std::string& name : l->names) {
    std::string cp932;
    if (!Utf8ToCp932(name, cp932)) continue;
    bool abs;
    std::vector<std::string> split = SplitGame(cp932, abs);
    if (split.size() == 1 && split[0] == cp932) out.push_back(std::move(cp932));  // no separator inside
  }
  // Byte order of the CP932 names, as the game compares them.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
  });
  return out;
}

void InvalidatePathCache(std::string_view hostPath) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (hostPath.empty()) {
    gCache.clear();
    return;
  }
  std::string path(hostPath);
  if (path[0] != '/') {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) {
      gCache.clear();
      return;
    }
    path = std::string(buf) + "/" + path;
  }
  DropLocked(AbsFolder(SplitHost(path)));
}

}  // namespace host
