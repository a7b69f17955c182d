// The world map: grid sizing, reading every gated version, the mends for
// damaged grids, and the look-ups.
#include <gtest/gtest.h>

#include <vector>

#include "ja_text.h"
#include "records/world_map.h"
#include "user_file_env.h"

namespace records_worldmap_test {

using fixture::ByteBuilder;

// Writes world map files from nested specs, reads them through cWorldMapData and checks sizes,
// mends, refusals and look-ups. A MapSpec holds PointSpecs, which hold EntrySpecs; BuildMap turns
// them into bytes for the spec's version, and WorldMapTest::Load puts these in the scratch folder
// and reads them back. The default values describe a sound map, so a test changes just the part it
// is about. Tests of sizing and look-ups need no file and work on a map in memory.
struct EntrySpec {
  int kind = 0;
  std::string stageFile;
  int needTotal = 0;
  int course = 0, courseA = 1, courseB = 0;
};

struct PointSpec {
  int x = 0, y = 0;
  std::vector<EntrySpec> entries = {EntrySpec{}};
};

// Pitch and shift belong together: the pitch is the width rounded up to a power of two, here 20 to
// 32, and 1 shifted left by 5 is 32. They are separate fields so that a test can make them
// disagree.
struct MapSpec {
  uint32_t version = 816;
  int width = 20, height = 15, pitch = 32, shift = 5;
  int startX = 9, startY = 7;
  int chips = 10;
  std::vector<int> cells;  // empty: height * pitch zeros
  std::vector<PointSpec> points;
};

void AddEntry(ByteBuilder& b, uint32_t version, const EntrySpec& e) {
  // The count in front must match the numbers written: 10 in the oldest form, one more for the
  // needed total from version 209, three more for the course from 758.
  const int n = version > 757 ? 14 : version > 208 ? 11 : 10;
  b.I32(n).I32(e.kind).I32(3).I32(4).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
  if (version > 208) b.I32(e.needTotal);
  if (version > 757) b.I32(e.course).I32(e.courseA).I32(e.courseB);
  b.Strings({"cap", e.stageFile});
}

void AddPoint(ByteBuilder& b, uint32_t version, const PointSpec& p) {
  b.I32(2).I32(p.x).I32(p.y).Strings({"pt"});
  b.I32(static_cast<int>(p.entries.size()));
  for (const auto& e : p.entries) AddEntry(b, version, e);
}

// The order of the writes is the file format: version, map numbers and strings, chips, cells,
// points. One more list with a single default point closes the file, whatever points the spec has.
ByteBuilder BuildMap(const MapSpec& m) {
  ByteBuilder b;
  b.I32(m.version);
  b.I32(8).I32(m.width).I32(m.height).I32(m.pitch).I32(m.shift).I32(m.startX).I32(m.startY).I32(16).I32(0);
  b.Strings({"map", ""});
  b.I32(m.chips);
  for (int i = 0; i < m.chips; ++i) b.I32(3).I32(100 + i).I32(i % 2).I32(i).Strings({"chip", ""});
  std::vector<int> cells = m.cells;
  // The filler follows the spec's height and pitch, so a test that changes another number still
  // gets a cell list of the right length.
  if (cells.empty()) cells.assign(static_cast<size_t>(m.height) * m.pitch, 0);
  b.I32(static_cast<int>(cells.size()));
  for (int c : cells) b.I32(c);
  b.I32(static_cast<int>(m.points.size()));
  for (const auto& p : m.points) AddPoint(b, m.version, p);
  b.I32(1);
  AddPoint(b, m.version, PointSpec{});
  return b;
}

class WorldMapTest : public fixture::UserFileTest {
 protected:
  int Load(cWorldMapData& map, const ByteBuilder& b) {
    Write("data/WorldMap.dat", b);
    return map.LoadFromFile("data\\WorldMap.dat");
  }
};

TEST(WorldMapSize, PitchAndShiftFollowTheWidth) {
  struct Case {
    int w, h, pitch, shift, cells;
  };
  // A width that is already a power of two stays as it is: 32 gives 32, 33 gives 64. The cell
  // count is pitch times height, so 33 by 2 needs 128.
  for (const Case& c : {Case{20, 15, 32, 5, 480}, Case{32, 1, 32, 5, 32}, Case{33, 2, 64, 6, 128}, Case{1, 1, 1, 0, 1},
                        Case{17, 3, 32, 5, 96}}) {
    cWorldMapData map;
    ASSERT_EQ(map.SetSize(c.w, c.h), 1);
    EXPECT_EQ(map.m_nPitch, c.pitch) << c.w;
    EXPECT_EQ(map.m_nPitch_Shift, c.shift) << c.w;
    EXPECT_EQ(static_cast<int>(map.m_vCell.size()), c.cells) << c.w;
  }
  cWorldMapData map;
  // A refused size must leave the default map of 20 by 15 with its 480 cells untouched.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 5}}) {
    EXPECT_EQ(map.SetSize(w, h), 0);
    EXPECT_EQ(map.m_nWidth, 20);
    EXPECT_EQ(map.m_vCell.size(), 480u);
  }
}

