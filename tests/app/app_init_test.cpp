/*
 * Checks the steps of the start-up: settling the screen mode, building the sound table, turning a
 * stage argument into a game path, choosing the renderer and starting a named stage. The first
 * three call one function with varied inputs. The last two work through globals such as IniSetting
 * and SceneMgr, and put hooks in place of the dialog and the stage start, so that a test sets the
 * answer and sees what was passed.
 */
#include "app/app_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/boot_data.h"
#include "core/ini_setting.h"
#include "app/scene_mgr.h"
#include "core/test_play_flag.h"
#include "audio/dsound.h"
#include "fixtures/byte_builder.h"
#include "host/message_box.h"
#include "ja_text.h"
#include "records/database.h"
#include "records/save_data.h"
#include "records/system_data.h"
#include "scratch_dir.h"

namespace app_app_init_test {

// Each row holds the nine inputs of a request, then the depth, vsync and error wanted. A depth of
// 0 and a vsync of 2 ask for the automatic choice. A refused mode still reports the depth asked
// for: 24 bits in a window comes back as 24 with an error. An accepted mode has a null error.
TEST(ScreenMode, ResolvesDepthAndVSyncAndRefusesWhatCannotRun) {
  struct Case {
    int d3d, window, bpp, vsync, desktop, os6, autoD3D, autoDD, colorMode;
    int wantBpp, wantVSync;
    const char* error;
  } cases[] = {
      // In a window: the desktop's depth, no vsync with DirectDraw.
      {0, 1, 0, 2, 32, 0, 0, 0, 0, 32, 0, nullptr},
      {1, 1, 0, 2, 32, 0, 0, 0, 0, 32, 1, nullptr},
      {1, 1, 16, 0, 32, 0, 0, 0, 0, 16, 0, ja::ScreenModeWindowBad},
      {1, 1, 24, 0, 32, 0, 0, 0, 0, 24, 0, ja::ScreenModeBad},
      {0, 1, 8, 0, 32, 0, 0, 0, 0, 8, 0, ja::ScreenModeBad},
      {0, 1, 8, 0, 8, 0, 0, 0, 0, 8, 0, ja::ScreenModeBad},  // never 8 bits in a window
      // Full-screen DirectDraw: the project's automatic depth.
      {0, 0, 0, 0, 32, 0, 0, 2, 0, 8, 0, nullptr},
      {0, 0, 0, 0, 32, 0, 0, 2, 1, 32, 0, nullptr},
      {0, 0, 0, 0, 32, 0, 0, 1, 1, 16, 0, nullptr},
      {0, 0, 8, 0, 32, 0, 0, 0, 1, 8, 0, ja::ScreenModeBad},  // 8 bits only for palette projects
      // Automatic vsync in full-screen DirectDraw follows the system's age.
      {0, 0, 32, 2, 32, 0, 0, 0, 0, 32, 1, nullptr},
      {0, 0, 32, 2, 32, 1, 0, 0, 0, 32, 0, nullptr},
      // Full-screen Direct3D.
      {1, 0, 0, 3, 32, 0, 1, 0, 0, 16, 1, nullptr},
      {1, 0, 0, 0, 32, 0, 0, 0, 0, 32, 0, nullptr},
      {1, 0, 8, 0, 32, 0, 0, 0, 0, 8, 0, ja::ScreenModeBad},
      {1, 0, 24, 0, 32, 0, 0, 0, 0, 24, 0, ja::ScreenModeBad},
  };
  for (const Case& c : cases) {
    ScreenModeRequest r{c.d3d, c.window, c.bpp, c.vsync, c.desktop, c.os6, c.autoD3D, c.autoDD, c.colorMode};
    ScreenMode m = ResolveScreenMode(r);
    SCOPED_TRACE(testing::Message() << "D" << c.d3d << " W" << c.window << " B" << c.bpp << " V" << c.vsync);
    EXPECT_EQ(m.nBpp, c.wantBpp);
    EXPECT_EQ(m.nVSync, c.wantVSync);
    EXPECT_EQ(m.error, c.error);
  }
}

TEST(SoundTable, SystemSoundsFirstThenTheDatabase) {
  cSystemData savedSys = SystemData;
  cVector<cSoundDef> savedSounds = Database.m_vSound;
  for (int i = 0; i < 17; ++i) SystemData.m_vSoundFiles.At(i) = "se\\sys" + std::to_string(i) + ".wav";
  for (int records : {0, 1, 3}) {
    Database.m_vSound.assign(static_cast<size_t>(records), cSoundDef());
    for (int k = 0; k < records; ++k) Database.m_vSound.At(k).m_strFile = "se\\db" + std::to_string(k) + ".wav";
    BuildSoundTable();
    SCOPED_TRACE(records);
    // The 17 system sounds fill entries 0 to 16, and database record 0 gets no entry, so record 1
    // follows at 17. Zero records and one record both give 17 entries, three give 19.
    int want = std::max(records, 1) + 16;
    ASSERT_EQ(static_cast<int>(SoundNames.size()), want);
    EXPECT_EQ(static_cast<int>(SoundBuf.size()), want);
    EXPECT_EQ(SoundNames.At(16).strFile, "se\\sys16.wav");
    if (records > 1) {
      EXPECT_EQ(SoundNames.At(17).strFile, "se\\db1.wav");  // database sound 1
    }
    for (const DSSOUNDINFO& e : SoundNames) {
      EXPECT_EQ(e.nCopies, 1);
      EXPECT_EQ(e.nVolume, 0);
      EXPECT_EQ(e.nFlag, 1);
    }
  }
  SystemData = savedSys;
  Database.m_vSound = savedSounds;
  SoundNames.clear();
  SoundBuf.clear();
}

// The argument comes as UTF-8 with forward slashes and leaves as Shift-JIS with backslashes. A
// path under the project folder becomes relative to it, and one outside keeps its full form.
TEST(StageArg, BecomesAGamePathOrIsRefused) {
  struct Case {
    const char* arg;
    bool ok;
    const char* want;
  } cases[] = {
      {"data/stg4/a.stg4", true, "data\\stg4\\a.stg4"},
      {"/games/p/data/stg4/a.stg4", true, "data\\stg4\\a.stg4"},  // inside the project
      {"/elsewhere/a.stg4", true, "\\elsewhere\\a.stg4"},
      {"/games/pp/a.stg4", true, "\\games\\pp\\a.stg4"},            // a sibling, not inside
      {"data/\xe3\x81\x82.stg4", true, "data\\\x82\xa0.stg4"},     // Shift-JIS
      {"data/\xf0\x9f\x98\x80.stg4", false, ""},                    // nothing Shift-JIS has
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(StageArgToGamePath(c.arg, "/games/p", out), c.ok) << c.arg;
    if (c.ok) {
      EXPECT_EQ(out, c.want) << c.arg;
    }
  }
  std::string out;
  // 259 characters is the longest path accepted; one more is refused whole.
  EXPECT_TRUE(StageArgToGamePath(std::string(259, 'a'), "/games/p", out));
  EXPECT_FALSE(StageArgToGamePath(std::string(260, 'a'), "/games/p", out));  // would name another file
}

// Starts each test with default boot and ini settings and puts the hooks back afterwards, since a
// replaced hook would otherwise stay in force for the tests that follow.
class StartUpSteps : public apptest::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    saved_ = gAppInitHooks;
    BootData = cBootData();
    IniSetting = cIniSetting();
    dialogs_ = 0;
  }
  void TearDown() override {
    gAppInitHooks = saved_;
    BootData = cBootData();
    IniSetting = cIniSetting();
    bTestPlay.store(0);
    SceneMgr = cSceneMgr();
    ScratchDirTest::TearDown();
  }
  // The tests vary two of the five numbers: the third is the renderer, 1 for Direct3D, and a 1 in
  // the fourth lets it be taken without asking.
  static void WriteBoot(int d3d, int noAsk) {
    WriteText("user_data/Boot.dat", fixture::ByteBuilder().I32(816).I32(2).I32(d3d).I32(noAsk).I32(0).AsString());
  }
  AppInitHooks saved_;
  // The hook lambdas capture nothing, so what they count, answer or record has to be static.
  static inline int dialogs_ = 0;
  static inline int dialogAnswer_ = 1;
  static inline std::string started_;
};

