#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "records/flow_labels.h"
#include "records/flow_vocab.h"
#include "records/labels.h"

namespace records_flow_vocab_test {

// CP932 bytes spelled out, so that the tables are checked against the
// encoding and not against the same generated literals.
std::string ByteText(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(FlowVocab, ShotParameterRows) {
  struct Row {
    const cFxParamInfo& row;
    std::string label;
    int min, max, def;
  };
  const Row rows[] = {
      {ShotFormParamTable[3 * 3 + 1], ByteText({0x97, 0xF1, 0x82, 0xCC, 0x90, 0x94}), 1, 50, 1},  // 落雷 列の数
      {ShotFormParamTable[2 * 3 + 0], ByteText({0x8A, 0x70, 0x93, 0x78}), 0, 180, 30},           // 拡散 角度
      {ShotMoveParamTable[4 * 3 + 1], ja::ShotParamHomingEnd, 0, 999, 999},
      {ShotMoveParamTable[8 * 3 + 2], ja::ShotParamStartAngle, 0, 359, 0},  // ウェーブ
      {ShotMoveParamTable[0], "", 0, 0, 0},
      {ShotFormParamTable[0 * 3 + 1], "", 0, 0, 0},  // 直進A row 1 is a "none" row
      {ShotFormParamTable[4 * 3 + 0], "", 0, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(std::string(r.row.szLabel), r.label);
    EXPECT_EQ(r.row.nMin, r.min);
    EXPECT_EQ(r.row.nMax, r.max);
    EXPECT_EQ(r.row.nDefault, r.def);
  }
  static_assert(ShotMoveParamTable[5 * 3 + 2].nMax == 7);
  static_assert(CmdTypeTable[22].nParams == 18 && ItemCmdTypeTable[7].nParams == 18);
}

TEST(FlowVocab, LabelTables) {
  EXPECT_EQ(LabelCount(StatusFlagTable[0].pOptions), 1);   // 消滅: "ON"
  EXPECT_EQ(LabelCount(StatusFlagTable[5].pOptions), 10);  // 巨大化
  EXPECT_EQ(StatusFlagTable[5].nDefault, 1);
  EXPECT_EQ(LabelCount(StatusFlagTable[7].pOptions), 0);
  EXPECT_EQ(LabelCount(TriggerNames), 23);
  EXPECT_EQ(LabelCount(CondKindNames), 0);  // its first label is the empty kind 0
  EXPECT_EQ(LabelCount(FacingChoiceNames), 12);
  EXPECT_EQ(LabelCount(FlowGroupNames), 27);
  EXPECT_EQ(std::string(FlowGroupNames[26]), "Z");
  EXPECT_EQ(LabelCount(TeamNames), 9);

  // CP932, not SHIFT_JIS: U+FF0D is 81 7C.
  EXPECT_EQ(std::string(OperatorNames[2]), ByteText({0x81, 0x7C}));
  // 表示しない starts with a 0x5C trail byte.
  EXPECT_EQ(std::string(RangeShowNames[0]).substr(0, 2), ByteText({0x95, 0x5C}));
  EXPECT_EQ(std::string(ShowModeNames[0]), std::string(RangeShowNames[0]));
}

TEST(FlowVocab, FontNameTable) {
  EXPECT_EQ(std::string(FontNameTable[59]), ByteText({0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E}));
  EXPECT_EQ(std::string(FontNameTable[60]),
            ByteText({0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E}));
  EXPECT_EQ(std::string(FontNameTable[86]), ByteText({'H', 'G', 0xBA, 0xDE, 0xBC, 0xAF, 0xB8, 'E'}));  // half-width katakana
  EXPECT_EQ(std::string(FontNameTable[121]), "Sydnie");
  EXPECT_EQ(std::string(FontNameTable[122]), "");
  EXPECT_EQ(LabelCount(FontNameTable), 122);
  EXPECT_EQ(FontFaceName(0), FontNameTable[0]);
  EXPECT_EQ(FontFaceName(121), FontNameTable[121]);
  for (int bad : {122, 123, -1, 1000}) EXPECT_EQ(FontFaceName(bad), FontNameTable[60]) << bad;
  EXPECT_EQ(LabelCount(OnOffNames), 2);
}

TEST(FlowVocab, EffectKindAndWorldLabels) {
  // Sizes: the kinds 1-16 and 1-13 of the two effect databases, three
  // world-entry kinds, three clear actions and four sword positions.
  struct Size {
    const char* const* table;
    int count;
  };
  const Size sizes[] = {
      {CharaFxKindNames, 16}, {ScrFxKindNames, 13}, {WorldEntryKindNames, 3}, {WorldClearActionNames, 3},
      {SwordPosNames, 4},
  };
  for (const Size& s : sizes) EXPECT_EQ(LabelCount(s.table), s.count);
  static_assert(std::size(CharaFxKindNames) == 17 && std::size(ScrFxKindNames) == 14);
  static_assert(std::size(WorldEntryKindNames) == 4 && std::size(SwordPosNames) == 5);

  // Row i names kind i + 1.
  EXPECT_EQ(std::string(CharaFxKindNames[0]), ByteText({0x94, 0x6A, 0x97, 0xF4}));                    // 1 破裂
  EXPECT_EQ(std::string(CharaFxKindNames[15]), ByteText({0x82, 0xDA, 0x82, 0xA9, 0x82, 0xB5}));       // 16 ぼかし
  EXPECT_EQ(std::string(ScrFxKindNames[2]),
            ByteText({0x90, 0x55, 0x93, 0xAE, 0x81, 0x69, 0x8F, 0x63, 0x81, 0x6A}));                   // 3 振動（縦）
  EXPECT_EQ(std::string(ScrFxKindNames[3]), std::string(CharaFxKindNames[1]));   // 分割（横）
  EXPECT_EQ(std::string(ScrFxKindNames[9]), std::string(CharaFxKindNames[9]));   // 円
  EXPECT_EQ(std::string(ScrFxKindNames[12]), std::string(CharaFxKindNames[14]));  // モザイク

  EXPECT_EQ(std::string(WorldEntryKindNames[2]), ByteText({0x95, 0xC7}));  // 壁
  EXPECT_EQ(std::string(WorldClearActionNames[1]), ByteText({'2', 0x8E, 0xFC, 0x96, 0xDA, 0x82, 0xD6, 0x93, 0xCB, 0x93, 0xFC}));
  EXPECT_EQ(std::string(WorldClearActionNames[0]), std::string(ScaleNames[0]));  // しない
  EXPECT_EQ(std::string(SwordPosNames[1]), ByteText({0x8C, 0xE3}));                  // 後
  EXPECT_EQ(std::string(SwordPosNames[3]), std::string(DirModeNames[7]));         // 下
}

}  // namespace records_flow_vocab_test
