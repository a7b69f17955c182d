#include "flow/flow_loops.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/log.h"
#include "host/message_queue.h"
#include "records/chara_def.h"
#include "records/flow_cmd.h"

namespace {

// A close request is looked at after this many commands moved or copied: a
// flow near the limit unrolls in a moment, many of them do not.
constexpr int kQuitPollCmds = 4096;

void ReportLimit() { ReportLog("flow loop expansion stopped at %d commands", kMaxExpandedCmds); }

}  // namespace

int CmdParam(const cFlowCmd& cmd, int i) {
  const auto& v = cmd.m_vParam;
  if (i >= 0 && static_cast<size_t>(i) < v.size()) return v[static_cast<size_t>(i)];
  ReportBadIndex('V', i, static_cast<int>(v.size()), static_cast<int>(sizeof(int32_t)));
  return v.empty() ? 0 : v.front();
}

int ExpandFirstLoop(cVector<cFlowCmd>& v) {
  const auto it = std::find_if(v.begin(), v.end(), IsLoopCmd);
  if (it == v.end()) return 0;
  const size_t k = static_cast<size_t>(it - v.begin());
  const int64_t count = CmdParam(v[k], 0);  // read in this order: each may report
  const int64_t length = CmdParam(v[k], 1);
  int64_t g = 0;
  const int64_t extra = LoopExtraCmds(count, length, static_cast<int64_t>(v.size() - k - 1), g);
  if (static_cast<int64_t>(v.size()) - 1 + extra > kMaxExpandedCmds) {
    // A loop that would make the flow longer than the limit repeats nothing,
    // and neither does any loop after it.
    ReportLimit();
    v.erase(std::remove_if(v.begin(), v.end(), IsLoopCmd), v.end());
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
  if (std::none_of(v.begin(), v.end(), IsLoopCmd)) return 0;
  std::vector<cFlowCmd> todo(std::make_move_iterator(v.rbegin()), std::make_move_iterator(v.rend()));
  cVector<cFlowCmd> out;
  out.reserve(v.size());
  struct Ops {
    int64_t polled = 0;
    bool IsLoop(const cFlowCmd& c) const { return IsLoopCmd(c); }
    int64_t Count(const cFlowCmd& c) const { return CmdParam(c, 0); }
    int64_t Length(const cFlowCmd& c) const { return CmdParam(c, 1); }
    // The program closes: a short flow will do.
    bool Quit(int64_t work) {
      if (work / kQuitPollCmds == polled / kQuitPollCmds) return false;
      polled = work;
      return host::CurrentThreadQuitRequested();
    }
    void Limit() const { ReportLimit(); }
  } ops;
  UnrollLoops(todo, out, ops);
  v = std::move(out);
  return 0;
}

void ExpandDefinitionLoops(std::vector<cCharaDef>& v) {
  for (cCharaDef& d : v)
    for (cFlow& f : d.m_vFlow) ExpandAllLoops(f.m_vCmd);
}
