#include "records/flow_unroll.h"

#include "records/chara_def.h"
#include "records/flow.h"
#include "records/flow_cmd.h"

namespace {

// What the walk reads of a command.
struct cLoopStep {
  bool loop = false;
  int32_t count = 0;
  int32_t length = 0;
};

// Parameter i as unrolling reads it (element 0 for a missing one, 0 when
// there is none), without the report: the unrolling itself makes that.
int32_t Param(const cFlowCmd& c, size_t i) {
  const auto& v = c.m_vParam;
  return i < v.size() ? v[i] : v.empty() ? 0 : v.front();
}

// A cancel request is looked at after this many steps of the walk.
constexpr int64_t kCancelPollSteps = 4096;

}  // namespace

bool IsLoopCmd(const cFlowCmd& c) { return (c.m_nSet == 0 && c.m_nType == 39) || (c.m_nSet != 0 && c.m_nType == 24); }

int64_t UnrolledCost(const cCharaDef& d, int64_t budget, const std::atomic<bool>* cancel) {
  struct Ops {
    const std::atomic<bool>* cancel;
    int64_t polled = 0;
    bool IsLoop(const cLoopStep& s) const { return s.loop; }
    int64_t Count(const cLoopStep& s) const { return s.count; }
    int64_t Length(const cLoopStep& s) const { return s.length; }
    bool Quit(int64_t work) {
      if (work / kCancelPollSteps == polled / kCancelPollSteps) return false;
      polled = work;
      return cancel && cancel->load(std::memory_order_acquire);
    }
    void Limit() const {}
  } ops{cancel};
  int64_t cost = 0;
  std::vector<cLoopStep> todo, out;
  for (const cFlow& f : d.m_vFlow) {
    todo.clear();
    out.clear();
    bool loops = false;
    for (auto it = f.m_vCmd.rbegin(); it != f.m_vCmd.rend(); ++it) {
      const bool loop = IsLoopCmd(*it);
      loops = loops || loop;
      todo.push_back({loop, loop ? Param(*it, 0) : 0, loop ? Param(*it, 1) : 0});
    }
    if (!loops) {
      cost += static_cast<int64_t>(todo.size());
    } else {
      const int64_t taken = UnrollLoops(todo, out, ops);
      cost += static_cast<int64_t>(out.size()) + taken;
    }
    if (cost > budget || (cancel && cancel->load(std::memory_order_acquire))) break;
  }
  return cost;
}
