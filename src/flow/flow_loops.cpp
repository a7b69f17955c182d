#include "flow/flow_loops.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/log.h"
#include "host/message_queue.h"
#include "records/chara_def.h"
#include "records/flow_cmd.h"

namespace {

bool IsLoop(const cFlowCmd& c) { return (c.m_nSet == 0 && c.m_nType == 39) || (c.m_nSet != 0 && c.m_nType == 24); }

// A close request is looked at after this many commands moved or copied: a
// flow near the limit unrolls in a moment, many of them do not.
constexpr int kQuitPollCmds = 4096;

void ReportLimit() { ReportLog("flow loop expansion stopped at %d commands", kMaxExpandedCmds); }

// The number of extra commands a loop at the front of `rest` adds (its block
// is the next g commands of `rest`); 0 when it repeats nothing.
int64_t LoopExtra(const cFlowCmd& loop, int64_t nAfter, int64_t& g) {
  const int64_t count = CmdParam(loop, 0);
  const int64_t length = CmdParam(loop, 1);
  g = std::min(length, nAfter);
  return (g > 0 && count > 1) ? (count - 1) * g : 0;
}

}  // namespace

int CmdParam(const cFlowCmd& cmd, int i) {
  const auto& v = cmd.m_vParam;
  if (i >= 0 && static_cast<size_t>(i) < v.size()) return v[static_cast<size_t>(i)];
  ReportBadIndex('V', i, static_cast<int>(v.size()), static_cast<int>(sizeof(int32_t)));
  return v.empty() ? 0 : v.front();
}

int ExpandFirstLoop(cVector<cFlowCmd>& v) {
  const auto it = std::find_if(v.begin(), v.end(), IsLoop);
  if (it == v.end()) return 0;
  const size_t k = static_cast<size_t>(it - v.begin());
  int64_t g = 0;
  const int64_t extra = LoopExtra(v[k], static_cast<int64_t>(v.size() - k - 1), g);
  if (static_cast<int64_t>(v.size()) - 1 + extra > kMaxExpandedCmds) {
    // A loop that would make the flow longer than the limit repeats nothing,
    // and neither does any loop after it.
    ReportLimit();
    v.erase(std::remove_if(v.begin(), v.end(), IsLoop), v.end());
    return 1;
  }
  // The result is built once: the commands before the loop, the extra copies
  // of its block, then everything after the loop (the block's last copy).
  cVector<cFlowCmd> out;
  out.reserve(v.size() - 1 + static_cast<size_t>(extra));
  const auto first = v.begin() + static_cast<std::ptrdiff_t>(k + 1);
  out.insert(out.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(it));
  for (int64_t n = 0; n < extra; n += g) out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(g));
  out.insert(out.end(), std::make_move_iterator(first), std::make_move_iterator(v.end()));
  v = std::move(out);
  return 1;
}

int ExpandAllLoops(cVector<cFlowCmd>& v) {
  if (std::none_of(v.begin(), v.end(), IsLoop)) return 0;
  // Outermost first, in one walk: the commands still to look at form a
  // stack whose top is the next one; a loop on top puts the extra copies of
  // its block on top, so the inner loops they carry are met next. Every
  // command is copied at most once per repetition that the result holds.
  std::vector<cFlowCmd> todo(std::make_move_iterator(v.rbegin()), std::make_move_iterator(v.rend()));
  cVector<cFlowCmd> out;
  out.reserve(v.size());
  auto dropLoops = [&] {
    for (auto it = todo.rbegin(); it != todo.rend(); ++it)
      if (!IsLoop(*it)) out.push_back(std::move(*it));
    todo.clear();
  };
  // Commands moved or copied so far; a close request is looked at whenever
  // this passes a multiple of kQuitPollCmds, inside a long copy too.
  int64_t work = 0;
  auto quitNow = [&](int64_t n) {
    const int64_t before = work;
    work += n;
    return work / kQuitPollCmds != before / kQuitPollCmds && host::CurrentThreadQuitRequested();
  };
  // A loop whose block is only loops can re-create the same commands for
  // ever without growing the flow ([loop 2 x 1, loop 2 x 1, wait] does), so
  // the loops taken count against the limit as well: with the commands
  // copied being bounded too, the walk does work linear in the limit.
  int64_t taken = 0;
  while (!todo.empty()) {
    if (quitNow(1)) {
      dropLoops();  // the program closes: a short flow will do
      break;
    }
    if (!IsLoop(todo.back())) {
      out.push_back(std::move(todo.back()));
      todo.pop_back();
      continue;
    }
    int64_t g = 0;
    const int64_t extra = LoopExtra(todo.back(), static_cast<int64_t>(todo.size()) - 1, g);
    if (++taken > kMaxExpandedCmds ||
        static_cast<int64_t>(out.size() + todo.size()) - 1 + extra > kMaxExpandedCmds) {
      ReportLimit();
      dropLoops();
      break;
    }
    todo.pop_back();
    if (extra > 0) {
      // The block is the top g commands; each copy goes on top of it, copied
      // from the block itself (room is made first, so nothing moves).
      const size_t need = todo.size() + static_cast<size_t>(extra);
      if (todo.capacity() < need) todo.reserve(std::max(need, 2 * todo.capacity()));
      const size_t end = todo.size(), begin = end - static_cast<size_t>(g);
      bool quit = false;
      for (int64_t n = 0; n < extra && !quit; n += g) {
        for (size_t i = begin; i < end; ++i) todo.push_back(todo[i]);
        quit = quitNow(g);
      }
      if (quit) {
        dropLoops();
        break;
      }
    }
  }
  v = std::move(out);
  return 0;
}

void ExpandDefinitionLoops(std::vector<cCharaDef>& v) {
  for (cCharaDef& d : v)
    for (cFlow& f : d.m_vFlow) ExpandAllLoops(f.m_vCmd);
}
