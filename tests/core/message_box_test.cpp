/*
 * Raises message boxes through the Windows-style calls and checks the answers, the requests
 * recorded by the host layer and the close requests of fatal errors. A box goes first to the route
 * set with SetMesBoxRoute; if that declines or is not set, the host layer answers, from a script
 * or a default when headless and through the router otherwise. These settings are global, so the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/message_box.h"
#include "host/close_request.h"
#include "host/message_box.h"
#include "ja_text.h"

namespace core_message_box_test {

const char kErrorUtf8[] = "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";  // エラー

class Boxes : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageBoxes();
    host::SetHeadlessMessageBoxes(true);
  }
  void TearDown() override {
    // A route left in place would answer the boxes of the next test before the host layer saw
    // them.
    SetMesBoxRoute(nullptr);
    host::ResetMessageBoxes();
  }
};

TEST_F(Boxes, HeadlessAnswersAreScriptedOrDefault) {
  testing::internal::CaptureStderr();
  // The text goes in as CP932 and comes out on standard error as UTF-8, in the form "[caption]
  // text".
  EXPECT_EQ(ErrBox("\x83\x51\x81\x5B\x83\x80"), IDOK);  // ゲーム
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(std::string("[") + kErrorUtf8 + "] \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"), std::string::npos);

  EXPECT_EQ(MesBox("q", "c", MB_YESNO), IDNO);  // nothing waits for a person
  // Each box uses up one answer, even one it has no button for: the second Yes is spent on the
  // MB_OK box, so Cancel reaches the MB_OKCANCEL box and the last box finds the script empty.
  host::ScriptBoxAnswers({host::BoxAnswer::Yes, host::BoxAnswer::Yes, host::BoxAnswer::Cancel});
  EXPECT_EQ(MesBox("q", "c", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MesBox("q", "c", MB_OK), IDOK);  // not one of its buttons: the default
  EXPECT_EQ(MesBox("q", "c", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MesBox("q", "c", MB_YESNO), IDNO);  // the script is used up

  auto boxes = host::TakeShownBoxes();
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[0].request.caption, kErrorUtf8);
  EXPECT_EQ(boxes[0].request.buttons, host::BoxButtons::Ok);
  EXPECT_EQ(boxes[2].request.buttons, host::BoxButtons::YesNo);
  EXPECT_EQ(boxes[2].request.icon, host::BoxIcon::Question);
  EXPECT_EQ(boxes[2].answer, host::BoxAnswer::Yes);
  // Taking the list of shown boxes also empties it.
  EXPECT_TRUE(host::TakeShownBoxes().empty());
}

TEST_F(Boxes, ErrorFormsAndExits) {
  std::string big(2000, 'e');
  EXPECT_EQ(ErrBoxf("%s", big.c_str()), IDOK);
  EXPECT_EQ(DebugBoxf("%s", "never"), 0);  // the trace log is disabled

  // The close count belongs to the whole process, so the test compares it with its value at this
  // point.
  int closes = host::CloseRequestCount();
  // OutOfMemory and ErrorExit both return here: they request a close and do not end the process,
  // so code after such a call still runs.
  OutOfMemory();
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);
  // A fatal error says why (a box, printed on standard error without a
  // window) and ends with the error exit.
  ResetExitStatus();
  ErrorExit("scene %d failed", 3);
  EXPECT_EQ(host::CloseRequestCount(), closes + 2);
  EXPECT_EQ(ExitStatus(), 1);
  ResetExitStatus();

  auto boxes = host::TakeShownBoxes();
  // ErrBoxf, OutOfMemory and ErrorExit give one box each; the disabled DebugBoxf adds none.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].request.text, "scene 3 failed");
  EXPECT_EQ(boxes[2].request.caption, kErrorUtf8);
  EXPECT_EQ(boxes[0].request.text, std::string(1023, 'e'));
  EXPECT_EQ(boxes[1].request.text, "\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x81\x8C\xE4\xB8\x8D\xE8\xB6\xB3"
                                   "\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xEF\xBC\x81");
  EXPECT_EQ(boxes[1].request.caption, kErrorUtf8);
}

TEST_F(Boxes, RoutesToTheWindowThreadAndTheDrawingLayer) {
  host::SetHeadlessMessageBoxes(false);
  std::atomic<int> routed{0};
  // The lambda holds routed by reference, so it must not be called once the test body has
  // returned.
  host::SetMessageBoxRouter([&](const host::BoxRequest& r) {
    ++routed;
    return r.buttons == host::BoxButtons::YesNo ? host::BoxAnswer::Yes : host::BoxAnswer::Ok;
  });
  EXPECT_EQ(MesBox("t", "c", MB_YESNO), IDYES);
  EXPECT_EQ(routed.load(), 1);

  // A full-screen device shows boxes itself.
  SetMesBoxRoute([](const char*, const char*, unsigned, int* result) {
    *result = 1;
    return 1;
  });
  EXPECT_EQ(MesBox("t", "c", MB_YESNO), 1);
  EXPECT_EQ(routed.load(), 1);
  SetMesBoxRoute([](const char*, const char*, unsigned, int*) { return 0; });  // windowed: declines
  EXPECT_EQ(MesBox("t", "c", MB_YESNO), IDYES);
  EXPECT_EQ(routed.load(), 2);
}

TEST_F(Boxes, AfterShutdownOtherThreadsReturnAtOnce) {
  host::SetHeadlessMessageBoxes(false);
  // This records the calling thread as the window thread, so it has to run here and not in the
  // thread started below.
  host::SetMessageBoxWindowThread();
  std::atomic<int> routed{0};
  host::SetMessageBoxRouter([&](const host::BoxRequest&) {
    ++routed;
    return host::BoxAnswer::Yes;
  });
  host::BeginMessageBoxShutdown();
  int answer = 0;
  std::thread game([&] { answer = MesBox("t", "c", MB_YESNO); });
  // The join makes the plain int answer readable here without a lock. The window thread is blocked
  // meanwhile, so a box that waited for it would never return; the other thread gets the default
  // No instead.
  game.join();
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(routed.load(), 0);
  EXPECT_EQ(MesBox("t", "c", MB_YESNO), IDYES);  // the window thread itself still asks
  EXPECT_EQ(routed.load(), 1);
}

}  // namespace core_message_box_test
