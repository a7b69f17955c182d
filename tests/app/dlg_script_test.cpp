/*
 * Checks the text scripts that answer dialogs: how a script becomes a list of UI events, and how
 * the window thread's own host feeds that list to one dialog after another. The script is global,
 * so the test that sets one clears it at the end. A last test draws a dialog into a 640 x 480
 * overlay without any host.
 */
#include "app/dlg_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/name_dlg.h"
#include "host/virtual_keys.h"

namespace app_dlg_script_test {

TEST(DialogScript, ParsesEveryWord) {
  std::vector<host::UiEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseDialogScript("# answers\n  type  a b\nkey shift+tab\nkey alt+f4\nclick 10 20\ndblclick 1 2\nclose\n",
                                ev, &error))
      << error;
  // Each key gives a down and an up, a click two events and a double click four, so the sum is 12
  // and ev[9] is the second press of the double click. The comment line gives none.
  ASSERT_EQ(ev.size(), 1u + 2 + 2 + 2 + 4 + 1);
  EXPECT_EQ(ev[0].kind, host::UiEvent::Text);
  EXPECT_EQ(ev[0].utf8, " a b");  // everything after one blank, as typed
  EXPECT_EQ(ev[1].vk, host::kVkTab);
  EXPECT_TRUE(ev[1].shift);
  EXPECT_EQ(ev[2].kind, host::UiEvent::KeyUp);
  EXPECT_EQ(ev[3].vk, host::kVkF1 + 3);
  EXPECT_TRUE(ev[3].alt);
  EXPECT_EQ(ev[5].kind, host::UiEvent::MouseDown);
  EXPECT_EQ(ev[5].x, 10);
  EXPECT_EQ(ev[9].clicks, 2);
  EXPECT_EQ(ev.back().kind, host::UiEvent::Close);
}

TEST(DialogScript, RejectsWhatItCannotRead) {
  for (const char* bad : {"jump\n", "key\n", "key hyper+a\n", "key f12\n", "click 700 5\n", "click 5\n", "type\n"}) {
    std::vector<host::UiEvent> ev;
    std::string error;
    EXPECT_FALSE(ParseDialogScript(std::string("close\n") + bad, ev, &error)) << bad;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    EXPECT_TRUE(ev.empty());
  }
}

// Without a test host and without a window, the window thread's host takes
// the scripted answers, dialog after dialog, and cancels once they run out.
TEST(DialogScript, AnswersDialogsInOrder) {
  std::vector<host::UiEvent> ev;
  ASSERT_TRUE(ParseDialogScript("type AB\nkey enter\ntype CD\n", ev, nullptr));
  SetDialogScript(ev);
  std::string first, second = "keep";
  {
    NAME_DLG_CLASS d(&first);
    EXPECT_EQ(d.DoModal(0), 1);
  }
  {
    NAME_DLG_CLASS d(&second);
    // "CD" is typed but no Enter follows, so the script runs out, the dialog cancels and second
    // keeps its text.
    EXPECT_EQ(d.DoModal(0), 0);
  }
  EXPECT_EQ(first, "AB");
  EXPECT_EQ(second, "keep");
  SetDialogScript({});
}

TEST(DialogRender, DrawsOnlyInsideTheDialog) {
  DLG_CLASS d(kDlgStart);
  // Place sets ptPos, which both Render and the expected rectangle below depend on.
  d.Place();
  std::vector<uint32_t> overlay;
  d.Render(overlay);
  ASSERT_EQ(overlay.size(), 640u * 480u);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool in = x >= d.ptPos.x && y >= d.ptPos.y && x < d.ptPos.x + d.Width() && y < d.ptPos.y + d.Height();
      if ((overlay[y * 640 + x] >> 24) != (in ? 0xFFu : 0u)) ++wrong;  // opaque inside, clear outside
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace app_dlg_script_test
