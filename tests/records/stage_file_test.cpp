// Stage files on disk: the trailer check, the reader thread and its caller's
// queue, the failure messages, the copy for stage starts, and replay files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include "fixtures/proc_self.h"
#include "core/window_messages.h"
#include "flow_fixtures.h"
#include "host/close_request.h"
#include "host/cp932.h"
#include "host/message_queue.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/stage_start.h"
#include "user_file_env.h"

namespace records_stage_file_test {

using fixture::ByteBuilder;

cCharaDef Hero() {
  cCharaDef c;
  c.m_nGraphicNo = 3;
  c.m_nControl = 0;
  return c;
}

// A stage file of version v with one placed character (the hero unless told
// otherwise) and everything else empty; `tail` replaces the end marker.
ByteBuilder StageFileAt(uint32_t v, int width, bool bHero = true, int64_t tail = kStageEndMarker, int height = 0) {
  cStageData s;
  s.m_nWidth = width;
  s.m_nHeight = height;
  ByteBuilder b;
  b.I32(v);
  fixture::BasePartAt(b, s, v);
  b.I32(5).I32(1).I32(1).I32(1).I32(1).I32(1);
  for (auto& a : s.m_vArea) fixture::BasePartAt(b, a, v);
  b.I32(0).I32(0).I32(0).I32(0);
  // One placed character, after its int32 0; old files hold 35 inherit flags.
  cCharaDef c = Hero();
  if (!bHero) c.m_nControl = 1;
  b.I32(1).I32(0);
  fixture::BasePartAt(b, c, v);
  const int flags = v < 201 ? 35 : 37;
  b.I16(0).I16(0).I32(0).I32(flags).Fill(static_cast<size_t>(flags)).I32(0).I32(0);
  b.I32(0);
  b.I32(1);
  cBgLayer layer;
  layer.m_strImage = "sky.bmp";
  fixture::BasePartAt(b, layer, v);
  b.I32(1);
  cNameRec name;
  name.m_strName = "n0";
  fixture::BasePartAt(b, name, v);
  if (v >= 173) b.I32(tail);
  return b;
}

class StageFileTest : public fixture::UserFileTest {
 protected:
  void SetUp() override {
    UserFileTest::SetUp();
    StageData = cStageData();
    StageData_Org = cStageData();
    SetStageErrorBoxSink([this](const std::string& text) { m_boxes.push_back(host::Cp932ToUtf8(text)); });
  }
  void TearDown() override {
    SetStageErrorBoxSink(nullptr);
    StageData = cStageData();
    StageData_Org = cStageData();
    UserFileTest::TearDown();
  }
  std::vector<std::string> m_boxes;
};

TEST_F(StageFileTest, TrailerFromVersion174) {
  Write("data/stg4/old.stg4_173", StageFileAt(173, 40, true, 42));
  Write("data/stg4/bad.stg4_174", StageFileAt(174, 40, true, 42));
  Write("data/stg4/good.stg4_174", StageFileAt(174, 41));
  StageData.m_nWidth = 7;
  const int closes = host::CloseRequestCount();

  EXPECT_EQ(LoadStageFile("data\\stg4\\bad.stg4_174", 0, nullptr), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "ステージファイル data/stg4/bad.stg4_174 が破損しています！");
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
  EXPECT_EQ(StageData.m_nWidth, 7);

  EXPECT_EQ(LoadStageFile("data\\stg4\\old.stg4_173", 0, nullptr), 1);
  EXPECT_EQ(StageData.m_nWidth, 40);
  EXPECT_EQ(LoadStageFile("data\\stg4\\good.stg4_174", 0, nullptr), 1);
  EXPECT_EQ(StageData.m_nWidth, 41);
  EXPECT_EQ(m_boxes.size(), 1u);
}

// A file is judged from its ends before it is read: a stage followed by a
// hole to 255 MB does not end in the marker (read whole, it took 5 s and
// 529 MB before the refusal) and is refused as damaged, and one beyond any
// data file's size (256 MB) fails its read; neither reads what lies between.
// A file's size is no sign of damage below that: a stage padded before its
// marker past 64 MB and 1 KB a cell is read (what follows the records is
// never looked at), as legal stages with long texts are that large.
TEST_F(StageFileTest, AFileIsJudgedFromItsEndsBeforeItIsRead) {
  constexpr const char* kDamaged = "ステージファイル data/stg4/pad.stg4_816 が破損しています！";
  constexpr const char* kReadFailed = "ステージファイル data/stg4/pad.stg4_816 の読み込みに失敗しました！";
  struct Case {
    const char* what;
    long long size;  // the padded file's size
    bool marker;     // the marker ends the padding
    const char* box;  // null: it loads
  } cases[] = {
      {"no marker", 255LL << 20, false, kDamaged},
      {"past 64 MB and 1 KB a cell", (64LL << 20) + 40 * 15 * 1024 + 1, true, nullptr},
      {"past any data file's size", (256LL << 20) + 1, true, kReadFailed},
  };
  const std::string path = "data/stg4/pad.stg4_816";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_boxes.clear();
    StageData = cStageData();
    const ByteBuilder body = StageFileAt(816, 40, true, kStageEndMarker, 15);
    Write(path, c.marker ? body.Truncated(body.Size() - 4) : body);
    std::filesystem::resize_file(path, static_cast<uintmax_t>(c.size - (c.marker ? 4 : 0)));
    if (c.marker) {
      ByteBuilder marker;
      marker.I32(kStageEndMarker);
      std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(marker.Data().data()), 4);
    }
    ASSERT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(c.size));
    const long long before = fixture::BytesRead();
    EXPECT_EQ(LoadStageFile("data\\stg4\\pad.stg4_816", 0, nullptr), c.box ? 0 : 1);
    if (!c.box) {
      EXPECT_TRUE(m_boxes.empty());
      EXPECT_EQ(StageData.m_nWidth, 40);
      continue;
    }
    EXPECT_LT(fixture::BytesRead() - before, 1 << 20);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], c.box);
  }
  std::filesystem::remove(path);
}

