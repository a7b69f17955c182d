/*
 * Lets the player pick a file to open or a name to save under, then hands the path to the matching
 * action. ServeFileRequest is the way in: RunFileDialog shows the modal chooser, and its result
 * goes to a hook in gFileDlgActions. Within the chooser m_strFolder is the state the rest follows:
 * Fill rebuilds the rows from it, and whatever changes it must call Fill again. File double
 * clicks, OK and typed names meet in Confirm, the one caller of Choose, which writes the caller's
 * string and ends the dialog with 1.
 */
#include "app/file_dlg.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "core/exit_status.h"
#include "app/dlg_controls.h"
#include "core/ini_setting.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "core/path.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_services.h"
#include "host/cp932.h"
#include "host/files.h"
#include "host/game_path.h"
#include "ja_text.h"

FILE_DLG_CLASS* FILE_DLG_CLASS::m_lpInstance = nullptr;
void (*gFileDlgPalette)(bool open) = DDFileDialogPalette;
FileDlgActions gFileDlgActions;

namespace {

const FileDlgMode kModes[3] = {
    {ja::DlgFileLoadStage, "load stage file", "data\\stg4\\", "StageFile ( *.stg4_*;*.rpl4_* )",
     "*.stg4_*;*.rpl4_*", "stg4_*;rpl4_*", false},
    {ja::DlgFileLoadReplay, "load replay file", "user_data\\rpl4", "ReplayFile ( *.rpl4_* )", "*.rpl4_*", "rpl4_*",
     false},
    {ja::DlgFileSaveReplay, "save replay file", "user_data\\rpl4\\", "ReplayFile ( *.rpl4_816 )", "*.rpl4_816",
     "rpl4_816", true},
};

// Rows and the folder line are drawn for a person: folders end in '/', which
// is never the second byte of a double-byte character either.
const char* const kUp = "../";
bool IsFolderRow(const std::string& row) { return !row.empty() && row.back() == '/'; }

// Components of a game path, split at '\' and '/' with a forward scan (the
// 0x5C trail byte of a double-byte character never splits).
std::vector<std::string> Split(const std::string& path) { return host::SplitSjisPath(path); }

bool Absolute(const std::string& p) { return !p.empty() && (p[0] == '\\' || p[0] == '/'); }

// For "a.rpl4_b" against "*.rpl4_*" the first '*' is remembered, 'a' fails against '.', so the
// star takes the 'a' and matching resumes at '.'; the second '*' then takes the "b". Keeping just
// the latest star is enough, since an earlier one gains nothing by taking more.
bool WildMatch(const char* n, const char* p) {
  // Iterative match with one backtrack point for '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' ||
               (*p && std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

// The last component of a path.
std::string LastPart(const std::string& path) { return Split(path).back(); }

// The player's own temporary files and copies stay out of sight; a user's
// file of a name like theirs does not.
bool Hidden(const std::string& name) { return host::IsPlayerTempName(name); }

// A scope guard, so that the closing palette call is made on each way out of RunFileDialog.
class cPaletteGuard {
 public:
  cPaletteGuard() {
    if (gFileDlgPalette) gFileDlgPalette(true);
  }
  ~cPaletteGuard() {
    if (gFileDlgPalette) gFileDlgPalette(false);
  }
};

}  // namespace

const FileDlgMode& GetFileDlgMode(int mode) { return kModes[(mode >= 0 && mode <= 2) ? mode : 0]; }

// Empty patterns are skipped, so an empty list matches nothing. After the last pattern end is
// size() and start becomes size() + 1, which stops the loop.
bool MatchFileFilter(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    if (!p.empty() && WildMatch(name.c_str(), p.c_str())) return true;
    start = end + 1;
  }
  return false;
}

// Folds as it copies: "data\stg4" with "../" gives "data"; "" with "../" gives "..", and a second
// "../" makes that "..\..", because a ".." already in out is not popped. An empty result means the
// current folder, so callers turn it into "." or test for it before asking the host.
std::string JoinGamePath(const std::string& base, const std::string& rel) {
  std::vector<std::string> out;
  bool absolute = Absolute(rel) || (rel.empty() && Absolute(base));
  std::vector<std::string> parts;
  if (!Absolute(rel)) parts = Split(base);
  for (std::string& p : Split(rel)) parts.push_back(std::move(p));
  for (const std::string& p : parts) {
    if (p.empty() || p == ".") continue;
    if (p == ".." && !out.empty() && out.back() != "..") out.pop_back();
    else if (p == ".." && absolute) continue;
    else out.push_back(p);
  }
  std::string joined = absolute ? "\\" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) joined += '\\';
    joined += out[i];
  }
  return joined;
}

