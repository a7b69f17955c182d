// The checked element access as the play code meets it: an animation frame
// one past the end, a character-pointer list read at -1, and effects started
// with numbers the database does not hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/exit_status.h"
#include "core/log.h"
#include "draw/anim_seq.h"
#include "host/close_request.h"
#include "play/chara_effect.h"
#include "play/scr_effect.h"
#include "play/stage_chara.h"
#include "play/stage_obj.h"
#include "core/containers.h"
#include "records/effect_params.h"

namespace play_checked_access_test {

class PlayCheckedAccess : public ::testing::Test {
 protected:
  std::string dir, report;
  void SetUp() override {
    char tmpl[] = "/tmp/tw-playacc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    report = dir + "/Report_Game.txt";
    ASSERT_EQ(InitReportLog(report.c_str()), 1);
  }
  void TearDown() override {
    InitReportLog("");
    // A bad index ends the run as an error: the next test starts a run of its own.
    ResetExitStatus();
    std::filesystem::remove_all(dir);
  }
  std::string Report() const {
    std::ifstream f(report, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
};

TEST_F(PlayCheckedAccess, IndexAtTheSizeAndMinusOne) {
  cVector<AnimSeqFrame> frames = {{5, 3, 0}, {-2, 0, 0}};
  int closes = host::CloseRequestCount();
  AnimSeqFrame& f = frames.At(2);
  EXPECT_EQ(&f, &frames[0]);  // the frame loop carries on with element 0
  EXPECT_EQ(Report(), "err V[2] ( 2 , 12 )\r\n");

  cStageObj a;
  cList<cStageObj*> team = {&a};
  team.At(-1) = &a;  // whatever a caller leaves in the spare element...
  EXPECT_EQ(team.At(-1), nullptr);  // ...the next bad index reads a null pointer
  EXPECT_EQ(Report(), "err V[2] ( 2 , 12 )\r\nerr L[-1] ( 1 , 8 )\r\nerr L[-1] ( 1 , 8 )\r\n");
  EXPECT_EQ(host::CloseRequestCount(), closes + 3);
}

TEST_F(PlayCheckedAccess, TargetSlotOutOfRange) {
  cStageChara a, b;
  cCharaDef d;
  a.Reset(&d, 0, 0, 0);
  const int closes = host::CloseRequestCount();
  // A bad slot reports itself, and the frame goes on with slot 0.
  SetCharaTarget(a, 4, &b, 1);
  EXPECT_EQ(a.m_vTarget[0], &b);
  ASSERT_EQ(b.m_vLinkedBy.size(), 1u);
  EXPECT_EQ(b.m_vLinkedBy[0].nSlot, 0);  // the link names the slot really used
  EXPECT_EQ(Report().rfind("err V[4] ( 4 , ", 0), 0u);
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
  a.UnlinkAll();
}

// Character and screen effects of a database holding numbers 0-2: a number
// outside it is a bad index (reported, the program asked to close) and
// starts nothing; 0 is no effect and reports nothing.
TEST_F(PlayCheckedAccess, EffectsStartedWithUnknownNumbers) {
  const auto chara = CharaEffectParams, charaRev = CharaEffectParamsRev;
  const auto screen = ScrEffectParams, screenRev = ScrEffectParamsRev;
  CharaEffectParams.assign(3, cCharaEffectParam());
  CharaEffectParamsRev = CharaEffectParams;
  ScrEffectParams.assign(3, cScrEffectParam());
  ScrEffectParamsRev = ScrEffectParams;
  struct Case {
    int n, mode;
    bool reported;
    int started;
  } cases[] = {{3, 0, true, 0}, {3, 1, true, 0}, {-1, 2, true, 0}, {0, 0, false, 0}, {2, 1, false, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "number " << k.n << " mode " << k.mode);
    cCharaEffect fx;
    cScrEffect scr;
    const int closes = host::CloseRequestCount();
    fx.Start(k.n, k.mode, 0);
    scr.Start(k.n, k.mode, 0);
    EXPECT_EQ(fx.m_nEffect, k.started);
    EXPECT_EQ(scr.m_nNumber, k.started);
    EXPECT_EQ(host::CloseRequestCount(), closes + (k.reported ? 2 : 0));
  }
  const std::string bad = "err V[3] ( 3 , ";
  EXPECT_EQ(Report().rfind(bad, 0), 0u);
  CharaEffectParams = chara;
  CharaEffectParamsRev = charaRev;
  ScrEffectParams = screen;
  ScrEffectParamsRev = screenRev;
}

}  // namespace play_checked_access_test
