#pragma once
// The ranking tables of one stage (one file per game mode, extension "rkg"):
// five lists, one per ranking kind (0 score, 1 time left, 2 clear time, 3 HP
// left, 4 SP left); kind 2 ranks lower values first.
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"


constexpr int kRankLists = 5;
constexpr int kRankEntries = 20;

class cRankEntry : public cRecord {
 public:
  cRankEntry() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_bValid = 0;
  std::string m_strName;
  int32_t m_nValue = 0;
};

class cRankList : public cRecord {
 public:
  cRankList() { Reset(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  void Reset();  // fields cleared, exactly 20 empty entries

  // The place a value would take: the first empty entry or the first one it
  // beats strictly (an equal value ranks after the stored one); -1 for none.
  int GetRankPos(int nValue) const;
  // Inserts a valid entry at its place and drops the last entry, so the list
  // keeps its length (a value that ranks nowhere changes nothing).
  void AddScore(const std::string& name, int nValue);
  int32_t m_bHigher = 0;  // a higher value ranks better
  cVector<cRankEntry> m_vEntries;
};

class cRankingData : public cRecord {
 public:
  cRankingData() { Reset(); }
  // Always exactly five lists of at least 20 entries after a read.
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  void Reset();

  // Game mode 0 story, 1 challenge, 2 stage file; `name` is the stage name as
  // the save holds it ("c01."). Mode 3 has no file: fresh tables and 0.
  // A file that cannot be read is reported and, at the next save, kept aside
  // (records/user_file.h).
  int LoadFile(int nMode, const std::string& name, int bCourse, int nCourseA, int nCourseB);
  int SaveFile(int nMode, const std::string& name, int bCourse, int nCourseA, int nCourseB);

  cVector<cRankList> m_vLists;
};

// The mode's folder, the name without its folder (with the course suffix in
// story mode) and "rkg"; "" for a mode without ranking files.
std::string MakeRankingPath(int nMode, const std::string& name, int bCourse, int nCourseA, int nCourseB);

extern cRankingData RankingData;
