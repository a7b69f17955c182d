/*
 * Keeps two lists, file kinds and project steps, which registrar objects fill before main runs. A
 * lookup splits the path and each registered pattern into components, compares them from the end
 * and returns the highest-ranked match. Steps are handed out sorted by their order. Both calls
 * return pointers into the lists, so registration has to be over before either is used.
 */
#include "kinds.h"

#include <fnmatch.h>

#include <algorithm>
#include <tuple>

#include "ja_text.h"

namespace {

// Filled by the registrars during static initialisation, read-only afterwards.
std::vector<cFileKind>& Kinds() {
  // A local static is built on first use, so the list exists whichever source file's registrar
  // runs first.
  static std::vector<cFileKind> kinds;
  return kinds;
}

std::vector<cProjectStep>& Steps() {
  static std::vector<cProjectStep> steps;
  return steps;
}

std::vector<std::string> Split(const std::string& p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

bool Matches(const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
  if (pattern.empty() || pattern.size() > path.size()) return false;
  // Lines the pattern up with the end of the path: user_data/Option.dat against
  // /a/user_data/Option.dat starts at offset 1.
  size_t off = path.size() - pattern.size();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (fnmatch(pattern[i].c_str(), path[off + i].c_str(), FNM_CASEFOLD) != 0) return false;
  }
  return true;
}

}  // namespace

std::string FormatPath(const std::string& fmt, const char* path) {
  std::string out = fmt;
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, path ? path : "");
  return out;
}

std::string ReadFailedMessage(const char* path) {
  std::string msg = FormatPath(ja::ReadFailed, path);
  // Reads the result of the last open, so the message must be built before another file is opened.
  if (LastOpenResult().bTooNew) msg += ja::TooNewVersion;
  return msg;
}

void RegisterFileKind(cFileKind kind) { Kinds().push_back(std::move(kind)); }

void RegisterProjectStep(cProjectStep step) { Steps().push_back(std::move(step)); }

const cFileKind* FindFileKind(const std::string& path) {
  std::vector<std::string> parts = Split(path);
  const cFileKind* best = nullptr;
  auto rank = [](const cFileKind& k) {
    std::vector<std::string> p = Split(k.pattern);
    return std::make_tuple(!HasWildcard(k.pattern), p.size(), k.pattern.size());
  };
  for (const cFileKind& k : Kinds()) {
    if (!Matches(Split(k.pattern), parts)) continue;
    // Only a strictly higher rank replaces the match, so on a tie the kind registered first stays.
    if (!best || rank(k) > rank(*best)) best = &k;
  }
  return best;
}

std::vector<const cProjectStep*> ProjectSteps() {
  std::vector<const cProjectStep*> out;
  for (const cProjectStep& s : Steps()) out.push_back(&s);
  // Steps of equal order keep the order in which they were registered.
  std::stable_sort(out.begin(), out.end(), [](const cProjectStep* a, const cProjectStep* b) { return a->order < b->order; });
  return out;
}
