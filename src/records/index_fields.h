#pragma once
// The stored numbers that play uses as indexes into its own tables: target
// slots, a flow's attack group, a character's team and player number (the
// last only where it is read: the hero's placement, checked by the stage). The
// editor writes them in range; a number outside can only come from a damaged
// file, which the readers refuse rather than let play index with it.
#include <cstdint>
#include <vector>

class cCharaDef;
class cFlow;
class cFlowCmd;
class cItemDef;

inline constexpr int kTargetSlots = 4;    // targets 1-4
inline constexpr int kAttackGroups = 27;  // 0 none, 1-26 the letters A-Z
inline constexpr int kTeams = 8;          // teams 0-7
inline constexpr int kPlayerInputs = 1;   // input records the hero may read

inline bool IndexInRange(int nValue, int nCount) { return nValue >= 0 && nValue < nCount; }

// The parameters that the executor of character command type `type` reads
// from a command holding `params` (the values read first decide whether some
// later ones are read at all). Play reads them through the checked access, so
// a command holding fewer ends the run; only a command of the other set than
// the one its list runs can hold fewer after a load.
int CharaCmdParamsRead(int type, const std::vector<int32_t>& params);

// Each checks its own fields, its parts and everything it carries (sub-flows,
// commands, flows). A definition's flows and an item's commands are checked
// also for commands that hold fewer parameters than their executor reads:
// flows run every command by the character set's table and items by the item
// set's, whatever set the command was stored in.
bool IndexFieldsInRange(const cFlowCmd& cmd);
bool IndexFieldsInRange(const cFlow& flow);
bool IndexFieldsInRange(const cCharaDef& def);
bool IndexFieldsInRange(const cItemDef& def);

template <class V>
bool AllIndexFieldsInRange(const V& v) {
  for (const auto& e : v)
    if (!IndexFieldsInRange(e)) return false;
  return true;
}
