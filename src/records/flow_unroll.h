#pragma once
// The walk that unrolls the loop commands of a flow, outermost first. Shared
// by the unrolling at a stage start (on the commands themselves) and by the
// stage read, which runs it on a light copy to learn what a stage start will
// unroll before anything is built.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

class cCharaDef;
class cFlowCmd;

// The commands of one unrolled flow never exceed this many, nor do the loops
// it unrolls; past either the remaining loops are dropped without repeating.
inline constexpr int kMaxExpandedCmds = 65536;

// The commands a loop adds when its block is the next `length` commands of
// the `after` that follow it, `count` times in all: (count - 1) copies of a
// block of g = min(length, after) commands; 0 when it repeats nothing.
inline int64_t LoopExtraCmds(int64_t count, int64_t length, int64_t after, int64_t& g) {
  g = std::min(length, after);
  return (g > 0 && count > 1) ? (count - 1) * g : 0;
}

// Unrolls `todo` (the flow's commands in reverse order: the next one last)
// into `out`. `ops` gives:
//   bool IsLoop(const T&); int64_t Count(const T&); int64_t Length(const T&);
//   bool Quit(int64_t work)   true when the walk should stop now: polled with
//                             the commands moved or copied so far;
//   void Limit()              the flow met kMaxExpandedCmds.
// On a stop or at the limit, the loops not yet reached are dropped unrepeated.
// Work is linear in the commands the result holds plus the loops taken,
// which it returns.
template <class T, class Out, class Ops>
int64_t UnrollLoops(std::vector<T>& todo, Out& out, Ops& ops) {
  auto dropLoops = [&] {
    for (auto it = todo.rbegin(); it != todo.rend(); ++it)
      if (!ops.IsLoop(*it)) out.push_back(std::move(*it));
    todo.clear();
  };
  int64_t work = 0;
  // A loop whose block is only loops can re-create the same commands for
  // ever without growing the flow ([loop 2 x 1, loop 2 x 1, wait] does), so
  // the loops taken count against the limit as well: with the commands
  // copied being bounded too, the walk does work linear in the limit.
  int64_t taken = 0;
  while (!todo.empty()) {
    if (ops.Quit(++work)) {
      dropLoops();
      return taken;
    }
    if (!ops.IsLoop(todo.back())) {
      out.push_back(std::move(todo.back()));
      todo.pop_back();
      continue;
    }
    // The block is the next g commands; 0 extra when it repeats nothing.
    const int64_t count = ops.Count(todo.back());  // in this order: each may report
    const int64_t length = ops.Length(todo.back());
    int64_t g = 0;
    const int64_t extra = LoopExtraCmds(count, length, static_cast<int64_t>(todo.size()) - 1, g);
    if (++taken > kMaxExpandedCmds ||
        static_cast<int64_t>(out.size() + todo.size()) - 1 + extra > kMaxExpandedCmds) {
      ops.Limit();
      dropLoops();
      return taken;
    }
    todo.pop_back();
    if (extra <= 0) continue;
    // The block is the top g commands; each copy goes on top of it, copied
    // from the block itself (room is made first, so nothing moves).
    const size_t need = todo.size() + static_cast<size_t>(extra);
    if (todo.capacity() < need) todo.reserve(std::max(need, 2 * todo.capacity()));
    const size_t end = todo.size(), begin = end - static_cast<size_t>(g);
    for (int64_t n = 0; n < extra; n += g) {
      for (size_t i = begin; i < end; ++i) todo.push_back(todo[i]);
      work += g;
      if (ops.Quit(work)) {
        dropLoops();
        return taken;
      }
    }
  }
  return taken;
}

// True for the loop command of either command set.
bool IsLoopCmd(const cFlowCmd& c);

// What unrolling the flows of `d` costs a stage start: the commands they hold
// once unrolled plus the loops taken on the way (a walk that re-creates its
// own loops costs without growing). Counting stops once past `budget` (the
// result is then above it) or when `cancel` is raised.
int64_t UnrolledCost(const cCharaDef& d, int64_t budget, const std::atomic<bool>* cancel = nullptr);
