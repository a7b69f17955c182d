/*
 * Reads, evens out and saves ranking tables as nested records: the tables hold lists, and the
 * lists hold entries. Each Save writes its parts in the order its Load reads them, so the two must
 * change together. LoadFile and SaveFile both get their path from MakeRankingPath and need the
 * same arguments to reach the same file.
 */
#include "records/ranking_data.h"

#include "core/path.h"
#include "records/project_paths.h"
#include "records/save_data.h"
#include "records/user_file.h"

cRankingData RankingData;

namespace {
constexpr int32_t kHigherByKind[kRankLists] = {1, 1, 0, 1, 1};
}

void cRankEntry::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_bValid);
  f.String(m_strName);
  f.Field(m_nValue);
}

void cRankList::RegisterFields(cFields& f, uint32_t) { f.Field(m_bHigher); }

bool cRankList::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  return LoadRecordList(r, m_vEntries);
}

void cRankList::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vEntries);
}

// Clear also zeroes m_bHigher, so cRankingData has to set the direction after building a list.
void cRankList::Reset() {
  Clear();
  m_vEntries.clear();
  m_vEntries.resize(kRankEntries);
}

void cRankingData::Reset() {
  m_vLists.clear();
  m_vLists.resize(kRankLists);
  for (int i = 0; i < kRankLists; ++i) m_vLists.At(i).m_bHigher = kHigherByKind[i];
}

bool cRankingData::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadRecordList(r, m_vLists)) return false;
  // Resized first so that At(3) and At(4) exist even when the file held fewer lists.
  if (r.Older(181)) {
    // Before HP and SP rankings, lists 3 and 4 had no meaning of their own.
    m_vLists.resize(kRankLists);
    m_vLists.At(3).m_bHigher = 1;
    m_vLists.At(4).m_bHigher = 1;
  }
  // The display and the entry index lists 0-4 and entries 0-19 directly: a
  // missing list is the default of its kind and a short list is padded.
  const size_t nRead = m_vLists.size();
  m_vLists.resize(kRankLists);
  for (int i = 0; i < kRankLists; ++i) {
    cRankList& list = m_vLists.At(i);
    // With 3 lists read from a version 181 file, lists 3 and 4 take their direction from the
    // table, while 0 to 2 keep the stored one.
    if (static_cast<size_t>(i) >= nRead) list.m_bHigher = kHigherByKind[i];
    // Only pads: a list of more than 20 entries keeps them.
    if (list.m_vEntries.size() < static_cast<size_t>(kRankEntries)) list.m_vEntries.resize(kRankEntries);
  }
  return true;
}

void cRankingData::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vLists);
}

int cRankingData::LoadFile(int nMode, const std::string& name, int bCourse, int nCourseA, int nCourseB) {
  const std::string path = MakeRankingPath(nMode, name, bCourse, nCourseA, nCourseB);
  if (path.empty() || !LoadUserFile(*this, path.c_str())) {
    // Drops whatever a previous load left in the tables.
    Reset();
    return 0;
  }
  return 1;
}

int cRankingData::SaveFile(int nMode, const std::string& name, int bCourse, int nCourseA, int nCourseB) {
  const std::string path = MakeRankingPath(nMode, name, bCourse, nCourseA, nCourseB);
  if (path.empty()) return 0;
  return SaveUserFile(*this, path.c_str());
}

std::string MakeRankingPath(int nMode, const std::string& name, int bCourse, int nCourseA, int nCourseB) {
  // The mode is added to a table index below; 3 would reach entry 41, which is not a folder.
  if (nMode < 0 || nMode > 2) return std::string();
  std::string file = name;
  PathStripDir(file);
  if (nMode == 0) AppendCourseSuffix(file, bCourse, nCourseA, nCourseB);
  // No dot is added, since the name brings its own: mode 1 with "c01." gives
  // "user_data\challenge\c01.rkg".
  return std::string(DataPathTable[kPathStoryFolder + nMode]) + file + "rkg";
}
