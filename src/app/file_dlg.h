#pragma once
// The file dialog of the three file requests, our own chooser drawn like
// every dialog: the folder's entries through the path resolver (folders,
// then the files the filter lets through, matched without regard to case),
// a name box, OK and Cancel. The open modes accept existing files only; the
// save mode adds the default extension to a name without one and asks
// before it overwrites. The current folder never changes: the chosen path
// comes back relative, backslash-separated, in CP932 (with "..\" parts
// outside the project folder), while what is drawn (the folder line, the
// rows, the boxes' paths) separates folders with '/' as paths read here.
#include <string>
#include <vector>

#include "app/dialog.h"

struct FileDlgMode {
  const char* title;
  const char* titleEnglish;
  const char* folder;
  const char* filterText;
  const char* filter;  // patterns separated by ';'
  const char* defExt;  // with wildcards it is never added
  bool save;
};

// Modes 0 (open a stage file), 1 (open a replay), 2 (save a replay); other
// numbers give mode 0.
const FileDlgMode& GetFileDlgMode(int mode);

// Whether `name` matches one of the ';'-separated patterns ('*' and '?'),
// ASCII letters compared without case.
bool MatchFileFilter(const std::string& name, const std::string& patterns);

// `base` and `rel` joined and folded ("." dropped, ".." going up, leading
// ".." kept); `rel` starting with a separator stands alone. Backslashes.
std::string JoinGamePath(const std::string& base, const std::string& rel);

class FILE_DLG_CLASS : public DLG_CLASS {
 public:
  // `path`: in mode 2 the proposed name in, in every mode the chosen path
  // out. A cancelled open leaves it "", a cancelled save leaves the proposal.
  FILE_DLG_CLASS(std::string* path, int mode);
  ~FILE_DLG_CLASS() override;

  const std::string& Folder() const { return m_strFolder; }
  // The rows of the list as shown ("../", folders with "/", then files).
  const std::vector<std::string>& Rows() const;

 protected:
  void OnInit() override;
  void OnCommand(int id, int code) override;

 private:
  void Fill();
  void Activate(const std::string& row);
  void Confirm();
  void Choose(const std::string& path);

  std::string* m_pPath;
  int m_nMode;
  std::string m_strFolder;  // "" is the current folder
  static FILE_DLG_CLASS* m_lpInstance;
};

// The drawing layer's part of an open chooser: in 8-bit DirectDraw, palette
// entry 0 turns black while it is open and comes back afterwards
// (DDFileDialogPalette; tests may watch the calls in its place).
extern void (*gFileDlgPalette)(bool open);

// Runs the chooser; 1 when a file was chosen.
int RunFileDialog(int mode, std::string& path);

// What a chosen file starts, filled in by the layers that own the records.
// Each returns 0 when it failed (the program then closes).
struct FileDlgActions {
  int (*startStage)(const std::string& path) = nullptr;     // mode 0
  int (*loadReplay)(const std::string& path) = nullptr;     // mode 1
  int (*saveReplay)(const std::string& path, int previous) = nullptr;  // mode 2
  std::string (*proposeReplayName)() = nullptr;             // mode 2's first name
};
extern FileDlgActions gFileDlgActions;

// The window request for a file: the dialog, then the action on the chosen
// file. 1 when a file was chosen and its action succeeded.
int ServeFileRequest(int mode, uintptr_t wParam);
