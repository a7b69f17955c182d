/*
 * Holds the world map as a grid of chip numbers plus points with entries, and looks up points,
 * worlds and entry numbers in it. Rows are a power of two apart, so width, pitch, shift and cell
 * count must change together; SetSize does this, and Load refuses a file where they disagree.
 * Validate then pulls the start cell, the chip numbers and the points back into range, both after
 * a load and before a save.
 */
#include "records/world_map.h"

#include <algorithm>
#include <climits>

#include "core/log.h"
#include "core/path.h"
#include "ja_text.h"

cWorldMapData WorldMapData;

// ---------------------------------------------------------------- cWorldChip

cWorldChip::cWorldChip() { Clear(); }

void cWorldChip::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nChipExtra);
  f.Field(m_bBlock);
  f.Field(m_nPicture);
  f.String(m_strChipName);
  f.String(m_strChipExtra);
}

// --------------------------------------------------------------- cWorldEntry

cWorldEntry::cWorldEntry() { SetDefaults(); }

void cWorldEntry::RegisterFields(cFields& f, uint32_t nVersion) {
  f.Field(m_nEntryKind);
  f.Field(m_nIcon);
  f.Field(m_nStageNo);
  f.Field(m_bPassable);
  f.Field(m_bReplay);
  f.Field(m_nClearAction);
  f.Field(m_nNeedFlag);
  f.Field(m_nCondVar);
  f.Field(m_nCondValue);
  f.Field(m_nCondCompare);
  // The same boundary as Older(209) in Load: a version that does not store the total gets 0 there.
  if (nVersion > 208) f.Field(m_nNeedTotal);
  if (nVersion > 757) {
    f.Field(m_bCourse);
    f.Field(m_nCourseA);
    f.Field(m_nCourseB);
  }
  f.String(m_strCaption);
  f.String(m_strStageFile);
}

bool cWorldEntry::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // Before totals existed an entry had no requirement.
  if (r.Older(209)) m_nNeedTotal = 0;
  return true;
}

void cWorldEntry::SetDefaults() {
  Clear();
  m_nCourseA = 1;
}

// --------------------------------------------------------------- cWorldPoint

cWorldPoint::cWorldPoint() {
  Clear();
  m_vEntry.resize(1);
}

void cWorldPoint::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nX);
  f.Field(m_nY);
  f.String(m_strName);
}

bool cWorldPoint::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  return LoadRecordList(r, m_vEntry);
}

void cWorldPoint::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vEntry);
}

void cWorldPoint::SetDefaults() {
  Clear();
  m_vEntry.resize(1);  // the first entry, or one default entry
}

// ------------------------------------------------------------- cWorldMapData

namespace {

// The shift of the smallest power of two not below nWidth (nWidth >= 1).
int PitchShift(int nWidth) {
  int nShift = 0;
  // Counts the bits of nWidth - 1. For 20, n runs 19, 9, 4, 2, 1, giving shift 5 and a pitch of
  // 32; for 16 it gives 4, and for 1 it gives 0.
  for (int n = nWidth - 1; n > 0; n /= 2) ++nShift;
  return nShift;
}

// Widest grid whose row pitch still fits an int shift.
constexpr int kMaxShift = 30;

}  // namespace

cWorldMapData::cWorldMapData() { SetDefaults(); }

void cWorldMapData::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nWidth);
  f.Field(m_nHeight);
  f.Field(m_nPitch);
  f.Field(m_nPitch_Shift);
  f.Field(m_nStartX);
  f.Field(m_nStartY);
  f.Field(m_nBackColor);
  f.Field(m_bBackImage);
  f.String(m_strName);
  f.String(m_strBackImage);
}

