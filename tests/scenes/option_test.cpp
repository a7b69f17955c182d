// The option scene: stepping values round their ranges, what a value does at
// once, cancelling, the music switch and Option.dat.
#include <gtest/gtest.h>

#include <fstream>

#include "audio/audio_test_util.h"
#include "audio/bgm.h"
#include "host/audio_mixer.h"
#include "scene_fixture.h"
#include "scenes/scene_option.h"
#include "core/text.h"
#include "core/log.h"

namespace scenes_option_test {

using scenetest::gRec;

std::vector<int> gPalettes;

class OptionTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    gPalettes.clear();
    SceneDraw().setupPalette = [](int v) { gPalettes.push_back(v); };
  }
  cSceneOption* Option() { return static_cast<cSceneOption*>(SceneMgr.m_pOption); }
  cSceneOption* Start(int fadeFrames = 10) {
    SceneMgr.m_nScene = kSceneOption;
    EXPECT_EQ(RunUntilState(1), fadeFrames);
    return Option();
  }
  // From the row list: down to `row`, button 1 (editing starts).
  void Edit(int row) {
    for (int i = 0; i < row; ++i) Tap(kDirDown);
    Tap(0, 1);
  }
  // Through the fade-out into the next scene (not yet run).
  void LeaveScene() {
    for (int i = 0; i < 12 && SceneMgr.m_nScene == kSceneOption; ++i) Frame();
  }
  // Back from the title's first frame into a new option scene.
  cSceneOption* Restart() {
    Frame();
    EXPECT_EQ(SceneMgr.m_pOption, nullptr);
    return Start(9);  // the title's one fade-in step is carried on
  }
};

TEST_F(OptionTest, ValuesStepRoundTheirRanges) {
  struct Case {
    int row;
    int32_t* field;
    int start;
    uint16_t dir;
    int value;
  } cases[] = {
      {0, &OptionData.m_nPaletteVariant, 23, kDirUp, 0},
      {0, &OptionData.m_nPaletteVariant, 0, kDirDown, 23},
      {1, &OptionData.m_bMusic, 1, kDirUp, 0},
      {2, &OptionData.m_nVolume, 0, kDirDown, 10},
      {2, &OptionData.m_nVolume, 4, kDirUp, 5},
      {3, &OptionData.m_nRankMode, 3, kDirUp, 0},
      {3, &OptionData.m_nRankMode, 9, kDirUp, 0},  // a stored value out of range
  };
  for (const Case& c : cases) {
    SceneMgr.DeleteScenes();
    *c.field = c.start;
    cSceneOption* o = Start();
    Edit(c.row);
    ASSERT_EQ(o->m_nSubState, 2) << c.row;
    Tap(c.dir);
    EXPECT_EQ(*c.field, c.value) << c.row << " from " << c.start;
    Tap(0, 1);  // kept
    EXPECT_EQ(o->m_nSubState, 1);
    EXPECT_EQ(*c.field, c.value);
    EXPECT_EQ(MenuCursor.Depth(), 1);
  }
  EXPECT_EQ(gPalettes, (std::vector<int>{0, 23}));
}

TEST_F(OptionTest, ImageShowsEveryRowAndItsValue) {
  OptionData.m_nPaletteVariant = 7;
  OptionData.m_bMusic = 0;
  OptionData.m_nVolume = 10;
  OptionData.m_nRankMode = 2;
  OptionData.m_strName = "abc";
  SystemData.m_vRankEntryModes.At(2) = "mode two";
  SceneMgr.m_nScene = kSceneOption;
  Frame();
  std::vector<std::string> values;
  for (const auto& d : Texts(kFont16))
    if (d.x == 208) values.push_back(d.text + "@" + std::to_string(d.y));
  EXPECT_EQ(values, (std::vector<std::string>{"7@96", "OFF@112", "10@128", "mode two@144", "abc@160"}));
  const std::string& title = SystemData.m_vTitleMenu.At(5).m_strText;
  const auto big = Texts(kFont32);
  ASSERT_FALSE(big.empty());
  EXPECT_EQ(big[0].text, title);
  EXPECT_EQ(big[0].x, 320 - 16 * SjisCharCount(title.c_str()));
}