// Keeps the pointer, so the string must outlive the dialog. An unknown mode is stored as 0.
FILE_DLG_CLASS::FILE_DLG_CLASS(std::string* path, int mode)
    : DLG_CLASS(kDlgFileChooser), m_pPath(path), m_nMode(mode >= 0 && mode <= 2 ? mode : 0) {
  assert(m_lpInstance == nullptr && "one file dialog at a time");
  m_lpInstance = this;
  const FileDlgMode& m = GetFileDlgMode(m_nMode);
  SetTitle(IniSetting.English ? m.titleEnglish : m.title);
}

FILE_DLG_CLASS::~FILE_DLG_CLASS() {
  if (m_lpInstance == this) m_lpInstance = nullptr;
}

const std::vector<std::string>& FILE_DLG_CLASS::Rows() const {
  static const std::vector<std::string> kNone;
  const DlgItem* it = Item(kIdChooserList);
  return it ? it->rows : kNone;
}

void FILE_DLG_CLASS::OnInit() {
  DLG_CLASS::OnInit();
  const FileDlgMode& m = GetFileDlgMode(m_nMode);
  m_strFolder = JoinGamePath(m.folder, "");
  std::string name;
  if (m.save && m_pPath && !m_pPath->empty()) {
    // The proposal names its folder; the chooser starts there when it exists.
    std::vector<std::string> parts = Split(*m_pPath);
    name = parts.back();
    std::string dir = JoinGamePath(*m_pPath, "..");
    // A bare name has one part and says nothing about a folder, so the mode's default stays. For
    // "user_data\rpl4\a.rpl4_816", dir is "user_data\rpl4" and the name box gets "a.rpl4_816".
    if (parts.size() > 1 && host::GameFolderExists(dir.empty() ? "." : dir)) m_strFolder = dir;
  }
  SetItemText(kIdChooserFilter, m.filterText);
  SetItemText(kIdChooserName, name);
  Fill();
  SetFocus(kIdChooserName);
  if (DlgItem* it = Item(kIdChooserName)) {
    it->selStart = 0;
    it->selEnd = static_cast<int>(it->text.size());
  }
}

void FILE_DLG_CLASS::Fill() {
  DlgItem* list = Item(kIdChooserList);
  if (!list) return;
  const std::string folder = m_strFolder.empty() ? "." : m_strFolder;
  std::vector<std::string> dirs, files;
  for (const std::string& name : host::ListGameFolder(folder)) {
    if (Hidden(name)) continue;
    std::string full = JoinGamePath(m_strFolder, name);
    // Folders skip the filter, or the player could not walk through them. The '/' added here is
    // what IsFolderRow later looks for.
    if (host::GameFolderExists(full)) dirs.push_back(name + "/");
    else if (MatchFileFilter(name, GetFileDlgMode(m_nMode).filter)) files.push_back(name);
  }
  auto byName = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  list->rows.clear();
  list->rows.push_back(kUp);
  list->rows.insert(list->rows.end(), dirs.begin(), dirs.end());
  list->rows.insert(list->rows.end(), files.begin(), files.end());
  // The old index would point at an unrelated row of the new folder, and Confirm acts on selRow
  // when the name box is empty.
  list->selRow = -1;
  list->topRow = 0;
  std::string shown = m_strFolder.empty() ? std::string(".") : m_strFolder;
  SetItemText(kIdChooserFolder, PathForDisplay(shown) + "/");
}

void FILE_DLG_CLASS::Activate(const std::string& row) {
  if (IsFolderRow(row)) {
    // row may refer into the list's own rows, as when Confirm calls this. Fill clears them, so row
    // must not be used after it.
    m_strFolder = JoinGamePath(m_strFolder, row);
    Fill();
    return;
  }
  SetItemText(kIdChooserName, row);
  Confirm();
}

void FILE_DLG_CLASS::Choose(const std::string& path) {
  if (m_pPath) *m_pPath = path;
  End(1);
}