TEST_F(StartUpSteps, RendererChoice) {
  gAppInitHooks.startDialog = [] { return ++dialogs_, dialogAnswer_; };
  struct Case {
    // Settings 0 and 1 name the renderer outright. Setting 2 looks in Boot.dat and asks only when
    // the file is absent or does not rule the question out. A cancelled dialog makes
    // ChooseRenderer fail and leaves the setting as it was, 3 in the last row.
    int setting;
    bool bootFile;
    int bootD3D, bootNoAsk, answer;
    bool ok;
    int dialogs, direct3D;
  } cases[] = {
      {0, true, 1, 1, 1, true, 0, 0},   // 0 and 1 never read Boot.dat
      {1, true, 0, 1, 1, true, 0, 1},
      {2, true, 0, 1, 1, true, 0, 0},   // not asked: Boot.dat's renderer
      {2, true, 1, 1, 1, true, 0, 1},
      {2, false, 0, 0, 1, true, 1, 1},  // no file: asked, Direct3D by default
      {2, true, 0, 0, 1, true, 1, 0},
      {3, false, 0, 0, 0, false, 1, 3},  // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Direct3D=" << c.setting << " file " << c.bootFile);
    // The file of the case before must go, or a case meant to have none would read it. With
    // nothing to delete, remove just returns false.
    std::filesystem::remove("user_data/Boot.dat");
    if (c.bootFile) WriteBoot(c.bootD3D, c.bootNoAsk);
    BootData = cBootData();
    IniSetting.Direct3D = c.setting;
    dialogs_ = 0;
    dialogAnswer_ = c.answer;
    EXPECT_EQ(ChooseRenderer(), c.ok);
    EXPECT_EQ(dialogs_, c.dialogs);
    EXPECT_EQ(IniSetting.Direct3D, c.direct3D);
  }
}