TEST_F(StageFileTest, FailuresLeaveTheStageInPlay) {
  ByteBuilder good = StageFileAt(816, 40);
  ByteBuilder damaged = good.Truncated(200).I32(kStageEndMarker);  // a good tail on a cut body
  Write("data/stg4/cut.stg4_816", damaged);
  std::filesystem::create_directory("data/stg4/表");  // CP932 95 5C: its second byte is a backslash
  Write("data/stg4/表/cut.stg4_816", damaged);
  ByteBuilder tooNew = StageFileAt(816, 40);
  tooNew.Data()[1] = 0x04;  // version 1072
  Write("data/stg4/new.stg4_816", tooNew);
  StageData.m_nWidth = 7;
  StageData.m_vPlacedBlocks.resize(3);

  const struct {
    const char* path;
    const char* box;
  } cases[] = {
      {"data\\stg4\\missing.stg4_816", "ステージファイル data/stg4/missing.stg4_816 の読み込みに失敗しました！"},
      {"data\\stg4\\cut.stg4_816", "ステージファイル data/stg4/cut.stg4_816 の読み込みに失敗しました！"},
      {"data\\stg4\\new.stg4_816", "ステージファイル data/stg4/new.stg4_816 の読み込みに失敗しました！"},
      {"data\\stg4\\\x95\x5C\\cut.stg4_816", "ステージファイル data/stg4/表/cut.stg4_816 の読み込みに失敗しました！"},
  };
  for (const auto& c : cases) {
    m_boxes.clear();
    EXPECT_EQ(LoadStageFile(c.path, 0, &StageData_Org), 0) << c.path;
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], c.box);
    EXPECT_EQ(StageData.m_nWidth, 7);
    EXPECT_EQ(StageData.m_vPlacedBlocks.size(), 3u);
  }
  // Find-version mode without any versioned file: 0 and no message.
  m_boxes.clear();
  EXPECT_EQ(LoadStageFile("data\\stg4\\missing.stg4", 1, nullptr), 0);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(StageData.m_bFindVersion, 1);
}