void FILE_DLG_CLASS::Confirm() {
  const FileDlgMode& m = GetFileDlgMode(m_nMode);
  const DlgItem* edit = Item(kIdChooserName);
  std::string typed = edit ? edit->text : std::string();
  // With nothing typed, OK enters a selected folder and otherwise does nothing.
  if (typed.empty()) {
    const DlgItem* list = Item(kIdChooserList);
    if (list && list->selRow >= 0 && list->selRow < static_cast<int>(list->rows.size()) &&
        IsFolderRow(list->rows[list->selRow]))
      Activate(list->rows[list->selRow]);
    return;
  }
  std::string target = JoinGamePath(m_strFolder, typed);
  // An empty target is the current folder: ".." typed in "data" folds to "". This test comes
  // before the extension is added, so typing a folder's name enters it even when saving.
  if (target.empty() || host::GameFolderExists(target)) {
    m_strFolder = target;
    SetItemText(kIdChooserName, "");
    Fill();
    return;
  }
  if (m.save) {
    // A default extension with wildcards is never added; "rpl4_816" is.
    std::string last = LastPart(target);
    // "run" becomes "run.rpl4_816", while "run.txt" keeps its own extension. It happens before the
    // existence test, so that the overwrite question is about the file that will be written.
    if (last.find('.') == std::string::npos && std::string(m.defExt).find_first_of("*?") == std::string::npos)
      target += std::string(".") + m.defExt;
    if (host::GamePathExists(target)) {
      if (MesBox(StrF(ja::DlgFileExists, PathForDisplay(target).c_str()).c_str(), Title().c_str(),
                 MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    } else {
      std::string dir = JoinGamePath(target, "..");
      if (!dir.empty() && !host::GameFolderExists(dir)) {
        MesBox(StrF(ja::DlgFileMissing, PathForDisplay(dir).c_str()).c_str(), Title().c_str(),
               MB_OK | MB_ICONWARNING);
        return;
      }
    }
    Choose(target);
    return;
  }
  if (!host::GamePathExists(target)) {
    MesBox(StrF(ja::DlgFileMissing, PathForDisplay(target).c_str()).c_str(), Title().c_str(),
           MB_OK | MB_ICONWARNING);
    return;
  }
  Choose(target);
}

void FILE_DLG_CLASS::OnCommand(int id, int code) {
  DLG_CLASS::OnCommand(id, code);
  DlgItem* list = Item(kIdChooserList);
  if (id == kIdChooserList && list && list->selRow >= 0 && list->selRow < static_cast<int>(list->rows.size())) {
    // A copy, since Activate refills the list and would destroy a row held by reference.
    const std::string row = list->rows[list->selRow];
    if (code == LBN_SELCHANGE && !IsFolderRow(row)) {
      if (DlgItem* edit = Item(kIdChooserName)) {
        edit->text = row;
        edit->selStart = edit->selEnd = static_cast<int>(row.size());
      }
    } else if (code == LBN_DBLCLK) {
      Activate(row);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == kIdOk) Confirm();
  else if (id == kIdCancel || id == IDCANCEL) End(0);  // Cancel, or Escape as any file chooser has it
}

int RunFileDialog(int mode, std::string& path) {
  const bool save = GetFileDlgMode(mode).save;
  if (!save) path.clear();
  // Declared before the dialog, so it is destroyed after it and the palette comes back last.
  cPaletteGuard palette;
  FILE_DLG_CLASS dialog(&path, mode);
  return dialog.DoModal(0) == 1 ? 1 : 0;
}

// A cancel returns 0 and the program goes on. An unset hook leaves ok at 0, the same as an action
// that failed, so in modes 0 and 1 it closes the program.
int ServeFileRequest(int mode, uintptr_t wParam) {
  std::string path;
  if (mode == 2 && gFileDlgActions.proposeReplayName) path = gFileDlgActions.proposeReplayName();
  if (!RunFileDialog(mode, path)) return 0;
  int ok = 0;
  switch (mode) {
    case 0:
      ok = gFileDlgActions.startStage ? gFileDlgActions.startStage(path) : 0;
      break;
    case 1:
      ok = gFileDlgActions.loadReplay ? gFileDlgActions.loadReplay(path) : 0;
      break;
    default:
      ok = gFileDlgActions.saveReplay ? gFileDlgActions.saveReplay(path, wParam ? 1 : 0) : 0;
      break;
  }
  if (!ok) {
    // A replay that could not be written costs nothing but the file: the run
    // goes on. A stage or replay that cannot be started ends the program.
    if (mode != 2) {
      SetErrorExit();
      PostMainWindow(WM_CLOSE, 0, 0);
    }
    return 0;
  }
  return 1;
}
