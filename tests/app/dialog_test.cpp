/*
 * Runs dialogs without a window: a scripted host hands DoModal queued key, mouse and text events
 * through Wait, and its onWait hook inspects the open dialog before each batch. The host installs
 * itself when constructed, so it has to exist before a dialog opens. An empty event list counts as
 * a pending close, which keeps a forgotten Enter from hanging a test. Results are read from the
 * ints and strings bound to the controls, or from the boot file. Settings, scene mode and hooks
 * are globals, so tests that change them put them back.
 */
#include "app/dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app_init.h"
#include "app/boot_data.h"
#include "app/dlg_controls.h"
#include "app/dlg_hook.h"
#include "core/ini_setting.h"
#include "app/main_window.h"
#include "app/shell_hooks.h"
#include "core/window_messages.h"
#include "host/message_queue.h"
#include "app/name_dlg.h"
#include "app/scene_mgr.h"
#include "app/start_dlg.h"
#include "dlg_test_host.h"
#include "records/option_data.h"
#include "records/system_data.h"
#include "scratch_dir.h"

namespace app_dialog_test {

using apptest::ItemCentre;
using apptest::TestDlgHost;

const std::string kA = "\x82\xa0", kI = "\x82\xa2", kU = "\x82\xa4", kE = "\x82\xa6";  // あいうえ

// ---- framework ----

TEST(DialogFramework, PlacementClampsIntoTheArea) {
  struct {
    DlgPoint in;
    DlgPoint want;
  } cases[] = {
      {{10, 20}, {10, 20}},    // inside stays
      {{540, 20}, {540, 20}},  // right edge at 639 stays
      {{541, 20}, {540, 20}},  // reaching the edge is pulled back until it touches
      {{900, 20}, {540, 20}},
      {{-5, 20}, {0, 20}},
      {{10, 380}, {10, 380}},
      {{10, 381}, {10, 380}},
      {{10, -1}, {10, 0}},
  };
  // A 100 x 100 box in a 640 x 480 area may start at most at x = 640 - 100 = 540 and y = 480 - 100
  // = 380, so 541 becomes 540 and 381 becomes 380. Negative positions become 0.
  for (const auto& c : cases) {
    DlgPoint got = ClampIntoArea(c.in, 100, 100, 640, 480);
    EXPECT_EQ(got, c.want) << c.in.x << "," << c.in.y;
  }
}

// Sends itself a second OK while the first is still being handled. The guard answers that inner
// Command with 0 and never reaches OnCommand, so commands stays 1. The starting -1 in nested tells
// a refused command from one that was never sent.
class ProbeDlg : public DLG_CLASS {
 public:
  ProbeDlg() : DLG_CLASS(kDlgName) {}
  int commands = 0;
  int nested = -1;