TEST_F(OptionTest, CancelRestoresTheValueAndItsEffect) {
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  const audiotest::Bytes wav = audiotest::MakeWav({}, audiotest::Pcm16(std::vector<int16_t>(64, 1000)));
  std::ofstream("a.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                 static_cast<std::streamsize>(wav.size()));
  host::InvalidatePathCache();
  ASSERT_TRUE(DS_CreateSound(SoundBuf.At(2), "a.wav", 3, SoundVolumeTable[7]));
  auto volumes = [] {
    std::vector<int> v;
    for (int copy = 0; copy < 3; ++copy) v.push_back(DS_GetVolume(SoundBuf.At(2), copy));
    return v;
  };
  OptionData.m_nVolume = 1;
  OptionData.m_nPaletteVariant = 5;
  cSceneOption* o = Start();
  Edit(2);
  Tap(kDirDown);
  // Step 0 silences every copy, not copy 0 alone.
  EXPECT_EQ(volumes(), (std::vector<int>{-10000, -10000, -10000}));
  Tap(0, 2);
  EXPECT_EQ(OptionData.m_nVolume, 1);
  EXPECT_EQ(volumes(), (std::vector<int>{-3000, -3000, -3000}));
  EXPECT_EQ(o->m_nSubState, 1);

  // The palette: the variant of each step, then the old one again.
  MenuCursor.Current()->nRow = 0;
  Tap(0, 1);
  Tap(kDirUp);
  Tap(kDirUp);
  Tap(0, 2);
  EXPECT_EQ(OptionData.m_nPaletteVariant, 5);
  EXPECT_EQ(gPalettes, (std::vector<int>{6, 7, 5}));
  DS_ReleaseSound(SoundBuf.At(2));
  DS_Release();
  host::GetMixer().Reset();
}

TEST_F(OptionTest, LeavingWritesTheFileAndSwitchesTheMusic) {
  Bgm.Init(1, SystemOggRows, SystemMidiRows, kSystemMusicCount);
  ASSERT_EQ(Bgm.m_bOpen, 1);
  OptionData.m_bMusic = 1;
  OptionData.m_nVolume = 3;
  Start();
  Edit(1);
  Tap(kDirDown);  // music off
  Tap(0, 1);
  Tap(0, 2);      // back to the title
  ASSERT_EQ(Option()->m_nState, 2);
  SceneMgr.m_nMusicMemo = 99;
  LeaveScene();
  EXPECT_EQ(SceneMgr.m_nScene, kSceneTitle);
  EXPECT_EQ(SceneMgr.m_nPrevScene, kSceneOption);
  EXPECT_EQ(Bgm.m_bOpen, 0);
  cOptionData saved;
  host::InvalidatePathCache();
  ASSERT_EQ(saved.LoadFromFile(kOptionPath), 1);
  EXPECT_EQ(saved.m_bMusic, 0);
  EXPECT_EQ(saved.m_nVolume, 3);

  // Music on again: the players start and the title asks for its music at once.
  SceneMgr.m_nMusicMemo = SystemData.m_vMusic.At(0);
  Restart();
  Edit(1);
  ASSERT_EQ(Option()->m_nSubState, 2);
  Tap(kDirUp);
  Tap(0, 1);
  Tap(0, 2);
  ASSERT_EQ(Option()->m_nState, 2);
  gRec.music.clear();
  LeaveScene();
  EXPECT_EQ(Bgm.m_bOpen, 1);
  Frame();  // the title's first frame
  EXPECT_EQ(gRec.music, std::vector<uintptr_t>{0});
  ASSERT_EQ(saved.LoadFromFile(kOptionPath), 1);
  EXPECT_EQ(saved.m_bMusic, 1);
  Bgm.Release();
}

TEST_F(OptionTest, FileWrittenAtEveryLeaveAndAFailedWriteIsLogged) {
  InitReportLog("Report_Game.txt");
  Start();
  Tap(0, 2);
  LeaveScene();
  host::InvalidatePathCache();
  EXPECT_TRUE(std::filesystem::exists("user_data/Option.dat"));
  // No folder to write into: the options stay for the run, one log line.
  std::filesystem::remove_all("user_data");
  std::ofstream("user_data") << "x";
  host::InvalidatePathCache();
  OptionData.m_strName = "longer name";
  Restart();
  Tap(0, 2);
  LeaveScene();
  EXPECT_EQ(SceneMgr.m_nScene, kSceneTitle);
  EXPECT_EQ(OptionData.m_strName, "longer name");
  std::ifstream log("Report_Game.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("Option.dat"), std::string::npos) << text;
  std::filesystem::remove("user_data");
}

TEST_F(OptionTest, NameEntryAsksTheWindowThreadAndRedraws) {
  Start();
  Edit(4);
  EXPECT_EQ(gRec.nameDialogs, 1);
  EXPECT_EQ(Option()->m_nSubState, 1);
  Edit(1);  // row 5: back
  EXPECT_EQ(Option()->m_nState, 2);
}

}  // namespace scenes_option_test
