/*
 * Keeps the input of an attempt as two run-length coded streams and plays it back frame by frame.
 * Record extends or opens a run in both streams for every frame, so the runs of each add up to the
 * same number of frames even though they break at different places. Play walks the streams with
 * separate positions, which Rewind sets to the start and which Load and Clear reset through it.
 * The file also proposes a dated, unused name for a replay.
 */
#include "records/replay_data.h"

#include "core/text.h"
#include "core/path.h"
#include "records/save_data.h"

cReplayData ReplayData;
cReplayData ReplayData_Prev;

void cReplayData::RegisterFields(cFields& f, uint32_t) { f.Field(m_nSeed); }

bool cReplayData::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadValueList(r, m_vDir) || !LoadValueList(r, m_vBtn)) return false;
  if (!LoadValueList(r, m_vDirRun) || !LoadValueList(r, m_vBtnRun)) return false;
  if (m_vDir.size() != m_vDirRun.size() || m_vBtn.size() != m_vBtnRun.size()) return r.Fail();
  for (int32_t n : m_vDirRun) {
    if (n < 1) return r.Fail();
  }
  for (int32_t n : m_vBtnRun) {
    if (n < 1) return r.Fail();
  }
  Rewind();
  return true;
}

void cReplayData::Save(cWriter& w) {
  SaveBase(w);
  SaveValueList(w, m_vDir);
  SaveValueList(w, m_vBtn);
  SaveValueList(w, m_vDirRun);
  SaveValueList(w, m_vBtnRun);
}

void cReplayData::Clear() {
  cRecord::Clear();
  m_vDir.clear();
  m_vBtn.clear();
  m_vDirRun.clear();
  m_vBtnRun.clear();
  m_nFileVersion = nFileVersion;
  Rewind();
}

void cReplayData::Rewind() { m_nDirIndex = m_nBtnIndex = m_nDirPos = m_nBtnPos = 0; }

// Directions 4, 4, 6 become values {4, 6} with runs {2, 1}, while an unchanged button word over
// the same frames stays one run of 3.
void cReplayData::Record(uint16_t nDir, uint16_t nBtn) {
  if (!m_vDir.empty() && m_vDir.back() == nDir) {
    ++m_vDirRun.back();
  } else {
    m_vDir.push_back(nDir);
    m_vDirRun.push_back(1);
  }
  if (!m_vBtn.empty() && m_vBtn.back() == nBtn) {
    ++m_vBtnRun.back();
  } else {
    m_vBtn.push_back(nBtn);
    m_vBtnRun.push_back(1);
  }
}

int cReplayData::Play(uint16_t& nDir, uint16_t& nBtn) {
  if (m_nDirIndex >= static_cast<int>(m_vDir.size()) || m_nBtnIndex >= static_cast<int>(m_vBtn.size())) return 1;
  nDir = m_vDir.At(m_nDirIndex);
  // Position counts frames already given from this run: a run of 2 is left on its second call, a
  // run of 1 at once.
  if (++m_nDirPos >= m_vDirRun.At(m_nDirIndex)) {
    m_nDirPos = 0;
    ++m_nDirIndex;
  }
  nBtn = m_vBtn.At(m_nBtnIndex);
  if (++m_nBtnPos >= m_vBtnRun.At(m_nBtnIndex)) {
    m_nBtnPos = 0;
    ++m_nBtnIndex;
  }
  return 0;
}

std::string MakeReplayFileName(const std::string& stageName, int bCourse, int nCourseA, int nCourseB) {
  if (stageName.empty()) return std::string();
  std::string name = stageName;
  PathStripDir(name);
  PathStripExtStr(name);
  AppendCourseSuffix(name, bCourse, nCourseA, nCourseB);
  const cSysTime t = GetLocalSysTime();
  const std::string stem = StrF("user_data\\rpl4\\%s__%04d__%02d_%02d__%02d_%02d", name.c_str(), t.wYear, t.wMonth,
                                t.wDay, t.wHour, t.wMinute);
  const std::string first = stem + ".rpl4_816";
  std::string path = first;
  // Each number is applied to the first name, not the last one tried, so suffixes do not pile up.
  for (int n = 2; n <= 999 && PathExists(path); ++n) PathNumbered(path, first, n);
  return path;
}
