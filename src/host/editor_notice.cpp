#include "host/editor_notice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/termination_signals.h"

namespace host {
namespace {
std::string gPath;

void PutLe32(unsigned char* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
}  // namespace

void SetEditorSocket(const std::string& path) { gPath = path; }

bool SendEditorNotice(int32_t kind, int32_t value) {
  if (gPath.empty()) return false;
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (gPath.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, gPath.c_str(), gPath.size());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  unsigned char buf[kEditorNoticeSize];
  PutLe32(buf, kind);
  PutLe32(buf + 4, value);
  ssize_t n;
  // A signal that is no request to end leaves the notice to be sent again.
  do {
    n = sendto(fd, buf, sizeof buf, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (n < 0 && errno == EINTR && !TerminationRequested());
  close(fd);
  return n == static_cast<ssize_t>(sizeof buf);
}

}  // namespace host
