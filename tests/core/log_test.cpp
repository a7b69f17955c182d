/*
 * Writes lines through the report log and the trace log and compares the files byte for byte,
 * along with the message boxes that ReportLogBox raises. The fixture creates a new report log
 * before each test, because the writing calls add only to a log that already exists. The trace log
 * works differently: InitTraceLog switches it on or off, and its file appears with the first
 * write. ReportLogTrace feeds both logs while tracing is on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "app/scratch_folder.h"
#include "host/message_box.h"

namespace core_log_test {

namespace fs = std::filesystem;

class Logs : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageBoxes();
    // Headless boxes are recorded and answered at once, so ReportLogBox can return without a
    // person.
    host::SetHeadlessMessageBoxes(true);
    ASSERT_EQ(InitReportLog("Report_Game.txt"), 1);
  }
  void TearDown() override {
    // The trace switch is global; left on, it would carry over into the next test.
    InitTraceLog(0, "EC_Game.txt");
    host::ResetMessageBoxes();
  }
  // As a member, the folder exists before SetUp creates the log and lasts until after TearDown.
  ScratchFolder folder_;
};

TEST_F(Logs, ReportLogLinesAreUtf8WithCrLf) {
  EXPECT_EQ(ReportLog("App : ver %s", "816"), 1);
  // エラー in CP932 and a line feed inside the message.
  EXPECT_EQ(ReportLog("%s\n%d%%", "\x83\x47\x83\x89\x81\x5B", 5), 1);
  // The text is converted from CP932 to UTF-8, and the line feed inside the message becomes CR LF
  // just like the line end.
  EXPECT_EQ(ScratchFolder::Read("Report_Game.txt"),
            "App : ver 816\r\n\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\r\n5%\r\n");

  std::string big(9000, 'z');  // no length limit on the plain form
  EXPECT_EQ(ReportLog("%s", big.c_str()), 1);
  EXPECT_NE(ScratchFolder::Read("Report_Game.txt").find(big + "\r\n"), std::string::npos);

  // A second start truncates the log.
  ASSERT_EQ(InitReportLog("Report_Game.txt"), 1);
  EXPECT_EQ(ScratchFolder::Read("Report_Game.txt"), "");
}

TEST_F(Logs, MissingLogIsNeverRecreated) {
  fs::remove("Report_Game.txt");
  EXPECT_EQ(ReportLog("x"), 0);
  EXPECT_EQ(ReportLogTrace("x"), 0);
  EXPECT_EQ(ReportLogBox("x"), 0);
  EXPECT_EQ(ReportLogText("x\n"), 0);
  EXPECT_FALSE(fs::exists("Report_Game.txt"));
  EXPECT_TRUE(host::TakeShownBoxes().empty());  // no box either
  EXPECT_EQ(InitReportLog("no_such_folder\\Report_Game.txt"), 0);

  // A log the disk refuses to hold counts as not written either, and the box
  // of ReportLogBox does not follow.
  if (fs::exists("/dev/full")) {
    // On Linux /dev/full opens normally but fails each write for lack of space, so success has to
    // be judged by the write and not by the open.
    ASSERT_EQ(InitReportLog("/dev/full"), 1);
    EXPECT_EQ(ReportLog("x"), 0);
    EXPECT_EQ(ReportLogBox("x"), 0);
    EXPECT_TRUE(host::TakeShownBoxes().empty());
  }
}

TEST_F(Logs, BoxAndTraceFormsCutAt1023AndKeepPercent) {
  std::string big(2000, 'q');
  EXPECT_EQ(ReportLogBox("%s", big.c_str()), 1);
  // The doubled percent sign becomes one, and the "%s" that arrives as an argument stays as text:
  // a formatted line must not be used as a format again.
  EXPECT_EQ(ReportLogTrace("path 100%%d\\%s", "a%s"), 1);
  EXPECT_EQ(ScratchFolder::Read("Report_Game.txt"), std::string(1023, 'q') + "\r\npath 100%d\\a%s\r\n");
  auto boxes = host::TakeShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, std::string(1023, 'q'));
  EXPECT_EQ(boxes[0].request.caption, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");  // エラー

  // A cut that ends on a lead byte keeps the line, with a replacement character.
  ASSERT_EQ(InitReportLog("Report_Game.txt"), 1);
  // 95 5C is one CP932 character. After 1022 letters only its first byte fits within 1023, and
  // that lone lead byte turns into U+FFFD, written EF BF BD.
  EXPECT_EQ(ReportLogTrace("%s\x95\x5C", std::string(1022, 'a').c_str()), 1);
  EXPECT_EQ(ScratchFolder::Read("Report_Game.txt"), std::string(1022, 'a') + "\xEF\xBF\xBD\r\n");

  EXPECT_EQ(ReportLogBox("%s", "50%s done"), 1);
  boxes = host::TakeShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, "50%s done");
}

TEST_F(Logs, TraceLogWritesNothingWhileDisabled) {
  InitTraceLog(0, "EC_Game.txt");
  EXPECT_EQ(TraceLog("a"), 0);
  EXPECT_EQ(TraceLogf("%d", 1), 0);
  EXPECT_EQ(TraceLogMsg("b"), 0);
  EXPECT_EQ(ReportLogTrace("only in the report"), 1);
  EXPECT_FALSE(fs::exists("EC_Game.txt"));

  // Enabled (a developer's run): the first write creates, later ones append.
  fs::path stale = "EC_Game.txt";
  { std::ofstream(stale) << "old"; }
  // The stale file was made directly with std::ofstream, so cached path lookups are dropped before
  // the log looks for that name.
  host::InvalidatePathCache();
  InitTraceLog(1, "EC_Game.txt");
  EXPECT_EQ(TraceLog("one"), 1);
  EXPECT_EQ(TraceLogf("%s", "two"), 1);
  EXPECT_EQ(ReportLogTrace("three %d", 3), 1);
  // "old" is gone: the first write after enabling replaces a leftover file, and the next two are
  // appended.
  EXPECT_EQ(ScratchFolder::Read("EC_Game.txt"), "one\r\ntwo\r\nthree 3\r\n");
}

TEST_F(Logs, ConcurrentLinesStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) ReportLog("thread %d line %03d ----------------------------------", t, i);
    });
  }
  for (auto& th : threads) th.join();
  std::string log = ScratchFolder::Read("Report_Game.txt");
  int lines = 0;
  size_t pos = 0;
  while ((pos = log.find("\r\n", pos)) != std::string::npos) {
    ++lines;
    pos += 2;
  }
  EXPECT_EQ(lines, 400);
  // Every line has the same length, as the thread number is one digit and the line number is
  // padded to three, so the total size shows lost or extra bytes.
  EXPECT_EQ(log.size(), 400u * (std::string("thread 0 line 000 ----------------------------------").size() + 2));
}

}  // namespace core_log_test