// A read that runs out of memory is no damaged file: it throws
// std::bad_alloc for the caller's thread to tell as memory, shows no box
// about the file, and leaves the stage in play as it was. Twenty thousand
// placed characters are some 3 MB on disk and far more than 40 MB loaded.
TEST_F(StageFileTest, AReadThatRunsOutOfMemoryIsNoDamagedFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators end the process when memory runs out";
#endif
  {
    cStageData big;
    big.m_nWidth = 40;
    big.m_vPlacedCharas.push_back(Hero());
    cCharaDef other = Hero();
    other.m_nControl = 1;
    big.m_vPlacedCharas.resize(20000, other);
    ASSERT_EQ(big.SaveToFile("data\\stg4\\big.stg4_816"), 1);
  }
  StageData.m_nWidth = 7;
  // In a process of its own: one that ran readers before keeps their
  // threads' memory for the next.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 2: loaded; 3: told as a file that cannot be read; 4: a box or a changed stage.
  auto load = [this] {
    const rlim_t limit = fixture::AddressSpaceBytes() + (40u << 20);
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(5);
    try {
      ::_exit(LoadStageFile("data\\stg4\\big.stg4_816", 0, &StageData_Org) ? 2 : 3);
    } catch (const std::bad_alloc&) {
      ::_exit(m_boxes.empty() && StageData.m_nWidth == 7 ? 0 : 4);
    }
  };
  EXPECT_EXIT(load(), ::testing::ExitedWithCode(0), "");
}

TEST_F(StageFileTest, NoHeroClosesTheGame) {
  Write("data/stg4/empty.stg4_816", StageFileAt(816, 40, false));
  const int closes = host::CloseRequestCount();
  EXPECT_EQ(LoadStageFile("data\\stg4\\empty.stg4_816", 0, &StageData_Org), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "主人公が配置されていないのでプレイできません！");
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
}

TEST_F(StageFileTest, FindVersionAndTheCopyForStageStarts) {
  Write("data/stg4/c01-1.stg4_100", StageFileAt(816, 30));
  Write("data/stg4/c01-1.stg4_816", StageFileAt(816, 50));
  StageData_Org.m_vPalBlocks.resize(4);
  StageData_Org.m_vPlacedCharas.resize(2);
  ASSERT_EQ(LoadStageFile("data\\stg4\\c01-1.stg4", 1, &StageData_Org), 1);
  EXPECT_EQ(StageData.m_strLoadPath, "data\\stg4\\c01-1.stg4_816");
  EXPECT_EQ(StageData.m_nWidth, 50);
  EXPECT_EQ(StageData.m_bLoaded, 1);
  EXPECT_EQ(StageData.FindHero(), 0);
  EXPECT_EQ(StageData.m_vPalBlocks.size(), 2u);

  EXPECT_EQ(StageData_Org.m_nWidth, 50);
  EXPECT_EQ(StageData_Org.m_vBgLayers.At(0).m_strImage, "sky.bmp");
  EXPECT_EQ(StageData_Org.m_vNames.At(0).m_strName, "n0");
  EXPECT_EQ(StageData_Org.m_vArea[4].m_nLeft, 10);
  EXPECT_EQ(StageData_Org.m_vRankKinds.size(), 5u);
  // The palettes as loaded (every attempt starts from them); no placements.
  EXPECT_EQ(StageData_Org.m_vPalBlocks.size(), 2u);
  EXPECT_EQ(StageData_Org.m_vPalCharas.size(), 2u);
  EXPECT_EQ(StageData_Org.m_vPalItems.size(), 2u);
  EXPECT_TRUE(StageData_Org.m_vPlacedCharas.empty());
  EXPECT_TRUE(m_boxes.empty());
}