TEST(WorldMapSize, ResizeKeepsTheOverlap) {
  cWorldMapData map;
  // Row 4 at pitch 32 starts at 128, so column 3 is cell 131. The new width 10 has pitch 16, which
  // moves the same place to 4 * 16 + 3 = 67.
  map.m_vCell[131] = 7;                   // (3, 4)
  // Column 15 is past the new width but still within the new pitch of 16. Copying whole rows by
  // pitch would carry it along, and the count of non-zero cells below would be 2.
  map.m_vCell[map.CellIndex(15, 2)] = 9;  // outside the new width
  ASSERT_EQ(map.SetSize(10, 20), 1);
  EXPECT_EQ(map.m_vCell.size(), 320u);
  EXPECT_EQ(map.m_vCell[67], 7);
  int nonZero = 0;
  for (int c : map.m_vCell) nonZero += c != 0;
  EXPECT_EQ(nonZero, 1);
}

TEST_F(WorldMapTest, DefaultMapSavesAsSpecifiedAndRoundTrips) {
  cWorldMapData map;
  ASSERT_EQ(map.SaveToFile("data\\WorldMap.dat"), 1);
  const std::string bytes = Read("data/WorldMap.dat");
  EXPECT_EQ(bytes.size(), 2104u);
  EXPECT_TRUE(bytes == fixture::FileBytes(map));

  // A map with chips and points comes back byte for byte.
  MapSpec m;
  m.points = {PointSpec{1, 2, {EntrySpec{0, "c01-1.stg4_816", 5, 1, 2, 3}, EntrySpec{1, ""}}}};
  m.cells.assign(480, 0);
  m.cells[5] = 3;
  cWorldMapData read;
  ASSERT_EQ(Load(read, BuildMap(m)), 1);
  ASSERT_EQ(read.SaveToFile("data\\Again.dat"), 1);
  EXPECT_TRUE(Read("data/Again.dat") == BuildMap(m).AsString());
}

TEST_F(WorldMapTest, ReadingMendsStartCellsAndPoints) {
  MapSpec m;
  m.startX = 25;
  m.startY = 3;
  m.cells.assign(480, 0);
  // With 10 chips the valid numbers are 0 to 9, so 12 and the -1 at column 1 of row 1 become 0.
  // Cell 20 lies in the unused columns 20 to 31 of row 0 and keeps its 99.
  m.cells[0] = 12;
  m.cells[33] = -1;
  m.cells[20] = 99;  // beyond the width: never examined
  // Points at or beyond the width or height are dropped, here x 20 and y 15. A negative x is kept,
  // so two of the four remain.
  m.points = {PointSpec{20, 0}, PointSpec{-1, 0}, PointSpec{3, 15}, PointSpec{4, 4}};
  cWorldMapData map;
  ASSERT_EQ(Load(map, BuildMap(m)), 1);
  EXPECT_EQ(map.m_nStartX, 19);
  EXPECT_EQ(map.m_nStartY, 3);
  EXPECT_EQ(map.m_vCell[0], 0);
  EXPECT_EQ(map.m_vCell[33], 0);
  EXPECT_EQ(map.m_vCell[20], 99);
  ASSERT_EQ(map.m_vPoint.size(), 2u);
  EXPECT_EQ(map.m_vPoint[0].m_nX, -1);
  EXPECT_EQ(map.m_vPoint[1].m_nX, 4);

  // A negative start cell would put a new game off the map: clamped to 0.
  m.startX = -4;
  m.startY = -1;
  ASSERT_EQ(Load(map, BuildMap(m)), 1);
  EXPECT_EQ(map.m_nStartX, 0);
  EXPECT_EQ(map.m_nStartY, 0);
}

