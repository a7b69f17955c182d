// The checked element access as the play code meets it: an animation frame
// one past the end and a character-pointer list read at -1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/log.h"
#include "draw/anim_seq.h"
#include "host/close_request.h"
#include "play/stage_chara.h"
#include "play/stage_obj.h"
#include "core/containers.h"

namespace {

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

}  // namespace
