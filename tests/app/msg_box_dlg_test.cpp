#include "app/msg_box_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "app/dialog.h"
#include "core/ini_setting.h"
#include "dlg_test_host.h"

namespace app_msg_box_dlg_test {

using apptest::TestDlgHost;
using host::BoxAnswer;
using host::BoxButtons;

TEST(MessageDialog, KeysChooseTheAnswer) {
  IniSetting.English = 0;
  struct Case {
    BoxButtons buttons;
    std::vector<uint32_t> keys;
    BoxAnswer want;
  } cases[] = {
      {BoxButtons::Ok, {host::kVkReturn}, BoxAnswer::Ok},
      {BoxButtons::Ok, {host::kVkEscape}, BoxAnswer::Ok},
      {BoxButtons::YesNo, {host::kVkReturn}, BoxAnswer::Yes},  // the first button has the focus
      {BoxButtons::YesNo, {host::kVkTab, host::kVkReturn}, BoxAnswer::No},
      {BoxButtons::YesNo, {host::kVkEscape}, BoxAnswer::No},  // Escape gives the default answer
      {BoxButtons::YesNo, {host::kVkTab, host::kVkSpace}, BoxAnswer::No},
      {BoxButtons::OkCancel, {host::kVkEscape}, BoxAnswer::Cancel},
      {BoxButtons::YesNoCancel, {host::kVkTab, host::kVkTab, host::kVkReturn}, BoxAnswer::Cancel},
      {BoxButtons::YesNo, {}, BoxAnswer::No},  // closed (a close is pending): the default answer
  };
  for (const Case& c : cases) {
    TestDlgHost dlgHost;
    for (uint32_t vk : c.keys) dlgHost.Key(vk);
    EXPECT_EQ(RunMessageDialog({"text", "caption", c.buttons, host::BoxIcon::None}), c.want)
        << static_cast<int>(c.buttons) << " after " << c.keys.size() << " keys";
    EXPECT_FALSE(DialogActive());
  }
}

// The box is laid out from its text and drawn with the dialog face: the
// caption and every line carry ink, long lines wrap, and the buttons sit
// below the text.
TEST(MessageDialog, TextIsLaidOutAndDrawnWithTheDialogFace) {
  IniSetting.English = 0;
  TestDlgHost dlgHost;
  dlgHost.render = true;
  const std::string longLine(300, 'W');
  const DLG_CLASS* seen = nullptr;
  std::vector<uint32_t> overlay;
  int lines = 0, buttonTop = 0, lastLineBottom = 0, widest = 0;
  dlgHost.onWait = [&](DLG_CLASS& d) {
    if (seen) return;
    seen = &d;
    overlay = dlgHost.overlay;
    for (int id = 100; d.Item(id); ++id) {
      const DlgItem* it = d.Item(id);
      ++lines;
      lastLineBottom = it->y + it->h;
      widest = std::max(widest, it->x + it->w);
    }
    buttonTop = d.Item(IDYES) ? d.Item(IDYES)->y : -1;
  };
  dlgHost.Key(host::kVkReturn);
  BoxAnswer a = RunMessageDialog({"既に起動しています。\n再起動しますか？\n" + longLine, "二重起動",
                                  BoxButtons::YesNo, host::BoxIcon::Question});
  EXPECT_EQ(a, BoxAnswer::Yes);
  ASSERT_NE(seen, nullptr);
  EXPECT_GE(lines, 4);  // two short lines and the long one wrapped at least once
  EXPECT_GE(buttonTop, lastLineBottom);
  EXPECT_LE(widest, 640);
  ASSERT_EQ(overlay.size(), 640u * 480u);
  // Ink of the text (black) and of the caption (white on the title bar).
  int ink = 0, captionInk = 0;
  for (uint32_t px : overlay) {
    if (px == 0xFF000000u) ++ink;
    if (px == 0xFFFFFFFFu) ++captionInk;
  }
  EXPECT_GT(ink, 200);
  EXPECT_GT(captionInk, 20);
}

TEST(MessageDialog, EnglishButtons) {
  IniSetting.English = 1;
  TestDlgHost dlgHost;
  std::string yes;
  dlgHost.onWait = [&](DLG_CLASS& d) {
    if (const DlgItem* it = d.Item(IDYES)) yes = it->text;
  };
  RunMessageDialog({"t", "c", BoxButtons::YesNo, host::BoxIcon::None});
  EXPECT_EQ(yes, "Yes");
  IniSetting.English = 0;
}

}  // namespace app_msg_box_dlg_test
