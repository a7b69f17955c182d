#include "flow/flow_loops.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>

#include "core/log.h"
#include "host/message_queue.h"
#include "records/chara_def.h"
#include "records/flow_cmd.h"

namespace {

bool IsLoop(const cFlowCmd& c) { return (c.m_nSet == 0 && c.m_nType == 39) || (c.m_nSet != 0 && c.m_nType == 24); }

// A close request is looked at after this many commands: a flow near the
// limit unrolls in a moment, many of them do not.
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
  // Outermost first, in one walk: the commands still to look at are a queue;
  // a loop at its front puts the extra copies of its block at the front, so
  // the inner loops they carry are met next. Every command is copied at most
  // once per repetition that the result holds.
  std::deque<cFlowCmd> rest(std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  cVector<cFlowCmd> out;
  out.reserve(v.size());
  auto dropLoops = [&] {
    for (auto& c : rest)
      if (!IsLoop(c)) out.push_back(std::move(c));
    rest.clear();
  };
  int64_t polled = 0;
  while (!rest.empty()) {
    if (++polled % kQuitPollCmds == 0 && host::CurrentThreadQuitRequested()) {
      dropLoops();  // the program closes: a short flow will do
      break;
    }
    if (!IsLoop(rest.front())) {
      out.push_back(std::move(rest.front()));
      rest.pop_front();
      continue;
    }
    int64_t g = 0;
    const int64_t extra = LoopExtra(rest.front(), static_cast<int64_t>(rest.size()) - 1, g);
    if (static_cast<int64_t>(out.size() + rest.size()) - 1 + extra > kMaxExpandedCmds) {
      ReportLimit();
      dropLoops();
      break;
    }
    rest.pop_front();
    if (extra > 0) {
      const std::vector<cFlowCmd> block(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(g));
      for (int64_t n = 0; n < extra; n += g) rest.insert(rest.begin(), block.begin(), block.end());
    }
  }
  v = std::move(out);
  return 0;
}

void ExpandDefinitionLoops(std::vector<cCharaDef>& v) {
  for (cCharaDef& d : v)
    for (cFlow& f : d.m_vFlow) ExpandAllLoops(f.m_vCmd);
}
