#pragma once
// The dialog templates: positions and sizes in dialog units of the template
// face at 9 points, texts as CP932 bytes.
//
// Dialog units are turned into pixels with fixed base units of that face:
// x = du * 368 / 222 and y = du * 248 / 171 (about 6.63 by 11.6 pixels per 4
// by 8 units), truncated. With a 3-pixel frame and an 18-pixel caption the
// start dialog (222 x 171 units) is a 374 x 272 pixel window, the size its
// placement around the frame centre and its cursor offset onto Start assume.
#include <cstdint>

enum class DlgItemKind : uint8_t {
  Picture,    // an empty static picture
  GroupBox,
  Radio,      // auto radio button; consecutive radios form one group
  Check,      // auto check box
  Static,     // static text
  Edit,       // single-line edit with a border
  Button,     // push button
  DefButton,  // the default push button (Enter)
  List,       // a single-selection list (the file chooser)
};

struct DlgItemTemplate {
  int id;
  DlgItemKind kind;
  const char* text;  // CP932
  int x, y, w, h;    // dialog units
  bool tabStop;
};

struct DlgTemplate {
  int id;
  int w, h;           // dialog units
  bool caption;       // a title bar
  const char* title;  // CP932; set at run time where empty
  const char* face;   // CP932 face name
  int points;
  const DlgItemTemplate* items;
  int count;
};

constexpr int kDlgStart = 103;
constexpr int kDlgName = 102;
constexpr int kDlgFileHost = 104;
constexpr int kDlgFileChooser = 105;  // the file chooser of the file requests

// Ids shared by the templates.
constexpr int kIdOk = 1000;
constexpr int kIdCancel = 1001;

// The chooser's own controls.
constexpr int kIdChooserFolder = 1100;  // the folder shown
constexpr int kIdChooserList = 1101;    // entries of the folder
constexpr int kIdChooserName = 1102;    // the file name
constexpr int kIdChooserFilter = 1103;  // the filter description

// Pixel metrics of the drawn dialogs.
constexpr int kDlgFrame = 3;
constexpr int kDlgCaption = 18;
constexpr int kDlgFontHeight = 12;  // 9 points at 96 dots per inch

inline int DluToPixelX(int du) { return du * 368 / 222; }
inline int DluToPixelY(int du) { return du * 248 / 171; }

// The template of `id`, or null.
const DlgTemplate* FindDlgTemplate(int id);
