// Ranking files: the default file, paths by mode, old and short files.
#include <gtest/gtest.h>

#include "records/ranking_data.h"
#include "user_file_env.h"

namespace records_ranking_test {

using fixture::ByteBuilder;

// Exercises ranking tables through the files that LoadFile and SaveFile pick by mode, with
// BuildRanking producing hand-made files of other versions and shapes. A successful load is
// expected to give five lists of at least 20 entries whatever the file held. A failed load returns
// 0 and leaves fresh tables rather than the old contents.
class RankingTest : public fixture::UserFileTest {};

// A ranking file with lists of the given entry counts.
ByteBuilder BuildRanking(uint32_t version, std::vector<std::pair<int, int>> lists) {
  ByteBuilder b;
  // The base part has no fields and no strings, so with the list count the header is 16 bytes.
  b.I32(version).I32(0).I32(0);
  b.I32(static_cast<int>(lists.size()));
  for (auto [higher, entries] : lists) {
    b.I32(1).I32(higher).I32(0);
    b.I32(entries);
    // Values fall from 100 by one per entry, so an entry's value tells its position: entry 2 holds
    // 98.
    for (int i = 0; i < entries; ++i) b.I32(2).I32(1).I32(100 - i).Strings({"abc"});
  }
  return b;
}

TEST_F(RankingTest, DefaultFileAndRoundTrip) {
  cRankingData data;
  ASSERT_EQ(data.SaveFile(0, "c01.", 0, 0, 0), 1);
  const std::string bytes = Read("user_data/story/c01.rkg");
  // 16 header bytes, 5 lists of 16 bytes each and 100 entries of 20 bytes give 16 + 80 + 2000 =
  // 2096. An empty name takes only its 4-byte length.
  EXPECT_EQ(bytes.size(), 2096u);
  data.m_vLists[2].m_vEntries[0].m_bValid = 1;
  data.m_vLists[2].m_vEntries[0].m_nValue = 321;
  data.m_vLists[2].m_vEntries[0].m_strName = "xyz";
  ASSERT_EQ(data.SaveFile(1, "c01.", 0, 0, 0), 1);
  cRankingData back;
  ASSERT_EQ(back.LoadFile(1, "c01.", 0, 0, 0), 1);
  ASSERT_EQ(back.SaveFile(2, "c01.", 0, 0, 0), 1);
  EXPECT_TRUE(Read("user_data/free/c01.rkg") == Read("user_data/challenge/c01.rkg"));
  EXPECT_EQ(back.m_vLists[2].m_bHigher, 0);
}

TEST(RankingPath, FolderNameAndCourseByMode) {
  EXPECT_EQ(MakeRankingPath(0, "c01.", 0, 0, 0), "user_data\\story\\c01.rkg");
  // The course suffix appears only in mode 0 with the third argument set; 5 is padded to three
  // digits and 2 is added as it is. Modes 1 and 2 ignore the same arguments.
  EXPECT_EQ(MakeRankingPath(0, "c01.", 1, 5, 2), "user_data\\story\\c01_c005_2.rkg");
  EXPECT_EQ(MakeRankingPath(1, "c01.", 1, 5, 2), "user_data\\challenge\\c01.rkg");
  EXPECT_EQ(MakeRankingPath(2, "data\\stg4\\c01.", 1, 5, 2), "user_data\\free\\c01.rkg");
  EXPECT_EQ(MakeRankingPath(3, "c01.", 0, 0, 0), "");
  // The folder is cut at a real separator only: ソ is 83 5C.
  EXPECT_EQ(MakeRankingPath(2, "a\\\x83\x5C.", 0, 0, 0), "user_data\\free\\\x83\x5C.rkg");
}

TEST_F(RankingTest, ListsAreAlwaysFiveOfTwenty) {
  struct Case {
    const char* what;
    uint32_t version;
    std::vector<std::pair<int, int>> lists;
    std::vector<int> higher;
  };
  // Absent lists take the default directions 1, 1, 0, 1, 1. Version 180 files get 1 for lists 3
  // and 4 even when 0 is stored, while the 816 file with two lists keeps its stored zeros.
  for (const Case& c : {Case{"v180 three lists", 180, {{1, 20}, {1, 20}, {0, 20}}, {1, 1, 0, 1, 1}},
                        Case{"v180 lists 3 and 4 stored low", 180, {{1, 20}, {1, 20}, {0, 20}, {0, 20}, {0, 20}}, {1, 1, 0, 1, 1}},
                        Case{"v816 two lists", 816, {{0, 20}, {0, 20}}, {0, 0, 0, 1, 1}},
                        Case{"v816 seven short lists", 816, {{1, 3}, {1, 0}, {0, 25}, {1, 1}, {1, 2}, {1, 1}, {1, 1}}, {1, 1, 0, 1, 1}},
                        Case{"v816 no lists", 816, {}, {1, 1, 0, 1, 1}}}) {
    Write("user_data/story/x.rkg", BuildRanking(c.version, c.lists));
    cRankingData data;
    ASSERT_EQ(data.LoadFile(0, "x.", 0, 0, 0), 1) << c.what;
    ASSERT_EQ(data.m_vLists.size(), 5u) << c.what;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(data.m_vLists[i].m_bHigher, c.higher[i]) << c.what << " " << i;
      EXPECT_GE(data.m_vLists[i].m_vEntries.size(), 20u) << c.what << " " << i;
    }
  }
  // A long list keeps its entries; a short one keeps what it read first.
  cRankingData data;
  // The file still holds the last case, which has no lists, so these 20 entries are all filled in.
  ASSERT_EQ(data.LoadFile(0, "x.", 0, 0, 0), 1);
  EXPECT_EQ(data.m_vLists[2].m_vEntries.size(), 20u);
  Write("user_data/story/x.rkg", BuildRanking(816, {{1, 3}, {1, 0}, {0, 25}}));
  ASSERT_EQ(data.LoadFile(0, "x.", 0, 0, 0), 1);
  EXPECT_EQ(data.m_vLists[2].m_vEntries.size(), 25u);
  EXPECT_EQ(data.m_vLists[0].m_vEntries[2].m_nValue, 98);
  EXPECT_EQ(data.m_vLists[0].m_vEntries[3].m_bValid, 0);
}

