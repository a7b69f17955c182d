/*
 * Describes four dialogs as constant tables and finds one by its id with a linear search. Each
 * template row points at its item array and takes the count from std::size, so a new item needs no
 * second edit. FindDlgTemplate returns a pointer into this static table, which stays valid for the
 * whole run and is never freed.
 */
#include "resources/dialog_templates.h"

#include <iterator>

#include "ja_text.h"

namespace {

using K = DlgItemKind;

// The two radios must stay next to each other, since an item of another kind between them would
// split their group.
const DlgItemTemplate kStartItems[] = {
    {1075, K::Picture, "", 7, 7, 20, 21, false},
    {1006, K::GroupBox, ja::DlgStartGroup, 15, 15, 190, 55, false},
    {1002, K::Radio, "Direct3D", 20, 30, 42, 10, true},
    {1003, K::Radio, "DirectDraw", 80, 30, 45, 10, true},
    {1005, K::Static, ja::DlgStartNote, 20, 50, 177, 12, false},
    {1004, K::Check, ja::DlgStartNoAsk, 50, 85, 120, 10, true},
    {1000, K::DefButton, ja::DlgStartGo, 80, 105, 50, 25, true},
    {1001, K::Button, ja::DlgStartQuit, 80, 140, 50, 18, true},
};

// Item ids have a meaning only within their dialog: 1003 is the edit field here but a radio in
// kStartItems.
const DlgItemTemplate kNameItems[] = {
    {1075, K::Picture, "", 7, 7, 20, 21, false},
    {1003, K::Edit, "", 75, 12, 24, 14, true},
    {1000, K::DefButton, "OK", 30, 35, 50, 18, true},
    {1007, K::Static, ja::DlgNameLabel, 15, 15, 56, 16, false},
};

const DlgItemTemplate kFileHostItems[] = {
    {1075, K::Picture, "", 7, 7, 20, 21, false},
};

const DlgItemTemplate kChooserItems[] = {
    {kIdChooserFolder, K::Static, "", 7, 5, 300, 10, false},
    {kIdChooserList, K::List, "", 7, 17, 300, 150, true},
    {kIdChooserName, K::Edit, "", 7, 172, 236, 13, true},
    {kIdChooserFilter, K::Static, "", 7, 190, 236, 10, false},
    {kIdOk, K::DefButton, "OK", 253, 171, 54, 14, true},
    {kIdCancel, K::Button, "Cancel", 253, 188, 54, 14, true},
};

const DlgTemplate kTemplates[] = {
    {kDlgStart, 222, 171, true, "", ja::DlgFace, 9, kStartItems, static_cast<int>(std::size(kStartItems))},
    {kDlgName, 110, 65, false, "", ja::DlgFace, 9, kNameItems, static_cast<int>(std::size(kNameItems))},
    {kDlgFileHost, 53, 35, true, ja::DlgFileHost, ja::DlgFace, 9, kFileHostItems,
     static_cast<int>(std::size(kFileHostItems))},
    {kDlgFileChooser, 314, 206, true, "", ja::DlgFace, 9, kChooserItems, static_cast<int>(std::size(kChooserItems))},
};

}  // namespace

const DlgTemplate* FindDlgTemplate(int id) {
  for (const DlgTemplate& t : kTemplates) {
    if (t.id == id) return &t;
  }
  return nullptr;
}
