#include "host/standard_streams.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/termination_signals.h"

namespace host {
namespace {

// How long a look at a stream that takes nothing waits before it looks at
// the run's end again.
constexpr int kStepMs = 20;

// One writer at a time: the room a look finds is then the writer's own.
std::mutex gWriteMutex;
// Streams given up past the deadline (bit 1: output, bit 2: error).
std::atomic<unsigned> gGivenUp{0};

bool PastDeadline() { return TerminationSeen() && MonotonicMs() >= TerminationMomentMs() + kTerminationGraceMs; }

bool WriteLocked(int fd, const char* at, size_t size);

// Said once, on standard error, for standard output given up.
void TellGivenUp(int fd) {
  gGivenUp.fetch_or(1u << fd);
  if (fd != 1) return;
  static const char kWords[] =
      "tumblewright: standard output: left unfinished: the run ended before the reader took it all\n";
  WriteLocked(2, kWords, sizeof kWords - 1);
}

bool WriteLocked(int fd, const char* at, size_t size) {
  while (size > 0) {
    if (gGivenUp.load() & (1u << fd)) {
      errno = ETIMEDOUT;
      return false;
    }
    // Writes go in once the stream has room, a pipe's page at a time: a
    // page fits the room a pipe (or a terminal, or a socket) says it has,
    // so the write itself never waits. A write on a stream that cannot take
    // it (a pipe without a reader, an error) is tried, and tells why.
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kStepMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
      if (PastDeadline()) {
        TellGivenUp(fd);
        errno = ETIMEDOUT;
        return false;
      }
      continue;
    }
    const ssize_t n = ::write(fd, at, std::min<size_t>(size, PIPE_BUF));
    if (n > 0) {
      at += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n == 0) errno = EIO;
    return false;
  }
  return true;
}

// Writes all `size` bytes to the standard stream `fd` (1 or 2). -1 when the
// write failed (errno says why: EPIPE for a closed stream) or was given up
// past the termination deadline (errno ETIMEDOUT).
ssize_t StreamWrite(void* cookie, const char* data, size_t size) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
  std::lock_guard<std::mutex> lock(gWriteMutex);
  return WriteLocked(fd, data, size) ? static_cast<ssize_t>(size) : -1;
}

}  // namespace

bool StandardStreamGivenUp(int fd) { return fd >= 1 && fd <= 2 && (gGivenUp.load() & (1u << fd)) != 0; }

void BoundStandardStreams() {
  const cookie_io_functions_t io{nullptr, StreamWrite, nullptr, nullptr};
  std::FILE* out = ::fopencookie(reinterpret_cast<void*>(intptr_t{1}), "w", io);
  std::FILE* err = ::fopencookie(reinterpret_cast<void*>(intptr_t{2}), "w", io);
  if (!out || !err) {
    // stdio's own streams stay: unbounded, but whole.
    if (out) std::fclose(out);
    if (err) std::fclose(err);
    return;
  }
  // As stdio buffers them: standard error not at all, standard output by
  // line on a terminal and by block elsewhere.
  std::setvbuf(err, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, ::isatty(1) ? _IOLBF : _IOFBF, BUFSIZ);
  std::fflush(stdout);
  std::fflush(stderr);
  // The C library's streams are variables for this (stdin, stdout, stderr
  // may be set as any other); the closing function is none, so that the
  // numbers stay open however the streams end.
  stdout = out;
  stderr = err;
}

}  // namespace host
