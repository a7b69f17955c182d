// Opening and writing whole data files.
#include "records/data_file.h"

#include <algorithm>
#include <string>

#include "host/byte_order.h"
#include "host/files.h"
#include "host/game_path.h"

namespace {

// Each thread keeps the result of its own last open: files are read on the
// game thread, the window thread and the stage loader.
thread_local cOpenResult tLastOpen;

// Larger files are not data files of this system; refusing them keeps memory bounded.
constexpr long long kMaxDataFileBytes = 256LL * 1024 * 1024;

// The file a game path names; an empty path names "err".
std::string HostPathOf(const char* path) { return host::ResolvePath((path && *path) ? path : "err"); }

}  // namespace

bool OpenDataFile(const char* path, cDataFile& out) {
  const std::string hostPath = HostPathOf(path);
  std::vector<uint8_t> bytes;
  bool bMissing = true;
  if (hostPath.empty() || !host::ReadWholeFile(hostPath, bytes, kMaxDataFileBytes, bMissing)) {
    if (bMissing) {
      // As the system: the too-new flag keeps its value when there is no file.
      tLastOpen.bMissing = true;
    } else {
      tLastOpen = cOpenResult{};
      tLastOpen.bDamaged = true;
    }
    return false;
  }
  tLastOpen = cOpenResult{};
  if (bytes.size() < 4) {
    tLastOpen.bDamaged = true;
    return false;
  }
  const uint32_t nVersion = host::Le32(bytes.data());
  // Unsigned: a version with the top bit set is newer than every version.
  if (nVersion > nFileVersion) {
    tLastOpen.bTooNew = true;
    return false;
  }
  out.nVersion = nVersion;
  out.bytes.assign(bytes.begin() + 4, bytes.end());
  return true;
}

bool PeekDataFile(const char* path, size_t nHead, cDataFileEnds& out) {
  const std::string hostPath = HostPathOf(path);
  std::vector<uint8_t> head, tail;
  long long size = 0;
  bool bMissing = false;
  // Both ends at once: the version and head at the start, the tail's 4 bytes
  // at the end.
  if (hostPath.empty() || !host::ReadFileEnds(hostPath, 4 + std::max<size_t>(nHead, 4), head, tail, size, bMissing))
    return false;
  if (size > kMaxDataFileBytes || size < 4) return false;
  out.nVersion = host::Le32(head.data());
  if (out.nVersion > nFileVersion) return false;
  out.nSize = size;
  out.head.assign(head.begin() + 4, head.begin() + 4 + static_cast<ptrdiff_t>(std::min(nHead, head.size() - 4)));
  out.nTail = size >= 8 ? static_cast<int32_t>(host::Le32(tail.data() + tail.size() - 4)) : 0;
  return true;
}

const cOpenResult& LastOpenResult() { return tLastOpen; }

void MarkLastOpenDamaged() { tLastOpen.bDamaged = true; }

cReader MakeReader(const cDataFile& f, const cLoadEnv* env) {
  return cReader(f.bytes.data(), f.bytes.size(), f.nVersion, true, env);
}

bool WriteDataFile(const char* path, const cWriter& w) {
  const char* gamePath = (path && *path) ? path : "err";
  std::string target = host::ResolvePath(gamePath);
  uint8_t ver[4] = {static_cast<uint8_t>(nFileVersion & 0xFF), static_cast<uint8_t>((nFileVersion >> 8) & 0xFF),
                    static_cast<uint8_t>((nFileVersion >> 16) & 0xFF), static_cast<uint8_t>((nFileVersion >> 24) & 0xFF)};
  return host::ReplaceFile(target, {{ver, 4}, {w.Data().data(), w.Data().size()}});
}