TEST_F(WorldMapTest, OldMapsGetTheTenFixedChips) {
  // Twelve chips must be cut to ten and three filled up to ten.
  for (int chips : {12, 3}) {
    MapSpec m;
    m.version = 811;
    m.chips = chips;
    cWorldMapData map;
    ASSERT_EQ(Load(map, BuildMap(m)), 1) << chips;
    ASSERT_EQ(map.m_vChip.size(), 10u);
    const cWorldChip& c7 = map.m_vChip[7];
    EXPECT_EQ(c7.m_nPicture, 7);
    // BuildMap wrote other block values for chips 7 and 2, so these checks pass only if the fixed
    // table replaces what was read.
    EXPECT_EQ(c7.m_bBlock, 0);
    EXPECT_EQ(c7.m_strChipName, std::string("\x88\xDA\x93\xAE\x89\xC2"));
    EXPECT_EQ(map.m_vChip[2].m_bBlock, 1);
    EXPECT_EQ(map.m_vChip[2].m_strChipName, std::string(ja::WorldChipBlocked));
    EXPECT_EQ(map.m_vChip[2].m_nChipExtra, chips > 2 ? 102 : 0);  // kept where it was read
  }
}

TEST_F(WorldMapTest, AMapWithoutChipsGetsOneAfterReading) {
  MapSpec m;
  m.chips = 0;
  cWorldMapData map;
  ASSERT_EQ(Load(map, BuildMap(m)), 1);
  EXPECT_EQ(map.m_vChip.size(), 1u);
  // Built in memory, a map still saves no chips.
  cWorldMapData fresh;
  EXPECT_TRUE(fresh.m_vChip.empty());
}

TEST_F(WorldMapTest, EntriesOfOldVersions) {
  struct Case {
    uint32_t version;
    int needTotal;
  };
  // Version 208 has neither the needed total nor the course, 700 has the total alone and 816 has
  // both. Missing numbers take the defaults of an entry: total 0, no course, 1 and 0.
  for (const Case& c : {Case{208, 0}, Case{700, 40}, Case{816, 40}}) {
    MapSpec m;
    m.version = c.version;
    m.points = {PointSpec{1, 1, {EntrySpec{0, "a-1.stg4_816", 40, 1, 7, 9}}}};
    cWorldMapData map;
    ASSERT_EQ(Load(map, BuildMap(m)), 1) << c.version;
    const cWorldEntry& e = map.m_vPoint[0].m_vEntry[0];
    EXPECT_EQ(e.m_nNeedTotal, c.needTotal) << c.version;
    const bool course = c.version > 757;
    EXPECT_EQ(e.m_bCourse, course ? 1 : 0);
    EXPECT_EQ(e.m_nCourseA, course ? 7 : 1);
    EXPECT_EQ(e.m_nCourseB, course ? 9 : 0);
  }
}

TEST_F(WorldMapTest, DamagedGridsAreRefusedAndTheMapKept) {
  struct Case {
    const char* what;
    MapSpec m;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    MapSpec m;
    change(m);
    cases.push_back({what, m});
  };
  add("zero width", [](MapSpec& m) { m.width = 0; });
  // At height 0 the filler would be empty, so one cell is given by hand.
  add("zero height", [](MapSpec& m) { m.height = 0; m.cells = {0}; });
  add("width above pitch", [](MapSpec& m) { m.width = 40; });
  add("shift out of range", [](MapSpec& m) { m.shift = 40; });
  add("negative shift", [](MapSpec& m) { m.shift = -1; });
  // The list must have exactly height times pitch cells, 480 here; one fewer or one more is
  // refused.
  add("short cell list", [](MapSpec& m) { m.cells.assign(479, 0); });
  add("long cell list", [](MapSpec& m) { m.cells.assign(481, 0); });

  for (const Case& c : cases) {
    cWorldMapData map;  // as a map read before
    map.m_nStartX = 3;
    map.m_strName = "kept";
    map.m_vChip.resize(2);
    // Comparing saved bytes covers whatever Save writes, not just the three members changed above.
    // A failed read must therefore not leave a half-read map behind.
    const std::string before = fixture::FileBytes(map);
    EXPECT_EQ(Load(map, BuildMap(c.m)), 0) << c.what;
    EXPECT_TRUE(fixture::FileBytes(map) == before) << c.what;
  }
  // Truncated anywhere.
  const ByteBuilder good = BuildMap(MapSpec{});
  // The cuts fall inside the version word, right after the eight map numbers, inside the chips and
  // before the last byte.
  for (size_t n : {size_t{3}, size_t{40}, size_t{200}, good.Size() - 1}) {
    cWorldMapData map;
    EXPECT_EQ(Load(map, good.Truncated(n)), 0) << n;
  }
}

