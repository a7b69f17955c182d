#include "host/clock.h"

#include <chrono>

namespace host {
namespace {
std::function<uint32_t()>& Source() {
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

uint32_t NowMs() {
  if (auto& s = Source()) return s();
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  // Start near a wrap-free but non-zero value, as a running system's timer is.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count() + 1000);
}

void SetClockSource(std::function<uint32_t()> source) { Source() = std::move(source); }

}  // namespace host