// The caller's queue while the reader runs: a quit ends the wait and stays
// posted; a close for the window thread is handled after the call.
TEST_F(StageFileTest, CallerQueueDuringTheRead) {
  Write("data/stg4/a.stg4_816", StageFileAt(816, 40));
  StageData.m_nWidth = 7;
  std::thread game([] {
    host::MessageQueue q;
    q.BindToCurrentThread();
    q.PostQuit(0);
    EXPECT_EQ(LoadStageFile("data\\stg4\\a.stg4_816", 0, nullptr), 0);
    EXPECT_TRUE(q.QuitRequested());
    EXPECT_TRUE(q.HasPosted(host::kMsgQuit));
    q.Unbind();
  });
  game.join();
  EXPECT_EQ(StageData.m_nWidth, 7);

  // The window thread: its other messages are served, a close waits for the read.
  host::MessageQueue main;
  main.BindToCurrentThread();
  std::vector<uint32_t> served;
  SetStageLoadWindow(&main, [&](const host::Message& m) { return served.push_back(m.msg), intptr_t{0}; });
  main.Post(WM_CLOSE);
  main.Post(WM_USER + 5, 1, 0);
  EXPECT_EQ(LoadStageFile("data\\stg4\\a.stg4_816", 0, nullptr), 1);
  EXPECT_TRUE(main.HasPosted(WM_CLOSE));
  EXPECT_EQ(served, (std::vector<uint32_t>{WM_USER + 5}));
  SetStageLoadWindow(nullptr, nullptr);
  main.Unbind();
  EXPECT_EQ(StageData.m_nWidth, 40);
}

TEST_F(StageFileTest, ReplayFileRoundTrip) {
  Write("data/stg4/a.stg4_816", StageFileAt(816, 40));
  ASSERT_EQ(LoadStageFile("data\\stg4\\a.stg4_816", 0, &StageData_Org), 1);
  StageData.m_nScrollSpeedX = 99;  // play changed the stage in play; the file takes the loaded header
  StageData.m_vPlacedItems.resize(2);
  // An arrangement rewrote a palette item's list; the file takes the list as loaded.
  StageData.m_vPalItems.At(1).m_vCmd.emplace_back();
  cReplayData rec;
  rec.m_nSeed = 77;
  for (int i = 0; i < 30; ++i) rec.Record(static_cast<uint16_t>(i / 10), 1);
  cSaveData save;
  save.m_nScore = 1234;
  ASSERT_EQ(SaveReplayFile(rec, "user_data\\rpl4\\a.rpl4_816", StageData, StageData_Org, save), 1);

  cStageData stage, copy;
  cReplayData rec2;
  cSaveData save2;
  ASSERT_EQ(LoadReplayFile(rec2, "user_data\\rpl4\\a.rpl4_816", stage, &copy, save2), 1);
  EXPECT_EQ(stage.m_nScrollSpeedX, 0);
  EXPECT_EQ(stage.m_vPlacedItems.size(), 2u);
  EXPECT_TRUE(stage.m_vPalItems.At(1).m_vCmd.empty());
  EXPECT_EQ(copy.m_nWidth, 40);
  EXPECT_EQ(copy.m_vNames.At(0).m_strName, "n0");
  EXPECT_EQ(rec2.m_nSeed, 77);
  EXPECT_EQ(rec2.m_vDirRun, (cVector<int32_t>{10, 10, 10}));
  EXPECT_EQ(rec2.m_nFileVersion, 816u);
  EXPECT_EQ(save2.m_nScore, 1234);

  // Saved again from what was read, the file is the same byte for byte.
  ASSERT_EQ(SaveReplayFile(rec2, "user_data\\rpl4\\b.rpl4_816", stage, copy, save2), 1);
  EXPECT_TRUE(Read("user_data/rpl4/a.rpl4_816") == Read("user_data/rpl4/b.rpl4_816"));
}

