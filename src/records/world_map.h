#pragma once
// The world map of a game (data\WorldMap.dat): a grid of chip numbers, the
// points placed on it with their entries (worlds, roads, walls), the start cell
// and the background. Read once at start-up; the player never writes it, but it
// saves byte-exactly for the data checker.
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"

// One kind of map cell.
class cWorldChip : public cRecord {
 public:
  cWorldChip();
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_nChipExtra = 0;  // kept and saved; unused by the player
  int32_t m_bBlock = 0;      // the cursor may not move onto it
  int32_t m_nPicture = 0;    // picture n at ((n % 5) * 32, (n / 5) * 32)
  std::string m_strChipName;
  std::string m_strChipExtra;
};

// What a world entry is.
enum WorldEntryKind { WORLD_ENTRY_WORLD = 0, WORLD_ENTRY_ROAD = 1, WORLD_ENTRY_WALL = 2 };
// What happens when the world's last stage is cleared.
enum WorldClearAction { WORLD_CLEAR_NONE = 0, WORLD_CLEAR_NEXT_LAP = 1, WORLD_CLEAR_TITLE = 2 };

// One possible content of a point.
class cWorldEntry : public cRecord {
 public:
  cWorldEntry();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void SetDefaults();

  int32_t m_nEntryKind = 0;
  int32_t m_nIcon = 0;
  int32_t m_nStageNo = 0;
  int32_t m_bPassable = 0;
  int32_t m_bReplay = 0;
  int32_t m_nClearAction = 0;
  int32_t m_nNeedFlag = 0;
  int32_t m_nCondVar = 0;
  int32_t m_nCondValue = 0;
  int32_t m_nCondCompare = 0;
  int32_t m_nNeedTotal = 0;  // from version 209
  int32_t m_bCourse = 0;     // the course: from version 758
  int32_t m_nCourseA = 1;
  int32_t m_nCourseB = 0;
  std::string m_strCaption;
  std::string m_strStageFile;
};

// A point on one cell; its entries in priority order.
class cWorldPoint : public cRecord {
 public:
  cWorldPoint();  // one default entry
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  void SetDefaults();

  int32_t m_nX = 0;
  int32_t m_nY = 0;
  std::string m_strName;
  cVector<cWorldEntry> m_vEntry;
};

class cWorldMapData : public cRecord {
 public:
  cWorldMapData();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Refuses a grid whose size, pitch, shift and cell count do not agree.
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;

  void SetDefaults();
  // 1 done, 0 refused (a size below 1, or a grid too large to index).
  int SetSize(int nWidth, int nHeight);
  void Validate();

  // Index of the cell at column x, row y.
  int CellIndex(int x, int y) const { return x + (y << m_nPitch_Shift); }
  cWorldPoint* GetPoint(int x, int y);
  // 1 when a world entry of a placed point belongs to the stage base `name`
  // ("c03." for c03-1.stg4_816) in that course.
  int FindWorld(const std::string& name, int bCourse, int nCourseA, int nCourseB) const;
  // The number the save record keeps for a world entry: its (point, entry)
  // position counted over the points in order, then their entries, plus 1;
  // 0 for none. EntryNumber gives 0 for an entry not in this map; EntryOfNumber
  // null for 0 or a number past the last entry.
  int EntryNumber(const cWorldEntry* e) const;
  cWorldEntry* EntryOfNumber(int n);

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nPitch = 0;
  int32_t m_nPitch_Shift = 0;
  cVector<cWorldChip> m_vChip;
  cVector<int32_t> m_vCell;
  cVector<cWorldPoint> m_vPoint;
  cVector<cWorldPoint> m_vPointTemplate;
  int32_t m_nStartX = 0;
  int32_t m_nStartY = 0;
  int32_t m_nBackColor = 0;
  int32_t m_bBackImage = 0;
  std::string m_strName;
  std::string m_strBackImage;
};

// The stage base a world's first stage file stands for: the name without its
// extension, cut at its last "-1" into "name." (c03-1.stg4_816 gives "c03."),
// or with "." appended when there is none.
std::string WorldStageBase(const std::string& stageFile);

// The one world map of the run, read at start-up.
extern cWorldMapData WorldMapData;