// All three names lead to x.stg4_816: the plain name, which is not on disk, the older version, and
// even a name with another extension. The number after the underscore decides which is newest, 816
// over 700.
TEST_F(StartUpSteps, StageNamedAtStartTakesTheNewestVersionAndStartsATestPlay) {
  std::filesystem::create_directories("data/stg4");
  WriteText("data/stg4/x.stg4_700", "old");
  WriteText("data/stg4/x.stg4_816", "new");
  gAppInitHooks.startFromStageFile = [](const std::string& path, int) { return started_ = path, 1; };
  for (const char* named : {"data\\stg4\\x.stg4", "data\\stg4\\x.stg4_700", "data\\stg4\\x.txt"}) {
    SCOPED_TRACE(named);
    IniSetting.FreeStage = named;
    SceneMgr = cSceneMgr();
    started_.clear();
    // Set to 1 so that the 0 expected below shows StartNamedStage clearing it.
    SaveData.m_bMultiPart = 1;
    ASSERT_TRUE(StartNamedStage());
    EXPECT_EQ(started_, "data\\stg4\\x.stg4_816");
    EXPECT_EQ(bTestPlay.load(), 1);
    EXPECT_EQ(SaveData.m_bMultiPart, 0);
    EXPECT_EQ(SceneMgr.m_nGenre, 2);
    EXPECT_EQ(SceneMgr.m_bRanking, 1);
    EXPECT_EQ(SceneMgr.m_nPlayMode, 3);
    EXPECT_EQ(SceneMgr.m_nScene, kSceneStage);
    EXPECT_EQ(SceneMgr.m_nPrevScene, 0);
  }
  // A stage that fails to start stops the start-up; one that does not exist does not.
  gAppInitHooks.startFromStageFile = [](const std::string&, int) { return 0; };
  IniSetting.FreeStage = "data\\stg4\\x.stg4";
  EXPECT_FALSE(StartNamedStage());
  IniSetting.FreeStage = "data\\stg4\\none.stg4";
  SceneMgr = cSceneMgr();
  EXPECT_TRUE(StartNamedStage());
  EXPECT_EQ(IniSetting.FreeStage, "");
  EXPECT_EQ(SceneMgr.m_nScene, kSceneTitle);
  // ...and says so in an error box naming the path as paths read here.
  std::vector<host::ShownBox> boxes = host::TakeShownBoxes();
  // Calling back() on an empty vector is undefined, so the test stops here first. Only the last
  // box is compared, because earlier steps may have shown some too.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().request.text, "「data/stg4/none.stg4」の読み込みに失敗しました！");
}

// A name that is there but that no stage file of any version goes by (a
// folder, a file named otherwise) cannot be read as a stage: the start stops
// in the words of a stage read that failed, without trying to read it.
TEST_F(StartUpSteps, ANameNoStageFileGoesByIsAFailedReadInWords) {
  std::filesystem::create_directories("data/stg4/folder");
  WriteText("data/stg4/plain", "a stage by another name");
  static int starts;
  gAppInitHooks.startFromStageFile = [](const std::string&, int) { return ++starts, 1; };
  for (const char* named : {"data\\stg4\\folder", "data\\stg4\\plain"}) {
    SCOPED_TRACE(named);
    // Counted afresh for each name, so the 0 expected below shows that this name never reached the
    // stage start.
    starts = 0;
    // Drops the boxes of earlier steps, so the single box counted below belongs to this name.
    host::TakeShownBoxes();
    IniSetting.FreeStage = named;
    EXPECT_FALSE(StartNamedStage());
    EXPECT_EQ(starts, 0);
    std::string shown = named;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    const std::vector<host::ShownBox> boxes = host::TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "ステージファイル " + shown + " の読み込みに失敗しました！");
  }
}

}  // namespace app_app_init_test