bool cWorldMapData::Load(cReader& r) {
  // The lists are read in the order Save writes them, and the first failure ends the load.
  if (!LoadBase(r)) return false;
  if (!LoadRecordList(r, m_vChip)) return false;
  if (!LoadValueList(r, m_vCell)) return false;
  if (!LoadRecordList(r, m_vPoint)) return false;
  if (!LoadRecordList(r, m_vPointTemplate)) return false;

  // The cells are indexed as x + (y << shift) everywhere: a grid whose pitch,
  // shift or cell count disagree with its width and height would alias rows,
  // shift out of range or run past the list. Such a file is damaged.
  if (m_nWidth < 1 || m_nHeight < 1) return r.Fail();
  const int nShift = PitchShift(m_nWidth);
  // The limit is tested first, so 1 << nShift is never worked out for a shift of 31, which an int
  // can't hold.
  if (nShift > kMaxShift || m_nPitch_Shift != nShift || m_nPitch != (1 << nShift)) return r.Fail();
  // Multiplied in 64 bits because damaged sizes could overflow an int. A map of 20 by 15 needs 15
  // * 32 = 480 cells.
  if (static_cast<int64_t>(m_nHeight) * m_nPitch != static_cast<int64_t>(m_vCell.size())) return r.Fail();

  if (r.Older(812)) {
    // Before the chip list was editable the map had ten fixed chips.
    m_vChip.resize(10);
    for (int i = 0; i < 10; ++i) {
      cWorldChip& chip = m_vChip.At(i);
      chip.m_nPicture = i;
      chip.m_bBlock = i < 5 ? 1 : 0;
      chip.m_strChipName = i < 5 ? ja::WorldChipBlocked : ja::WorldChipFree;
      chip.m_strChipExtra.clear();
    }
  }
  // Every cell shows a chip: a map read without any gets one default chip.
  if (m_vChip.empty()) m_vChip.resize(1);
  // Must follow the chip list changes above, since cells are checked against the final number of
  // chips.
  Validate();
  return r.Ok();
}

void cWorldMapData::Save(cWriter& w) {
  // Corrects the record itself, not a copy, so a save can change the map in memory.
  Validate();
  SaveBase(w);
  SaveRecordList(w, m_vChip);
  SaveValueList(w, m_vCell);
  SaveRecordList(w, m_vPoint);
  SaveRecordList(w, m_vPointTemplate);
}

void cWorldMapData::SetDefaults() {
  Clear();
  m_strName = ja::WorldDefaultName;
  m_nStartX = 9;
  m_nStartY = 7;
  m_nBackColor = 16;
  m_bBackImage = 0;
  SetSize(20, 15);
  m_vPoint.clear();
  m_vPointTemplate.resize(1);
  m_vPointTemplate.At(0).m_strName = ja::WorldTemplateName;
}

// Refuses a bad size before changing anything, so a 0 leaves the map as it was. Cells inside both
// sizes are kept and new ones are 0. The start cell and the points are not adjusted here; Validate
// does that.
int cWorldMapData::SetSize(int nWidth, int nHeight) {
  if (nWidth < 1 || nHeight < 1) return 0;
  const int nShift = PitchShift(nWidth);
  // The whole cell count must fit an int, because CellIndex works in int. The cast comes before
  // the shift so that the test itself can't overflow.
  if (nShift > kMaxShift || static_cast<int64_t>(nHeight) << nShift > INT_MAX) return 0;

  // The old cells and shift are kept because the same cell gets another index. Going from width 20
  // to 40, cell (3, 2) moves from 3 + 64 = 67 to 3 + 128 = 131.
  const cVector<int32_t> vOld = m_vCell;
  const int nOldWidth = m_nWidth, nOldHeight = m_nHeight, nOldShift = m_nPitch_Shift;
  if (!vOld.empty()) {
    TraceLogf("nBeforeWidth = %d,nBeforePitch = %d,nBeforePitch_Shift = %d", nOldWidth, m_nPitch, nOldShift);
  }

  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_nPitch_Shift = nShift;
  m_nPitch = 1 << nShift;
  m_vCell.assign(static_cast<size_t>(m_nHeight) * static_cast<size_t>(m_nPitch), 0);

  if (!vOld.empty()) {
    const int nRows = std::min(nOldHeight, nHeight), nCols = std::min(nOldWidth, nWidth);
    for (int y = 0; y < nRows; ++y) {
      for (int x = 0; x < nCols; ++x) m_vCell.At(CellIndex(x, y)) = vOld.At(x + (y << nOldShift));
    }
  }
  return 1;
}

