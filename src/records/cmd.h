#pragma once
// A menu command item {enabled, text}: the title, world and option menus of
// the system data and the pause menu of stage play are lists of these.
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"

class cCmd : public cRecord {
 public:
  explicit cCmd(int32_t bEnable = 1, std::string text = std::string());
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  // Number of enabled items.
  static int GetEnableNum(const cVector<cCmd>& items);
  // Index of the n-th enabled item (0-based); 0 when there is none.
  static int GetCmdNum(int n, const cVector<cCmd>& items);

  int32_t m_bEnable = 1;  // 0: the scene does not list the item
  std::string m_strText;
};