TEST_F(RankingTest, FailuresGiveFreshTables) {
  cRankingData data;
  // Marking an entry valid before each load makes a reset visible; an untouched table would still
  // show 1.
  data.m_vLists[0].m_vEntries[0].m_bValid = 1;
  EXPECT_EQ(data.LoadFile(0, "missing.", 0, 0, 0), 0);
  EXPECT_EQ(data.m_vLists[0].m_vEntries[0].m_bValid, 0);
  data.m_vLists[0].m_vEntries[0].m_bValid = 1;
  EXPECT_EQ(data.LoadFile(3, "c01.", 0, 0, 0), 0);
  EXPECT_EQ(data.m_vLists[0].m_vEntries[0].m_bValid, 0);
  const ByteBuilder good = BuildRanking(816, {{1, 20}, {1, 20}});
  // The cuts land in the base part's field count, in the first list's entry count (bytes 28 to
  // 31), and just before the last name's NUL.
  for (size_t n : {size_t{6}, size_t{30}, good.Size() - 1}) {
    Write("user_data/story/x.rkg", good.Truncated(n));
    data.m_vLists[0].m_vEntries[0].m_bValid = 1;
    EXPECT_EQ(data.LoadFile(0, "x.", 0, 0, 0), 0) << n;
    EXPECT_EQ(data.m_vLists.size(), 5u);
    EXPECT_EQ(data.m_vLists[0].m_vEntries[0].m_bValid, 0);
  }
}

}  // namespace records_ranking_test