void cWorldMapData::Validate() {
  if (m_nStartX >= m_nWidth) m_nStartX = m_nWidth - 1;
  if (m_nStartY >= m_nHeight) m_nStartY = m_nHeight - 1;
  // A negative start cell would put a new game off the map.
  if (m_nStartX < 0) m_nStartX = 0;
  if (m_nStartY < 0) m_nStartY = 0;

  const uint32_t nChips = static_cast<uint32_t>(m_vChip.size());
  for (int y = 0; y < m_nHeight; ++y) {
    for (int x = 0; x < m_nWidth; ++x) {
      int32_t& cell = m_vCell.At(CellIndex(x, y));
      // The unsigned cast turns a negative number into a huge one, so one test catches both ends.
      // Padding cells between width and pitch are not visited.
      if (static_cast<uint32_t>(cell) >= nChips) cell = 0;
    }
  }
  for (size_t i = 0; i < m_vPoint.size();) {
    if (m_vPoint[i].m_nX >= m_nWidth || m_vPoint[i].m_nY >= m_nHeight) {
      // The next point slides into position i, so i stays. Erasing also changes the entry numbers
      // of later points and makes pointers to them unreliable.
      m_vPoint.erase(m_vPoint.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Gives the first point on the cell, or null. The pointer leads into m_vPoint, so it must not be
// kept across a change to that list.
cWorldPoint* cWorldMapData::GetPoint(int x, int y) {
  for (auto& point : m_vPoint) {
    if (point.m_nX == x && point.m_nY == y) return &point;
  }
  return nullptr;
}

std::string WorldStageBase(const std::string& stageFile) {
  std::string s = stageFile;
  PathStripExtStr(s);
  // '-', '1' and '.' are never trail bytes, so these byte searches are safe.
  for (size_t i = s.size(); i >= 2; --i) {
    if (s[i - 2] == '-' && s[i - 1] == '1') {
      s.erase(i - 2);
      s += '.';
      return s;
    }
  }
  s += '.';
  return s;
}

// The name must be in the form WorldStageBase returns, with its final dot. With bCourse 0 the two
// course numbers are ignored and only entries without a course match.
int cWorldMapData::FindWorld(const std::string& name, int bCourse, int nCourseA, int nCourseB) const {
  for (const auto& point : m_vPoint) {
    for (const auto& entry : point.m_vEntry) {
      if (entry.m_nEntryKind != WORLD_ENTRY_WORLD) continue;
      if (WorldStageBase(entry.m_strStageFile) != name) continue;
      if (bCourse == 0) {
        if (entry.m_bCourse == 0) return 1;
      } else if (entry.m_bCourse != 0 && entry.m_nCourseA == nCourseA && entry.m_nCourseB == nCourseB) {
        return 1;
      }
    }
  }
  return 0;
}

int cWorldMapData::EntryNumber(const cWorldEntry* e) const {
  if (!e) return 0;
  int n = 0;
  for (const cWorldPoint& p : m_vPoint) {
    for (const cWorldEntry& w : p.m_vEntry) {
      ++n;
      // Compares addresses, not contents, so a copy of an entry gives 0.
      if (&w == e) return n;
    }
  }
  return 0;
}

cWorldEntry* cWorldMapData::EntryOfNumber(int n) {
  if (n <= 0) return nullptr;
  for (cWorldPoint& p : m_vPoint) {
    // Undoes EntryNumber by taking off each point's entries in turn. With points of 2 and 3
    // entries, n = 3 passes the first point, becomes 1 and gives the second point's first entry.
    if (n <= static_cast<int>(p.m_vEntry.size())) return &p.m_vEntry[static_cast<size_t>(n - 1)];
    n -= static_cast<int>(p.m_vEntry.size());
  }
  return nullptr;
}
