/*
 * Holds menu items and translates between a position among the enabled items and an index into the
 * full list.
 */
#include "records/cmd.h"

#include <utility>

#include "core/message_box.h"
#include "ja_text.h"

cCmd::cCmd(int32_t bEnable, std::string text) {
  Clear();
  m_bEnable = bEnable;
  m_strText = std::move(text);
}

void cCmd::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_bEnable);
  f.String(m_strText);
}

int cCmd::GetEnableNum(const cVector<cCmd>& items) {
  int n = 0;
  for (const auto& c : items) {
    if (c.m_bEnable) ++n;
  }
  return n;
}

int cCmd::GetCmdNum(int n, const cVector<cCmd>& items) {
  int seen = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (!items[static_cast<size_t>(i)].m_bEnable) continue;
    // With enabled flags 1, 0, 1, position 1 gives index 2. Position 2 shows the message and gives
    // 0, which is also a valid index.
    if (seen == n) return i;
    ++seen;
  }
  DebugBoxf("%s", ja::CmdNumInvalid);
  return 0;
}
