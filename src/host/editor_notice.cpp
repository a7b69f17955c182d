#include "host/editor_notice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/byte_order.h"
#include "host/output_file.h"

namespace host {
namespace {
std::string gPath;
}  // namespace

void SetEditorSocket(const std::string& path) { gPath = path; }

EditorNoticeResult SendEditorNotice(int32_t kind, int32_t value, const std::function<void()>& waiting) {
  if (gPath.empty()) return EditorNoticeResult::kNoSocket;
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (gPath.size() >= sizeof addr.sun_path) return EditorNoticeResult::kNoSocket;
  std::memcpy(addr.sun_path, gPath.c_str(), gPath.size());
  // Never a blocking send: an editor that stopped reading leaves its
  // socket's queue full, and a blocking send would hold this thread for
  // ever. The send is tried again until there is room, or the queue has not
  // moved for as long as an output is waited for.
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return EditorNoticeResult::kFailed;
  uint8_t buf[kEditorNoticeSize];
  PutLe32(buf, static_cast<uint32_t>(kind));
  PutLe32(buf + 4, static_cast<uint32_t>(value));
  OutputWait wait(RunEndingBySignal);
  bool told = false;
  bool dropped = false;
  ssize_t n;
  for (;;) {
    n = sendto(fd, buf, sizeof buf, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (n >= 0 || (errno != EAGAIN && errno != EINTR)) break;
    if (wait.Over()) {
      dropped = true;
      break;
    }
    if (errno == EAGAIN) {
      if (!told && waiting) waiting();
      told = true;
      OutputWait::Pause();
    }
  }
  close(fd);
  if (n == static_cast<ssize_t>(sizeof buf)) return EditorNoticeResult::kSent;
  return dropped ? EditorNoticeResult::kDropped : EditorNoticeResult::kFailed;
}

}  // namespace host
