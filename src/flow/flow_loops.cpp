#include "flow/flow_loops.h"

#include <algorithm>
#include <cstdint>

#include "core/log.h"
#include "records/flow_cmd.h"

namespace {

bool IsLoop(const cFlowCmd& c) { return (c.m_nSet == 0 && c.m_nType == 39) || (c.m_nSet != 0 && c.m_nType == 24); }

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
  const int64_t count = CmdParam(v[k], 0);
  const int64_t length = CmdParam(v[k], 1);
  const int64_t after = static_cast<int64_t>(v.size() - k - 1);
  const int64_t g = std::min(length, after);
  if (g > 0 && count > 1) {
    const int64_t extra = (count - 1) * g;
    if (static_cast<int64_t>(v.size()) - 1 + extra > kMaxExpandedCmds) {
      // A loop that would make the flow longer than the limit repeats nothing,
      // and neither does any loop after it.
      ReportLog("flow loop expansion stopped at %d commands", kMaxExpandedCmds);
      v.erase(std::remove_if(v.begin(), v.end(), IsLoop), v.end());
      return 1;
    }
    // The block is copied before inserting: the vector reallocates.
    const cVector<cFlowCmd> block(v.begin() + static_cast<std::ptrdiff_t>(k + 1),
                                  v.begin() + static_cast<std::ptrdiff_t>(k + 1 + static_cast<size_t>(g)));
    for (int64_t n = 1; n < count; ++n)
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(k + 1), block.begin(), block.end());
  }
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
  return 1;
}

int ExpandAllLoops(cVector<cFlowCmd>& v) {
  while (ExpandFirstLoop(v)) {
  }
  return 0;
}