TEST(WorldMapLookup, FindWorldMatchesBaseAndCourse) {
  EXPECT_EQ(WorldStageBase("c03-1.stg4_816"), "c03.");
  EXPECT_EQ(WorldStageBase("boss.stg4_816"), "boss.");
  // The name is cut at the last "-1", even where it is the start of a longer number such as "-10".
  EXPECT_EQ(WorldStageBase("stage-10.stg4_816"), "stage.");  // "-1" anywhere from the end
  EXPECT_EQ(WorldStageBase("noext"), "noext.");

  cWorldMapData map;
  auto place = [&](int kind, const char* file, int course, int a, int b) {
    cWorldPoint p;
    // A new point already has one entry, so index 0 can be used without adding one.
    p.m_vEntry[0].m_nEntryKind = kind;
    p.m_vEntry[0].m_strStageFile = file;
    p.m_vEntry[0].m_bCourse = course;
    p.m_vEntry[0].m_nCourseA = a;
    p.m_vEntry[0].m_nCourseB = b;
    map.m_vPoint.push_back(p);
  };
  place(0, "c03-1.stg4_816", 1, 2, 5);
  EXPECT_EQ(map.FindWorld("c03.", 0, 0, 0), 0);
  EXPECT_EQ(map.FindWorld("c03.", 1, 2, 5), 1);
  EXPECT_EQ(map.FindWorld("c03.", 1, 2, 6), 0);
  place(1, "c04-1.stg4_816", 0, 1, 0);  // a road never matches
  place(2, "c04-1.stg4_816", 0, 1, 0);  // nor a wall
  EXPECT_EQ(map.FindWorld("c04.", 0, 0, 0), 0);
  place(0, "c03-1.stg4_816", 0, 1, 0);
  // The entry's course numbers are 1 and 0 but the call passes 0 and 0: they count only when the
  // course flag is set. The result is 1 for found, not a position.
  EXPECT_EQ(map.FindWorld("c03.", 0, 0, 0), 1);
}

TEST(WorldMapLookup, GetPointTakesTheFirstOnACell) {
  cWorldMapData map;
  map.m_vPoint.resize(3);
  map.m_vPoint[0].m_nX = 1;
  map.m_vPoint[1].m_nX = 2;
  map.m_vPoint[1].m_nY = 3;
  map.m_vPoint[2].m_nX = 2;
  map.m_vPoint[2].m_nY = 3;
  EXPECT_EQ(map.GetPoint(2, 3), &map.m_vPoint[1]);
  EXPECT_EQ(map.GetPoint(5, 5), nullptr);
}

TEST(WorldMapLookup, EntryNumbersCountPointsThenEntries) {
  cWorldMapData map;
  map.m_vPoint.resize(2);
  map.m_vPoint[0].m_vEntry.resize(2);
  map.m_vPoint[1].m_vEntry.resize(3);
  cWorldEntry* last = &map.m_vPoint[1].m_vEntry[2];
  // Numbers start at 1 and run on across points: the first point's two entries are 1 and 2, the
  // second point's three are 3 to 5. 0 means no such entry.
  EXPECT_EQ(map.EntryNumber(&map.m_vPoint[0].m_vEntry[0]), 1);
  EXPECT_EQ(map.EntryNumber(&map.m_vPoint[1].m_vEntry[0]), 3);
  EXPECT_EQ(map.EntryNumber(last), 5);
  // Entries are told apart by address: one outside the map gets 0, whatever it contains.
  cWorldEntry stranger;
  EXPECT_EQ(map.EntryNumber(&stranger), 0);
  EXPECT_EQ(map.EntryNumber(nullptr), 0);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(map.EntryNumber(map.EntryOfNumber(n)), n);
  EXPECT_EQ(map.EntryOfNumber(0), nullptr);
  EXPECT_EQ(map.EntryOfNumber(6), nullptr);
  EXPECT_EQ(map.EntryOfNumber(-1), nullptr);
}

}  // namespace records_worldmap_test