TEST_F(StageFileTest, ReplayFilesOfOldVersionsAndDamagedOnes) {
  // 172: the stage, the recorder, no progress record.
  ByteBuilder old = StageFileAt(172, 33);
  old.I32(1).I32(5).I32(0).I32(1).I16(1).I32(1).I16(2).I32(1).I32(4).I32(1).I32(4);
  Write("user_data/rpl4/old.rpl4_172", old);
  cStageData stage;
  cReplayData rec;
  cSaveData save;
  save.m_nScore = 55;
  ASSERT_EQ(LoadReplayFile(rec, "user_data\\rpl4\\old.rpl4_172", stage, nullptr, save), 1);
  EXPECT_EQ(stage.m_nWidth, 33);
  EXPECT_EQ(rec.m_nSeed, 5);
  EXPECT_EQ(rec.m_nFileVersion, 172u);
  EXPECT_EQ(save.m_nScore, 55);

  // Damaged replays change nothing.
  cSaveData progress;
  cWriter pw;
  progress.Save(pw);
  ByteBuilder recorder;
  recorder.I32(1).I32(9).I32(0).I32(1).I16(1).I32(1).I16(2).I32(1).I32(4).I32(1).I32(4);
  auto replay = [&](ByteBuilder stageBytes, const ByteBuilder& rec) {
    return stageBytes.Append(rec).Bytes(pw.Data());
  };
  ByteBuilder badRun;
  badRun.I32(1).I32(9).I32(0).I32(1).I16(1).I32(1).I16(2).I32(1).I32(0).I32(1).I32(4);
  const ByteBuilder cases[] = {
      replay(StageFileAt(816, 40, true, 1), recorder),  // no end marker
      replay(StageFileAt(816, 40, false), recorder),    // no hero
      replay(StageFileAt(816, 40), badRun),             // a run of 0 frames
      replay(StageFileAt(816, 40), recorder).Truncated(2000),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Write("user_data/rpl4/bad.rpl4_816", cases[i]);
    EXPECT_EQ(LoadReplayFile(rec, "user_data\\rpl4\\bad.rpl4_816", stage, nullptr, save), 0) << i;
    EXPECT_EQ(stage.m_nWidth, 33);
    EXPECT_EQ(rec.m_nSeed, 5);
    EXPECT_EQ(save.m_nScore, 55);
  }
  Write("user_data/rpl4/good.rpl4_816", replay(StageFileAt(816, 40), recorder));
  EXPECT_EQ(LoadReplayFile(rec, "user_data\\rpl4\\good.rpl4_816", stage, nullptr, save), 1);
  EXPECT_EQ(rec.m_nSeed, 9);
}

// A stage start after play changed the stage in play: the loaded copy's parts
// come back, palettes and placements stay, the carried status reaches the hero.
TEST(StageStart, RestoresFromTheLoadedCopy) {
  cStageData org;
  org.m_nScrollSpeedX = 3;
  org.m_nHitLevel = 15;
  org.m_bCarryIn = 1;
  org.m_vNames[5].m_strName = "five";
  cStageData stage = org;
  stage.m_vPlacedCharas = {cCharaDef(), Hero()};
  stage.m_nScrollSpeedX = 40;
  stage.m_vNames[5].m_strName = "changed";
  stage.m_vBgLayers[0].m_dPosX = 99;

  SaveRules = cSaveRules{};
  SaveRules.vCarryFlags[13] = 1;
  cSaveData save;
  cCharaDef carried = Hero();
  carried.m_nMaxHP = 77;
  save.StoreCarriedStatus(0, carried, 0, 0, 0, 0, 0, 0, 0, 0);
  save.m_nResult1 = 5;
  save.m_vVars.At(1000) = 8;

  EXPECT_EQ(PrepareStageStart(stage, org, save, 1, 1), 1);
  EXPECT_EQ(stage.m_nScrollSpeedX, 3);
  EXPECT_EQ(stage.m_vNames.At(5).m_strName, "five");
  EXPECT_EQ(stage.m_vBgLayers.At(0).m_dPosX, 0);
  EXPECT_EQ(stage.m_vPlacedCharas.size(), 2u);
  EXPECT_EQ(stage.m_nSubSteps, 5);
  EXPECT_EQ(stage.m_vPlacedCharas.At(1).m_nMaxHP, 77);
  EXPECT_EQ(save.m_nResult1, 0);
  EXPECT_EQ(save.m_vVarsSnap.At(1000), 8);
  SaveRules = cSaveRules{};
}

}  // namespace records_stage_file_test
