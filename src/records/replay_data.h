#pragma once
// The input recorder of one attempt (cReplayData): the random seed and two
// independent run-length coded streams of controller 1's words, directions and
// buttons. A replay file holds the stage, this recorder and the progress record
// of the attempt's start (see stage_file.h for the file itself).
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"

class cReplayData : public cRecord {
 public:
  cReplayData() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Fails on counts that disagree between a stream and its runs, and on a run
  // shorter than one frame (playback would never leave it).
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;

  // Empties the streams and the seed and rewinds playback.
  void Clear();
  void Rewind();  // playback from the first frame, the streams kept
  void Record(uint16_t nDir, uint16_t nBtn);
  // 1 at the end of the recording (either stream used up); otherwise the
  // frame's words and 0.
  int Play(uint16_t& nDir, uint16_t& nBtn);
  bool Empty() const { return m_vDir.empty(); }

  int32_t m_nSeed = 0;
  cVector<uint16_t> m_vDir;
  cVector<uint16_t> m_vBtn;
  cVector<int32_t> m_vDirRun;
  cVector<int32_t> m_vBtnRun;

  // Playback position (not stored, not copied by the file).
  int32_t m_nDirIndex = 0;
  int32_t m_nBtnIndex = 0;
  int32_t m_nDirPos = 0;
  int32_t m_nBtnPos = 0;
  // The version of the replay file this recording was read from (816 for one
  // made here); playback rules that changed over time test it.
  uint32_t m_nFileVersion = nFileVersion;
};

// The proposed file name of a replay: "user_data\rpl4\" + the stage name
// without folder and extension with its course suffix + the local date and time
// + ".rpl4_816"; numbered " (2)" ... " (999)" while the name exists. An empty
// stage name gives "".
std::string MakeReplayFileName(const std::string& stageName, int bCourse, int nCourseA, int nCourseB);

extern cReplayData ReplayData;       // the current attempt
extern cReplayData ReplayData_Prev;  // the previous attempt
