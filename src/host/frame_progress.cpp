#include "host/frame_progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host {

namespace {

int OpenProgressFile() {
  const char* path = std::getenv("TW_PROGRESS_FILE");
  if (!path || !*path) return -1;
  return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

void PublishFrameProgress(long frames) {
  static std::once_flag once;
  static int fd = -1;
  std::call_once(once, [] { fd = OpenProgressFile(); });
  if (fd < 0) return;
  // A fixed width, so a reader never sees the tail of a longer number.
  char line[24];
  int n = std::snprintf(line, sizeof line, "%20ld\n", frames);
  if (n > 0 && pwrite(fd, line, static_cast<size_t>(n), 0) < 0) {
    // Only a watcher reads it: the run goes on without.
  }
}

}  // namespace host
