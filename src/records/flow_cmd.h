#pragma once
// One command of an event flow: a command set and type, integer parameters
// whose number the type fixes, a text, timing and sound fields, and the
// optional movement, shot and condition parts and sub-flows. Copies are deep.
#include <cstdint>
#include <string>
#include <vector>

#include "records/cond.h"
#include "core/containers.h"
#include "records/ed_move.h"
#include "records/ed_shot.h"
#include "records/part_ptr.h"
#include "records/record.h"

class cFlow;
struct cLoadEnv;

class cFlowCmd : public cRecord {
 public:
  int8_t m_nSet = 0;   // 0 the character command set, anything else the item set
  int8_t m_nType = 0;  // row of CmdTypeTable or ItemCmdTypeTable
  cVector<int32_t> m_vParam;  // after a load exactly as many as the type's row gives
  std::string m_strText;      // code, message text or stage file name
  cPartPtr<cEdMove> m_pMove;
  cPartPtr<cEdShot> m_pShot;
  int16_t m_nTime = 0;        // tenths of a second (a sword: the sum of its frames)
  int16_t m_nTimeStep = 0;    // per clone value
  int8_t m_bSimul = 0;        // the next command starts in the same frame
  int16_t m_nSound = 0;       // Sound.dat number, 0 none
  int8_t m_bSoundInScreen = 1;
  int16_t m_nAnime = 0;       // Anime.dat number, 0 none
  cPartPtr<cCondList> m_pCondList;
  cVector<cFlow> m_vFlow;     // sub-flows ("フローの変更" of the item set)

  static constexpr size_t kMinBytes = 40;

  cFlowCmd();
  cFlowCmd(const cFlowCmd&);
  cFlowCmd(cFlowCmd&&) noexcept;
  cFlowCmd& operator=(const cFlowCmd&);
  cFlowCmd& operator=(cFlowCmd&&) noexcept;
  ~cFlowCmd() override;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Reads, upgrades an old layout, drops test-only sub-flows, normalises.
  bool Load(cReader& r) override;
  // Normalises against the writer's environment, then writes the current layout.
  void Save(cWriter& w) override;

  // Clears every registered field and the text, releases the three parts and
  // sets m_bSoundInScreen; sub-flows and parameters stay.
  void Reset();

  // Fits the parameters to the command table and, when the environment knows
  // the database, keeps database numbers in range and recomputes a sword's
  // duration. Sub-flows too.
  void Normalize(const cLoadEnv* env);
  // Resets palette references past the end of their palette lists; sub-flows too.
  void ValidatePaletteRefs(const cLoadEnv* env);

  // The number of parameters of this command's type; -1 when the type is not
  // in its set's table (such a command keeps no parameters and does nothing).
  int TableParamCount() const;

 private:
  void Upgrade(const cReader& r);
};

// int32 count, then the commands; the vector is emptied first.
bool ReadCmdList(cReader& r, std::vector<cFlowCmd>& v);