 protected:
  void OnCommand(int id, int code) override {
    DLG_CLASS::OnCommand(id, code);
    ++commands;
    if (id == kIdOk) {
      nested = Command(kIdOk, BN_CLICKED);  // arrives during this one
      End(1);
    }
  }
};

TEST(DialogFramework, ModalRulesAndTheCommandGuard) {
  TestDlgHost host;
  ProbeDlg d;
  int inner = -1;
  // The hook runs inside Wait, so the dialog is already open and a second DoModal has to return 0
  // at once. Starting inner at -1 limits this to a single try.
  host.onWait = [&](DLG_CLASS& dlg) {
    if (inner == -1) inner = dlg.DoModal(0);  // already open
  };
  host.Key(host::kVkReturn);
  EXPECT_EQ(d.DoModal(0), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(d.nested, 0);
  EXPECT_EQ(d.commands, 1);
  EXPECT_FALSE(d.HasWindow());
}

TEST(DialogFramework, PendingCloseEndsWithZero) {
  TestDlgHost host;  // no events: Wait reports a pending close
  ProbeDlg d;
  // A leftover result from before the call must not leak out: the pending close gives 0, not 5.
  d.nResult = 5;
  EXPECT_EQ(d.DoModal(0), 0);
}

TEST(DialogFramework, MouseOutsideTheClientLeavesTheRecord) {
  TestDlgHost host;
  ProbeDlg d;
  host.onWait = [&](DLG_CLASS& dlg) {
    // UpdateMouse takes frame coordinates, while msCur holds client ones. x and y are the client's
    // top left corner, so x + 5 is recorded as 5 and x - 1 lies one pixel outside.
    int x = dlg.ptPos.x + dlg.FrameLeft(), y = dlg.ptPos.y + dlg.FrameTop();
    EXPECT_EQ(dlg.UpdateMouse(x + 5, y + 6, false, true, false), 1);
    EXPECT_EQ(dlg.msCur.x, 5);
    EXPECT_EQ(dlg.msCur.bLeftPush, 1);
    MOUSE_STATE before = dlg.msCur;
    EXPECT_EQ(dlg.UpdateMouse(x - 1, y + 6, false, false, false), 0);
    EXPECT_EQ(dlg.msCur.x, before.x);
    // The outside call reported the button as up, yet bLeft stays 1, because a position outside
    // the client updates neither the position nor the buttons.
    EXPECT_EQ(dlg.msCur.bLeft, 1);
    // Ending from the hook makes Wait return true although no event is queued.
    dlg.End(0);
  };
  d.DoModal(0);
}

TEST(DialogFramework, EveryIdTheDialogsLookUpIsInItsTemplate) {
  const std::pair<int, std::set<int>> uses[] = {
      {kDlgStart, {1000, 1001, 1002, 1003, 1004, 1005, 1006}},
      {kDlgName, {1000, 1003, 1007}},
      {kDlgFileChooser, {kIdOk, kIdCancel, kIdChooserFolder, kIdChooserList, kIdChooserName, kIdChooserFilter}},
  };
  for (const auto& [id, ids] : uses) {
    const DlgTemplate* t = FindDlgTemplate(id);
    // This has to be an ASSERT, since the loop below dereferences t.
    ASSERT_NE(t, nullptr) << id;
    std::set<int> have;
    // The check goes one way: a template may hold more items than listed here, but a listed id
    // that is absent fails.
    for (int i = 0; i < t->count; ++i) have.insert(t->items[i].id);
    for (int want : ids) EXPECT_TRUE(have.count(want)) << "template " << id << " lacks " << want;
  }
}

TEST(DialogFramework, StartTemplateLaysOutAtItsDesignedSize) {
  // The size is known from construction on, so neither a host nor an open dialog is needed.
  START_DLG_CLASS d;
  EXPECT_EQ(d.Width(), 374);
  EXPECT_EQ(d.Height(), 272);
}

// ---- key copies ----

TEST(KeyRouter, CopiesByTheRules) {
  struct {
    uint32_t vk;
    bool up, composing;
    HookCopy want;
  } cases[] = {
      {host::kVkTab, false, false, HookCopy::None},
      {host::kVkReturn, false, true, HookCopy::None},
      {host::kVkReturn, false, false, HookCopy::KeyDown},
      {host::kVkSpace, false, false, HookCopy::DialogKey},
      {host::kVkLeft, false, false, HookCopy::DialogKey},
      {host::kVkDown, false, false, HookCopy::DialogKey},
      {host::kVkDelete, false, false, HookCopy::DialogKey},
      {host::kVkF1, false, false, HookCopy::DialogKey},
      {host::kVkF1 + 7, false, false, HookCopy::DialogKey},
      {host::kVkF1 + 8, false, false, HookCopy::KeyDown},  // F9
      {host::kVkLeft, false, true, HookCopy::KeyDown},     // the IME has it
      {'A', false, false, HookCopy::KeyDown},
      {'A', true, false, HookCopy::KeyUp},
      {host::kVkTab, true, false, HookCopy::KeyUp},
  };
  // A key going up gives KeyUp even for Tab, whose key-down gives None. During a composition Enter
  // gives None, while an arrow falls back from DialogKey to KeyDown. F1 + 7 is F8, the last
  // function key here that goes to the dialog.
  for (const auto& c : cases) EXPECT_EQ(cHook::Route(c.vk, c.up, c.composing), c.want) << c.vk;
  // Route also tracks Ctrl in static state. The generic code sets it and the left-hand code clears
  // it, so both share one flag, and the release leaves it clear for later tests.
  cHook::Route(host::kVkControl, false, false);
  EXPECT_TRUE(cHook::CtrlHeld());
  cHook::Route(host::kVkLControl, true, false);
  EXPECT_FALSE(cHook::CtrlHeld());
}

// ---- controls ----

class BindDlg : public DLG_CLASS {
 public:
  // Both radios bind the same int, with 1 for item 1002 and 0 for item 1003, while the box has an
  // int of its own.
  BindDlg(int* value, int* flag) : DLG_CLASS(kDlgStart), d3d(1002, value, 1), dd(1003, value, 0), box(1004, flag) {}
  CTRL_RADIO_CLASS d3d, dd;
  CTRL_CHECK_CLASS box;
  std::function<void()> during;

 protected:
  void OnInit() override {
    DLG_CLASS::OnInit();
    // Controls have to be attached and listed before ToControls can fill their items. One whose
    // item is missing is left out of the list. The pointers refer to members of this dialog, so
    // they live as long as it does.
    for (CTRL_CLASS* c : std::initializer_list<CTRL_CLASS*>{&d3d, &dd, &box}) {
      if (c->Attach(this, c == &d3d ? 1002 : c == &dd ? 1003 : 1004)) m_Controls.push_back(c);
    }
    ToControls();
  }
  void OnCommand(int id, int code) override {
    DLG_CLASS::OnCommand(id, code);
    if (id == kIdOk) {
      FromControls();
      End(1);
    }
  }
};

TEST(DialogControls, RadioPairAndCheckBoxBindInts) {
  TestDlgHost host;
  int value = 0, flag = 1;
  BindDlg d(&value, &flag);
  host.onWait = [&](DLG_CLASS& dlg) {
    // The hook runs before every batch, so this restricts the checks to the first wait, before any
    // key has been handled.
    if (host.shows == 1) {
      EXPECT_EQ(dlg.Item(1002)->checked, 0);
      EXPECT_EQ(dlg.Item(1003)->checked, 1);
      EXPECT_EQ(dlg.Item(1004)->checked, 1);
      // Reading back while the controls are being filled changes nothing.
      dlg.Item(1002)->checked = 1;
      dlg.Item(1003)->checked = 0;
      dlg.Item(1004)->checked = 0;
      // With bUpdating set, FromControls must not write: the items now say 1 and unchecked, but
      // value stays 0 and flag stays 1.
      dlg.bUpdating = 1;
      dlg.FromControls();
      dlg.bUpdating = 0;
      EXPECT_EQ(value, 0);
      EXPECT_EQ(flag, 1);
      // Puts the items back as they were, because the queued keys count on item 1003 and the box
      // being checked.
      dlg.Item(1002)->checked = 0;
      dlg.Item(1003)->checked = 1;
      dlg.Item(1004)->checked = 1;
    }
  };
  // Focus starts on 1002; Right moves to DirectDraw... already checked; Left checks Direct3D.
  host.Key(host::kVkRight).Key(host::kVkLeft).Key(host::kVkTab).Key(host::kVkTab).Key(host::kVkSpace);
  // By now Left has checked item 1002, so value becomes 1, and two Tabs and Space have cleared the
  // box, so flag goes from 1 to 0. Enter confirms both.
  host.Key(host::kVkReturn);
  EXPECT_EQ(d.DoModal(0), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(flag, 0);
}

TEST(DialogControls, UncheckedRadioLeavesItsTarget) {
  int value = 7;
  DLG_CLASS d(kDlgStart);
  CTRL_RADIO_CLASS r(1002, &value, 1);
  ASSERT_TRUE(r.Attach(&d, 1002));
  // An unchecked radio writes nothing, not even 0. That lets several radios share one int,
  // whatever order they are read in.
  r.FromControl();
  EXPECT_EQ(value, 7);
  d.Item(1002)->checked = 1;
  r.FromControl();
  EXPECT_EQ(value, 1);
}

TEST(DialogControls, ItemTextToAndFromStrings) {
  DLG_CLASS d(kDlgStart);
  EXPECT_EQ(SetDlgItemStr(&d, 1099, "x"), 0);
  // The explicit length 9 carries the NUL and the two letters after it into the call; a plain
  // literal would stop at "abcdef".
  ASSERT_EQ(SetDlgItemStr(&d, 1002, std::string("abcdef\0gh", 9)), 1);
  std::string out = "old";
  GetDlgItemStr(&d, 1002, out, 5);  // room for four bytes and the end
  EXPECT_EQ(out, "abcd");
  GetDlgItemStr(&d, 1002, out, 100);  // nothing after the NUL
  EXPECT_EQ(out, "abcdef");
  // A missing item empties the output instead of leaving the earlier "abcdef" in it.
  GetDlgItemStr(&d, 1099, out, 100);
  EXPECT_EQ(out, "");
}

TEST(DialogControls, FindControlWithoutTheIdGivesNone) {
  std::vector<CTRL_CHECK_CLASS> boxes{CTRL_CHECK_CLASS(1004, nullptr)};
  // The result points into the vector, so it is valid only until the vector reallocates.
  EXPECT_EQ(FindControl(boxes, 1004), &boxes[0]);
  EXPECT_EQ(FindControl(boxes, 1099), nullptr);
}

// ---- name dialog ----

class NameDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { IniSetting.English = 0; }
  TestDlgHost host;
};

TEST_F(NameDialogTest, TypingAndConfirming) {
  struct {
    const char* what;
    std::string start;
    std::function<void(TestDlgHost&)> input;
    std::string want;
    int result;
  } cases[] = {
      {"ABCD leaves ABC", "XYZ", [](TestDlgHost& h) { h.Type("A").Type("B").Type("C").Type("D"); }, "ABC", 1},
      {"a commit of several characters is one change", "", [](TestDlgHost& h) { h.Type("ABCD"); }, "", 1},
      {"three double-byte characters fit, a fourth not",
       "", [](TestDlgHost& h) { h.Type("あ").Type("い").Type("う").Type("え"); }, kA + kI + kU, 1},
      {"Backspace over a double-byte character", "",
       [](TestDlgHost& h) { h.Type("あいう").Key(host::kVkBack); }, kA + kI, 1},
      {"a character CP932 lacks is refused", "", [](TestDlgHost& h) { h.Type("A").Type("\xF0\x9F\x98\x80"); }, "A",
       1},
      {"Escape ends nothing", "AB", [](TestDlgHost& h) { h.Key(host::kVkEscape).Type("Q"); }, "Q", 1},
      {"Enter during a composition goes to the IME",
       "", [](TestDlgHost& h) { h.Compose("か").Key(host::kVkReturn).Type("か"); }, "\x82\xa9", 1},
  };
  // The box opens with its text selected, so typing replaces the start value. Each Type is one
  // change, accepted or refused as a whole: four single letters leave "ABC", but "ABCD" at once
  // leaves nothing. Input is UTF-8, while the bound name receives CP932 bytes.
  for (auto& c : cases) {
    std::string name = c.start;
    // The host is shared by all cases, so events left unread by one would otherwise answer the
    // next dialog.
    host.events.clear();
    c.input(host);
    host.Key(host::kVkReturn);
    NAME_DLG_CLASS d(&name);
    EXPECT_EQ(d.DoModal(0), c.result) << c.what;
    EXPECT_EQ(name, c.want) << c.what;
  }
}

TEST_F(NameDialogTest, ClosingKeepsTheName) {
  for (bool altF4 : {true, false}) {
    std::string name = "AB";
    host.events.clear();
    // The typed Z makes the box differ from the name, so an unchanged "AB" shows that closing
    // discards the edit. F1 + 3 below is F4.
    host.Type("Z");
    if (altF4) host.Key(host::kVkF1 + 3, false, true);
    else host.Close();
    NAME_DLG_CLASS d(&name);
    EXPECT_EQ(d.DoModal(0), 0);
    EXPECT_EQ(name, "AB");
  }
}

TEST_F(NameDialogTest, OpensSelectedShortenedAndPlaced) {
  std::string name = kA + kI + kU + kE;
  NAME_DLG_CLASS d(&name);
  // The constructor already moves the cursor, before the dialog opens.
  EXPECT_EQ(host.cursor, (DlgPoint{320, 285}));
  // Set after construction and still in force below: the label is chosen when the dialog opens.
  IniSetting.English = 1;
  host.onWait = [&](DLG_CLASS& dlg) {
    EXPECT_EQ(dlg.ptPos, (DlgPoint{240, 220}));
    const DlgItem* edit = dlg.Item(NAME_DLG_CLASS::kEditId);
    // Four double-byte characters are 8 bytes; the box keeps three of them, 6 bytes, all selected.
    // The bound name keeps its four, as only confirming writes it.
    EXPECT_EQ(edit->text, kA + kI + kU);
    EXPECT_EQ(edit->selStart, 0);
    EXPECT_EQ(edit->selEnd, 6);
    EXPECT_EQ(dlg.Item(NAME_DLG_CLASS::kLabelId)->text, "     Name");
    // The cursor offset lands on OK.
    DlgPoint ok = ItemCentre(dlg, kIdOk);
    const DlgItem* b = dlg.Item(kIdOk);
    int left = dlg.ptPos.x + dlg.FrameLeft() + b->x, top = dlg.ptPos.y + dlg.FrameTop() + b->y;
    EXPECT_TRUE(320 >= left && 320 < left + b->w && 285 >= top && 285 < top + b->h) << ok.x << "," << ok.y;
    dlg.End(0);
  };
  d.DoModal(0);
  EXPECT_EQ(name, kA + kI + kU + kE);  // nothing confirmed
}

TEST_F(NameDialogTest, UnboundDialogChangesNothingAndClickOk) {
  NAME_DLG_CLASS d(nullptr);
  host.onWait = [&](DLG_CLASS& dlg) {
    if (host.shows == 1) {
      DlgPoint ok = ItemCentre(dlg, kIdOk);
      // Queuing from the hook is in time, because Wait calls it before testing whether the list is
      // empty.
      host.Click(ok.x, ok.y);
    }
  };
  EXPECT_EQ(d.DoModal(0), 1);
}

TEST_F(NameDialogTest, BindsTheOptionNameInTheOptionsScene) {
  int old = SceneMgr.m_nPlayMode;
  SceneMgr.m_nPlayMode = 5;
  EXPECT_EQ(NameDialogTarget(), &OptionData.m_strName);
  SceneMgr.m_nPlayMode = 0;
  // The null target is expected only without a play scene, so the check is skipped if one exists.
  if (!lpPlayScene) {
    EXPECT_EQ(NameDialogTarget(), nullptr);
  }
  SceneMgr.m_nPlayMode = old;
}

TEST_F(NameDialogTest, WindowRequestWritesTheOptionName) {
  ResetMainWindowState();
  int oldMode = SceneMgr.m_nPlayMode;
  std::string oldName = OptionData.m_strName;
  SceneMgr.m_nPlayMode = 5;
  OptionData.m_strName = "OLD";
  gShellHooks.nameDialog = ServeNameRequest;
  host.Type("NEW").Key(host::kVkReturn);
  MainWndProc(host::Message{WM_USER + 1, 0, 0});
  EXPECT_EQ(OptionData.m_strName, "NEW");
  // The flag says that the dialog has ended, not that the name changed: it is set after a close as
  // well, so a requester waiting on it is released either way.
  EXPECT_EQ(bNameDlgDone.load(), 1);
  // Closed: the name stays and the request is still done.
  bNameDlgDone = 0;
  host.events.clear();
  host.Type("X").Close();
  MainWndProc(host::Message{WM_USER + 1, 0, 0});
  EXPECT_EQ(OptionData.m_strName, "NEW");
  EXPECT_EQ(bNameDlgDone.load(), 1);
  gShellHooks.nameDialog = nullptr;
  OptionData.m_strName = oldName;
  SceneMgr.m_nPlayMode = oldMode;
  ResetMainWindowState();
}

// ---- start dialog ----

class StartDialogTest : public apptest::ScratchDirTest {
 protected:
  void SetUp() override {
    // The scratch folder comes first and is removed last, so the boot file is written inside it.
    // The fresh BootData keeps one test's choice from reaching the next.
    apptest::ScratchDirTest::SetUp();
    BootData = cBootData();
    SystemData.m_strTitle = "Game Title";
  }
  void TearDown() override {
    SystemData.m_strTitle.clear();
    IniSetting.English = 0;
    IniSetting.Direct3D = 0;
    gAppInitHooks.startDialog = nullptr;
    BootData = cBootData();
    apptest::ScratchDirTest::TearDown();
  }
  TestDlgHost host;
};

TEST_F(StartDialogTest, StartWritesTheChoice) {
  host.onWait = [&](DLG_CLASS& dlg) {
    // Without this the clicks would be queued again before every batch.
    if (host.shows != 1) return;
    // The dialog is centred: (640 - 374) / 2 = 133 and (480 - 272) / 2 = 104.
    EXPECT_EQ(dlg.ptPos, (DlgPoint{133, 104}));
    EXPECT_EQ(dlg.Title(), "Game Title");
    EXPECT_EQ(dlg.Item(1002)->checked, 1);
    EXPECT_EQ(dlg.Item(1003)->checked, 0);
    EXPECT_EQ(dlg.Item(1004)->checked, 0);
    DlgPoint dd = ItemCentre(dlg, 1003), box = ItemCentre(dlg, 1004);
    host.Click(dd.x, dd.y).Click(box.x, box.y);
    // The cursor was put on Start: click there.
    host.Click(host.cursor.x, host.cursor.y);
  };
  EXPECT_EQ(RunStartDialog(), 1);
  EXPECT_EQ(host.cursor, (DlgPoint{314, 302}));
  EXPECT_EQ(ReadText("user_data/Boot.dat"),
            std::string("\x30\x03\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 20));

  // The next start asks nothing and draws with DirectDraw.
  BootData = cBootData();
  // BootData was just reset, so the saved choice can come only from the file. The 2 is neither
  // radio's value, which makes the change to 0 visible.
  IniSetting.Direct3D = 2;
  gAppInitHooks.startDialog = RunStartDialog;
  host.onWait = [](DLG_CLASS&) { ADD_FAILURE() << "asked again"; };
  EXPECT_TRUE(ChooseRenderer());
  EXPECT_EQ(IniSetting.Direct3D, 0);
}

TEST_F(StartDialogTest, CancelOrCloseWritesNothing) {
  WriteText("user_data/Boot.dat", std::string("\x30\x03\0\0\x02\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0", 20));
  for (int way = 0; way < 3; ++way) {
    host.events.clear();
    // Way 0 reaches Cancel by keyboard alone, with four Tabs and then Space.
    if (way == 0) host.Key(host::kVkTab).Key(host::kVkTab).Key(host::kVkTab).Key(host::kVkTab).Key(host::kVkSpace);
    if (way == 1) host.Close();
    // Set anew on each pass, so no way depends on what the previous one left.
    IniSetting.Direct3D = 2;
    gAppInitHooks.startDialog = RunStartDialog;
    EXPECT_FALSE(ChooseRenderer()) << way;  // way 2: nothing answers, a pending close
    EXPECT_EQ(ReadText("user_data/Boot.dat").substr(8, 4), std::string("\x01\0\0\0", 4));
  }
}

TEST_F(StartDialogTest, EnglishCaptions) {
  IniSetting.English = 1;
  host.onWait = [&](DLG_CLASS& dlg) {
    EXPECT_EQ(dlg.Item(1006)->text, "Drawing mode");
    EXPECT_EQ(dlg.Item(1000)->text, "Start");
    EXPECT_EQ(dlg.Item(1001)->text, "Cancel");
    EXPECT_EQ(dlg.Item(1005)->text, "Configure the detail settings at \"System.ini\".");
    EXPECT_EQ(dlg.Item(1004)->text, "Do not ask this dialog again");
    dlg.End(0);
  };
  EXPECT_EQ(RunStartDialog(), 0);
}

}  // namespace app_dialog_test
