/*
 * Draws the play scene from back to front and keeps the image families those passes need. The
 * loaders fill the surface vectors from the database, RestorePlaySurfaces walks them after a
 * display loss, and ReleasePlayImages empties them. Drawing a frame also changes the game: it
 * scrolls backgrounds, counts timers, removes finished characters and can cost a life. For that
 * reason bFreeze is handed down to the passes that step something, and m_bDrawLatch is on only
 * while an advancing draw runs. The menu helpers at the end draw straight into BackBuffer and work
 * out their own widths.
 */
#include "play/play_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/app_init.h"
#include "app/app_options.h"
#include "core/ini_setting.h"
#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "core/dtoi.h"
#include "core/frame_timing.h"
#include "core/log.h"
#include "core/path.h"
#include "core/message_box.h"
#include "core/test_play_flag.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_batch.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_fade.h"
#include "draw/dd_fill.h"
#include "draw/dd_font.h"
#include "draw/dd_frame.h"
#include "draw/dd_palette.h"
#include "draw/dd_prepare.h"
#include "draw/dd_present.h"
#include "draw/dd_services.h"
#include "draw/dd_transition.h"
#include "draw/palette_cycle.h"
#include "flow/flow_exec.h"
#include "flow/flow_loops.h"
#include "flow/flow_units.h"
#include "flow/range_display.h"
#include "ja_text.h"
#include "play/mes_window.h"
#include "play/picture.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/sprite_source.h"
#include "play/stage_lists.h"
#include "records/database.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"

// The families are indexed by database number: special bitmap i owns entries 4 * i to 4 * i + 3,
// sword type t owns 4 * t to 4 * t + 3, and effect i owns 2 * i - 2 and 2 * i - 1. Each info
// vector has the length and the index of its surface vector.
cVector<DDSURFACEDATA> SurfCharaExc;
cVector<DDSURFACEINFO> SurfCharaExcInfo;
cVector<DDSURFACEDATA> SurfSword;
cVector<DDSURFACEINFO> SurfSwordInfo;
cVector<DDSURFACEDATA> SurfEffect;
cVector<DDSURFACEINFO> SurfEffectInfo;
PlaySurfaceChoice PlaySurfaces;

namespace {

constexpr int kStatusSheet = 46;
constexpr int kAccessorySheet = 49;
constexpr int kWordSheet = 51;
constexpr int kShotSheet = 20;
constexpr int kShotSheetMirror = 21;
constexpr int kShotCells = 63;
constexpr int kShotCellsMirror = 64;
// Background layer i uses slot kBackFirst + i of Surfaces, so the eight layers fill 55 to 62. The
// next slot, 63, is a shot cell sheet, so kLayers cannot grow without moving the slots.
constexpr int kBackFirst = 55;
constexpr int kLayers = 8;

// Each loader calls this before it resizes its vectors, so loading again starts from empty ones
// and the old surfaces are given back first.
void ReleaseFamily(cVector<DDSURFACEDATA>& v, cVector<DDSURFACEINFO>& vi) {
  for (DDSURFACEDATA& sd : v) DDReleaseSurface(sd);
  v.clear();
  vi.clear();
}

// One group of a per-project image family: `count` surfaces of one file, the
// odd ones mirrored in cells of `cell` pixels.
bool LoadGroup(cVector<DDSURFACEDATA>& v, cVector<DDSURFACEINFO>& vi, int first, int count, const std::string& file,
               int cell) {
  // A failed surface is remembered but does not stop the loop, so the rest of the group is still
  // tried.
  bool ok = true;
  for (int k = 0; k < count; ++k) {
    // The info row is filled before the test for an empty name. An entry without a file therefore
    // keeps a valid row, gets no surface and does not count as a failure.
    DDSURFACEINFO& row = vi.At(first + k);
    const int mirror = (k & 1) ? cell : 0;
    row.Set(file, 1, k < 2 ? 0 : 1, 0, 0, 0, 1, mirror, 0, 0, 0);
    if (file.empty()) continue;
    DDSURFACEDATA& sd = v.At(first + k);
    const int code = DDCreateSurfaceFromFile(&sd, file.c_str(), 1, nScreenBpp, row.nDDMemory, row.nDTMemory, 0, 0,
                                             mirror, 0, 0);
    if (!DDCheckSurfaceError(code)) ok = false;
  }
  return ok;
}

// The cell size of a special image entry, in blocks, as drawing uses it.
int ExcCellBlocks(const cBmpCharaExcDef& def) { return std::clamp(static_cast<int>(def.m_nCellSize), 1, 16); }

// The % operator keeps the sign of the dividend: -5 % 32 is -5, and adding 32 gives 27. For a
// positive m the result lies in 0 to m - 1. Callers must not pass 0, which is why DrawBackgrounds
// first skips pictures without a size.
int SignedMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// The time warning ticks once per second of the stage's frame rate.
int WarnRate() { return StageData.m_nFps > 0 ? StageData.m_nFps : 60; }

std::string Num(int v) { return std::to_string(v); }

// The pointer goes into Players, so it is fetched again where needed and not kept across a call
// that may rebuild the lists.
cHero* HeroOrNull() { return Players.empty() ? nullptr : &Players.front(); }

}  // namespace

// ---------------------------------------------------------------------------
// Surfaces of the play drawing

int VideoStretch() {
  // These two cases overrule the setting, so the INI value counts only without lpDTCon and at a
  // depth other than 8 bits.
  if (lpDTCon || nScreenBpp == 8) return 0;
  return IniSetting.DD_VideoStretch != 0;
}

// With lpDTCon the choices are 44, 68 and 70. Without it they are 43, 67 and 68 when stretching,
// and 44, 68 and 68 when not. In that last case nEffectWork and nScratch name the same surface, so
// drawing into one overwrites the other.
void SelectPlaySurfaces() {
  const bool stretch = VideoStretch() != 0;
  PlaySurfaces.nMarkSheet = stretch ? 43 : 44;
  PlaySurfaces.nEffectWork = stretch ? 67 : 68;
  PlaySurfaces.nScratch = lpDTCon ? 70 : 68;
}

// Stops with 0 at the first surface that cannot be restored and leaves the later ones untouched; 1
// means the whole walk succeeded.
int RestorePlaySurfaces() {
  for (cVector<DDSURFACEDATA>* family : {&SurfCharaExc, &SurfSword, &SurfEffect})
    for (DDSURFACEDATA& sd : *family)
      if (!RestoreSurface(sd)) return 0;
  // The message pool comes back blank and marked: each window renders its
  // text again before it shows it.
  for (DDSURFACEDATA& sd : Off_Msg)
    if (!RestoreSurface(sd)) return 0;
  // The shown pictures belong to the scene, so they are walked only while one exists.
  if (lpPlayScene)
    for (cPicture& p : lpPlayScene->m_Pictures)
      if (!RestoreSurface(p.m_Surface)) return 0;
  return 1;
}

void ReleasePlayImages() {
  ReleaseFamily(SurfCharaExc, SurfCharaExcInfo);
  ReleaseFamily(SurfSword, SurfSwordInfo);
  ReleaseFamily(SurfEffect, SurfEffectInfo);
}

namespace {

// The item set's show-picture command (the character set's is kCmdPicture).
constexpr int kItemCmdPicture = 17;

// Commands can hold flows and flows hold commands, so the two overloads call each other and one
// must be declared first.
void AddShownPictureFiles(const cVector<cFlow>& flows, std::vector<std::string>& files);

void AddShownPictureFiles(const cVector<cFlowCmd>& cmds, std::vector<std::string>& files) {
  for (const cFlowCmd& cmd : cmds) {
    // The two command sets number their commands separately, so the set decides which number means
    // show-picture.
    if (cmd.m_nType == (cmd.m_nSet == 0 ? kCmdPicture : kItemCmdPicture)) {
      const int n = CmdParam(cmd, 0);
      // Picture 0 and numbers outside the database are passed over. A file shown by several
      // commands enters the list once, at the place where it was first met.
      if (n > 0 && n < static_cast<int>(Database.m_vPicture.size())) {
        const std::string& file = Database.m_vPicture.At(n).m_strFile;
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
      }
    }
    // The nested flows are searched whatever the command's type, since a show-picture command can
    // sit under any command that holds flows.
    AddShownPictureFiles(cmd.m_vFlow, files);
  }
}

void AddShownPictureFiles(const cVector<cFlow>& flows, std::vector<std::string>& files) {
  for (const cFlow& flow : flows) AddShownPictureFiles(flow.m_vCmd, files);
}

}  // namespace

// Definitions in the stage and common palettes are searched as well as the placed objects, so the
// list may hold pictures that a given run never shows.
std::vector<std::string> StagePictureFiles() {
  std::vector<std::string> files;
  for (const cVector<cCharaDef>* charas :
       {&StageData.m_vPlacedCharas, &StageData.m_vPalCharas, &CommonPalette.m_vChara})
    for (const cCharaDef& def : *charas) AddShownPictureFiles(def.m_vFlow, files);
  for (const cVector<cItemDef>* items : {&StageData.m_vPlacedItems, &StageData.m_vPalItems, &CommonPalette.m_vItem})
    for (const cItemDef& def : *items) AddShownPictureFiles(def.m_vCmd, files);
  return files;
}

// PlaySurfaces.nScratch is read here, so SelectPlaySurfaces has to run first. Without lpDTCon the
// scratch surface is 68, which then stands in the list twice.
void cSceneStage::MapPlayBuffers() {
  // What the frames draw into from the first on (the back buffer, the
  // scratch surface, the shot sheets) and the first screen effect's buffers
  // (the virtual back buffer and the effects' work surfaces): a black
  // picture on fresh memory would take its faults on the frame that first
  // draws into it.
  for (DDSURFACEDATA* sd : {&BackBuffer, &Surfaces[PlaySurfaces.nScratch], &Surfaces[kShotCells],
                            &Surfaces[kShotCellsMirror], &VirBackBuffer, &Surfaces[67], &Surfaces[68]})
    DDMapSurfacePages(sd);
  // The pictures the stage's flows show are decoded and built now, keyed
  // as the show-picture command loads them (a file that cannot be read is
  // reported when it is shown, as before).
  for (const std::string& file : StagePictureFiles()) DDBuildPictureAhead(file, 1);
}

void AddPlayImageOrders(std::vector<DDPictureOrder>& orders) {
  // As LoadGroup loads them: keyed, and a mirrored entry builds its picture
  // twice (itself and the copy it is mirrored from).
  auto group = [&](const std::string& file, int count, int cell) {
    if (file.empty()) return;
    int textures = 0;
    // Four entries with a cell count 1 + 2 + 1 + 2 = 6 textures and two count 3. The sword files
    // pass cell 0, which means no mirroring, so their two entries count 2.
    for (int k = 0; k < count; ++k) textures += (k & 1) && cell ? 2 : 1;
    orders.push_back({file, 1, textures});
  };
  const int specials = static_cast<int>(Database.m_vBmpCharaExc.size());
  // Only whether the cell is zero matters to the count, so 1 stands in for the real cell size. The
  // counts must follow the loaders: four entries for a special bitmap, two for each sword file and
  // two for an effect.
  for (int i = 1; i < specials; ++i) group(Database.m_vBmpCharaExc.At(i).m_strFile, 4, 1);
  for (const cSwordTypeDef& def : Database.m_vSwordType) {
    group(def.m_strFile, 2, 0);
    group(def.m_strFile2, 2, 0);
  }
  const int effects = static_cast<int>(Database.m_vEffect.size());
  for (int i = 1; i < effects; ++i) group(Database.m_vEffect.At(i).m_strFile, 2, 1);
  // The pictures the flows show, kept from the load until they are shown.
  for (const std::string& file : StagePictureFiles()) orders.push_back({file, 1, 1});
}

void cSceneStage::LoadSpecialBitmaps() {
  // The play images live outside the surface table: their walk joins the
  // frame's restore after a loss of the DirectDraw display.
  DDAddSurfaceOwner(RestorePlaySurfaces);
  ReleaseFamily(SurfCharaExc, SurfCharaExcInfo);
  const int n = static_cast<int>(Database.m_vBmpCharaExc.size());
  // Number 0 is never loaded but keeps its four places, so entry 4 * i needs no offset. An empty
  // database table still gives four blank entries.
  SurfCharaExc.resize(static_cast<size_t>(4 * std::max(n, 1)));
  SurfCharaExcInfo.resize(SurfCharaExc.size());
  for (int i = 1; i < n; ++i) {
    const cBmpCharaExcDef& def = Database.m_vBmpCharaExc.At(i);
    // This is the width in which the odd entries are mirrored: one 32-pixel block by default, or
    // for example 96 pixels for a cell size of 3.
    const int cell = def.m_bCellSize ? ExcCellBlocks(def) * 32 : 32;
    if (!LoadGroup(SurfCharaExc, SurfCharaExcInfo, 4 * i, 4, def.m_strFile, cell))
      TraceLogf(ja::SpecialBmpLoadFailed, PathForDisplay(def.m_strFile).c_str());
  }
}

void cSceneStage::LoadSwords() {
  ReleaseFamily(SurfSword, SurfSwordInfo);
  const int n = static_cast<int>(Database.m_vSwordType.size());
  // Sword types count from 0, unlike special bitmaps and effects, so type 0 has images of its own.
  SurfSword.resize(static_cast<size_t>(4 * n));
  SurfSwordInfo.resize(SurfSword.size());
  for (int t = 0; t < n; ++t) {
    const cSwordTypeDef& def = Database.m_vSwordType.At(t);
    // Each entry is loaded as a group of one. Inside LoadGroup k is then 0, so no sword image is
    // mirrored, and the entries alternate between the two files.
    bool ok = LoadGroup(SurfSword, SurfSwordInfo, 4 * t, 1, def.m_strFile, 0);
    // The call stands to the left of && so that it runs even after an earlier entry has failed.
    ok = LoadGroup(SurfSword, SurfSwordInfo, 4 * t + 1, 1, def.m_strFile2, 0) && ok;
    ok = LoadGroup(SurfSword, SurfSwordInfo, 4 * t + 2, 1, def.m_strFile, 0) && ok;
    ok = LoadGroup(SurfSword, SurfSwordInfo, 4 * t + 3, 1, def.m_strFile2, 0) && ok;
    if (!ok) TraceLogf(ja::SwordLoadFailed, PathForDisplay(def.m_strFile).c_str());
  }
}

void cSceneStage::LoadEffectImages() {
  ReleaseFamily(SurfEffect, SurfEffectInfo);
  const int n = static_cast<int>(Database.m_vEffect.size());
  // Effect 0 has no images, so effect 1 takes entries 0 and 1 and effect 2 takes 2 and 3. The max
  // keeps an empty table at size 0, where n - 1 would be negative.
  SurfEffect.resize(static_cast<size_t>(2 * std::max(n - 1, 0)));
  SurfEffectInfo.resize(SurfEffect.size());
  for (int i = 1; i < n; ++i) {
    const cEffectDef& def = Database.m_vEffect.At(i);
    // LoadGroup treats a mirror width of 0 as no mirroring, so a width below 1 is raised to 1.
    if (!LoadGroup(SurfEffect, SurfEffectInfo, 2 * i - 2, 2, def.m_strFile, std::max(def.m_nWidth, 1)))
      TraceLogf(ja::EffectLoadFailed, PathForDisplay(def.m_strFile).c_str());
  }
}

// Spreads the packed 16-pixel shots over 32-pixel cells, which leaves an 8-pixel border around
// each one. The shot in column 2, row 1 moves from 32, 16 to 72, 40. The sheets are filled with
// palette 0 first so that the borders hold nothing old.
int cSceneStage::BuildShotCellSheets() {
  DDSURFACEDATA* sheets[2] = {&Surfaces[kShotCells], &Surfaces[kShotCellsMirror]};
  DDSURFACEDATA* sources[2] = {&Surfaces[kShotSheet], &Surfaces[kShotSheetMirror]};
  for (int s = 0; s < 2; ++s) {
    DDFillSurfacePal(sheets[s], 0);
    for (int r = 0; r < 30; ++r)
      for (int k = 0; k < 8; ++k) DDBlt(sheets[s], 8 + 32 * k, 8 + 32 * r, 16, 16, sources[s], 16 * k, 16 * r, DDBLT_TRANS);
    sheets[s]->bLost = 0;
  }
  return 1;
}

// Builds the mask for a limited view: a sheet of palette colour 16 with a hole of colour 0 in its
// middle. It is twice the screen plus the hole's diameter, so it still covers 640 x 480 when the
// hole is centred on any point of the screen. A view range of 5 gives r = 80, a sheet of 1440 x
// 1120 and a hole centred at 720, 560.
void cSceneStage::CreateViewSurfaces(int nView, int nCircle) {
  cHero* hero = HeroOrNull();
  if (!hero) return;
  const int r = std::clamp(static_cast<int>(hero->m_Def.m_nViewRange), 0, 40) * 16;
  DDSURFACEDATA* view = &Surfaces[nView];
  DDSURFACEDATA* circle = &Surfaces[nCircle];
  // The old surfaces go before the new size is known to work, so after a failed creation neither
  // of them holds the previous mask.
  DDReleaseSurface(*view);
  DDReleaseSurface(*circle);
  if (!DDCreateSurface(view, 1280 + 2 * r, 960 + 2 * r, 1, 1, 0, 0, 0)) {
    OutOfMemory();
    PostMainWindow(WM_CLOSE, 0, 0);
    return;
  }
  DDFillSurfacePal(view, 16);
  // Without a range the mask has no hole, and the circle surface stays released.
  if (r == 0) return;
  const int kind = hero->m_Def.m_nViewKind;
  if (kind != 1 && kind != 2) {
    // The corner is the centre minus the radius, which comes to 640, 480 for any r. A square hole
    // needs no circle surface.
    DDFillRectPal(view, 640 + r - r, 480 + r - r, 2 * r, 2 * r, 0);
    return;
  }
  if (!DDCreateSurface(circle, 2 * r, 2 * r, 0, 1, 0, 0, 0)) {
    OutOfMemory();
    PostMainWindow(WM_CLOSE, 0, 0);
    return;
  }
  DDFillSurfacePal(circle, 0);
  DDCircleBlt(view, 640 + r, 480 + r, r, r, r, 0, circle, r, r, 0);
}

// ---------------------------------------------------------------------------
// The play field

void cSceneStage::Draw(int bPlay, int bFreeze, int bTimeSound, int bHint) {
  // Only StatePlay's own advancing draw draws from the stage's drawing
  // context; every frozen draw uses a scratch context, so that how long a
  // waiting screen lasts never changes the game.
  host::RandContext scratch;
  host::ScopedRandContext rand(bPlay && !bFreeze ? m_RandDraw : scratch);
  // DrawBlocks passes this latch to CheckBlockCond. It is cleared again at the end of the draw;
  // the early return below is taken only when bPlay is 0, and then it is already off.
  m_bDrawLatch = bPlay && !bFreeze;
  // Stays empty unless the attempt ends in this draw. Being declared after rand, it is destroyed
  // before it, so the two contexts unwind in the right order.
  std::optional<host::ScopedRandContext> attemptOver;

  // Losing either sheet rebuilds both, before any pass draws.
  if (Surfaces[kShotCells].bLost || Surfaces[kShotCellsMirror].bLost) {
    BuildShotCellSheets();
    Surfaces[kShotCells].bLost = 0;
    Surfaces[kShotCellsMirror].bLost = 0;
  }
  if (m_ScrFx.m_nNumber) DDSetVirtualBackBuffer(1);
  DDSURFACEDATA* target = &BackBuffer;
  // Only state 3 holds the automatic scrolling; a frozen draw in another state still moves the
  // layers.
  if (m_nState != 3) ScrollBackgrounds();
  DrawBackgrounds(target, 0);
  // With this option a pause in state 3 shows just the backgrounds and the screen colour: the
  // field, the windows and the status bar are left out.
  if (!bPlay && m_nState == 3 && SystemData.m_bPauseHideField) {
    DrawBackgrounds(target, 1);
    ApplyScreenColor(bFreeze);
    return;
  }
  DrawPictures(target, 0, bFreeze);
  DrawBlocks(target, 0);

  // Without layering a single pass takes each object whatever its m_nZ. With it there are eight
  // passes, and a value above 7 counts as 7, so an object at 9 is drawn in the last pass. Inside a
  // pass the hero comes first, then items, characters and shots, so later kinds cover earlier
  // ones.
  const int layers = StageData.m_bLayered ? kLayers : 1;
  for (int l = 0; l < layers; ++l) {
    // The life loss inside DrawHero rebuilds every list: each pass below
    // starts afresh.
    if (cHero* hero = HeroOrNull())
      if (layers == 1 || std::min<int>(hero->m_Def.m_nZ, 7) == l) {
        // DrawHero reports nothing back, so the end of the attempt is noticed by comparing the
        // state from before the call with the one after it.
        const int state = m_nState;
        DrawHero(bFreeze);
        // The attempt ended here, and a retry has already set up the next
        // one: the rest of the picture is a still. The next attempt must
        // start as its replay starts, with nothing stepped, drawn from the
        // drawing context or latched before its first frame of play.
        if (!bFreeze && m_nState != state) {
          bFreeze = 1;
          m_bDrawLatch = 0;
          attemptOver.emplace(scratch);
        }
      }

    DDBeginBatch(1);
    DDSetTextureOrder(&Surfaces[43]);
    for (cItemObj& item : Items) {
      if (layers != 1 && std::min<int>(item.m_Item.m_nZ, 7) != l) continue;
      if (!item.m_bOnScreen || item.m_Item.m_bTransparent) continue;
      item.UpdateScreenRect();
      DrawItemPicture(item, target, bFreeze);
    }
    DDEndBatch();

    // RemoveChara returns the place to go on from, so the iterator is not advanced after a
    // removal. DrawChara stands first in the test because a frozen draw must show the character
    // too.
    for (auto it = Charas.begin(); it != Charas.end();) {
      if (layers != 1 && std::min<int>(it->m_Def.m_nZ, 7) != l) {
        ++it;
        continue;
      }
      // A finished character leaves only in an advancing draw: a frozen
      // draw may run while the frame's passes are parked over these lists.
      if (DrawChara(*it, bFreeze) && !bFreeze) it = RemoveChara(it);
      else ++it;
    }

    DDBeginBatch(1);
    DrawShots(target, l, layers);
    DDEndBatch();
  }

  DrawBlocks(target, 1);
  DrawBackgrounds(target, 1);
  DrawRangeConds(target);
  // The mask goes over the field and the front backgrounds. What follows, from the front pictures
  // to the status bar, stays visible above it.
  if (cHero* hero = HeroOrNull()) hero->DrawViewMask(target);
  DrawPictures(target, 1, bFreeze);
  DrawEffects(target, bFreeze);
  DrawMesWindows(target, bFreeze);
  DrawScreenEffect(bFreeze);
  DrawHud(target);
  DrawTimeLimit(target, bTimeSound);

  if (bHint) {
    const std::string* hint = nullptr;
    // A test play takes precedence when both flags are set.
    if (bTestPlay.load(std::memory_order_acquire)) hint = &SystemData.m_vTexts.At(27);
    else if (bEditorBoot.load(std::memory_order_acquire)) hint = &SystemData.m_vTexts.At(26);
    // Each character is 16 pixels wide and half the text goes left of 320, so ten characters start
    // at 240.
    if (hint) Font16.DrawText(target, 320 - SjisCharCount(hint->c_str()) * 16 / 2, 456, hint->c_str());
  }
  CyclePalette();
  // The tint comes last so that it also covers the status bar, the time and the hint.
  ApplyScreenColor(bFreeze);
  m_bDrawLatch = 0;
}

// LoseLife can rebuild the list the hero lives in, so the function returns right after it without
// touching the pointer again.
void cSceneStage::DrawHero(int bFreeze) {
  cHero* hero = HeroOrNull();
  if (!hero) return;
  hero->ScreenRect();
  if (hero->m_bDead) {
    if (DrawCharaDeath(*hero, &BackBuffer, bFreeze)) LoseLife();
    return;
  }
  DrawCharaPicture(*hero, &BackBuffer, bFreeze);
  hero->DrawHitBoxes(&BackBuffer, bFreeze);
  DrawCharaGauges(*hero, &BackBuffer);
}

// Returns nonzero only from the death branch, which tells Draw that the character can be removed.
int cSceneStage::DrawChara(cStageChara& chara, int bFreeze) {
  // Death is handled before the on-screen test, so a character that dies outside the view still
  // comes to its end and leaves the list.
  if (chara.m_bDead) {
    chara.UpdateScreenRect();
    return DrawCharaDeath(chara, &BackBuffer, bFreeze);
  }
  // A character that is not drawn still keeps its animations and its
  // character effect running, so that a timed effect runs out on time.
  if (!chara.m_bOnScreen) {
    if (chara.m_bActing) {
      chara.StepAnimes(bFreeze);
      chara.StepCharaEffect(bFreeze);
    }
    return 0;
  }
  chara.UpdateScreenRect();
  // A transparent character shows neither its picture nor its item icon, but its gauges stay
  // visible.
  if (chara.m_Def.m_bTransparent) {
    chara.StepAnimes(bFreeze);
    chara.StepCharaEffect(bFreeze);
    DrawCharaGauges(chara, &BackBuffer);
    return 0;
  }
  DrawCharaPicture(chara, &BackBuffer, bFreeze);
  DrawCharaGauges(chara, &BackBuffer);
  chara.DrawItemIcon(&BackBuffer);
  return 0;
}

void cSceneStage::ScrollBackgrounds() {
  const int n = std::min(static_cast<int>(StageData.m_vBgLayers.size()), kLayers);
  for (int i = 0; i < n; ++i) {
    cBgLayer& layer = StageData.m_vBgLayers.At(i);
    const DDSURFACEDATA& sd = Surfaces[kBackFirst + i];
    if (layer.m_bAutoX && sd.nWidth > 0) {
      // One correction is enough while the rate is smaller than the picture. With a width of 640,
      // position 1 and rate 3 the result is -2, which wraps to 638.
      layer.m_dPosX -= layer.m_dRateX;
      if (layer.m_dPosX < 0) layer.m_dPosX += sd.nWidth;
      else if (layer.m_dPosX >= sd.nWidth) layer.m_dPosX -= sd.nWidth;
    }
    if (layer.m_bAutoY && sd.nHeight > 0) {
      layer.m_dPosY -= layer.m_dRateY;
      if (layer.m_dPosY < 0) layer.m_dPosY += sd.nHeight;
      else if (layer.m_dPosY >= sd.nHeight) layer.m_dPosY -= sd.nHeight;
    }
  }
}

namespace {

// Whether the next layer shown on the same side after layer i covers every
// pixel of the target: an opaque fill, or a picture the device draws opaque,
// tiled over the 640 x 480 screen.
bool NextLayerHides(DDSURFACEDATA* target, int i, int nLayer) {
  const int n = std::min(static_cast<int>(StageData.m_vBgLayers.size()), kLayers);
  for (int j = i + 1; j < n; ++j) {
    const cBgLayer& next = StageData.m_vBgLayers.At(j);
    // The first shown layer on this side gives the answer. Layers above it are not looked at, so
    // the result may be no although a higher one would cover the screen.
    if (!next.m_bShow || next.m_nLayerSide != nLayer) continue;
    // A fill hides all only in an opaque colour (palette 0 draws nothing).
    if (next.m_bFill) return (PalNumToRGB(static_cast<uint32_t>(next.m_nFillColor)) >> 24) == 0xFF;
    DDSURFACEDATA* sd = &Surfaces[kBackFirst + j];
    return sd->Texture() && sd->nWidth > 0 && sd->nHeight > 0 && DDTilesHideSurface(target, sd, 640, 480);
  }
  return false;
}

}  // namespace

void cSceneStage::DrawBackgrounds(DDSURFACEDATA* target, int nLayer) {
  const int n = std::min(static_cast<int>(StageData.m_vBgLayers.size()), kLayers);
  // Side 0 is the base of the picture and has to cover the whole target. With no layer shown on
  // either side, the colour fill does that alone.
  if (nLayer == 0) {
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || StageData.m_vBgLayers.At(i).m_bShow;
    if (!any) {
      DDFillSurfacePal(target, 16);
      return;
    }
  }
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    const cBgLayer& layer = StageData.m_vBgLayers.At(i);
    if (!layer.m_bShow || layer.m_nLayerSide != nLayer) continue;
    if (layer.m_bFill) {
      // Under a next layer that hides it all (a fill, or an opaque picture
      // tiled over the screen), the colour would never be seen.
      if (NextLayerHides(target, i, nLayer))
        DDFillSurfacePalHidden(target, static_cast<uint32_t>(layer.m_nFillColor));
      else DDFillSurfacePal(target, static_cast<uint32_t>(layer.m_nFillColor));
      ++drawn;
      continue;
    }
    DDSURFACEDATA* sd = &Surfaces[kBackFirst + i];
    // A layer without a picture, or one with no size, draws nothing.
    if (!sd->Texture() || sd->nWidth <= 0 || sd->nHeight <= 0) continue;
    // The offset is measured from scroll 320, where a layer stands at its own position. An
    // automatic layer moves one to one with the camera on top of its own scrolling; the others
    // follow it at their rate.
    const int ox = layer.m_bAutoX ? DtoI(layer.m_dPosX + m_ScrollX.m_dPos - 320)
                                  : DtoI((DtoI(m_ScrollX.m_dPos + 0.5) - 320) * layer.m_dRateX);
    // At rate 0.5 and scroll 520 the offset is 200 * 0.5 = 100. A picture 240 high is then drawn
    // at -100, 140 and 380, which covers the 480 rows.
    const int oy = layer.m_bAutoY ? DtoI(layer.m_dPosY + m_ScrollY.m_dPos - 320)
                                  : DtoI((DtoI(m_ScrollY.m_dPos) - 320) * layer.m_dRateY);
    // The first layer of side 0 has nothing under it and is drawn opaque. Later ones, and the
    // whole of side 1, must let what lies below show through.
    const int flags = (nLayer == 1 || drawn > 0) ? DDBLT_TRANS : 0;
    DDBeginBatch(1);
    for (int y = -SignedMod(oy, sd->nHeight); y < 480; y += sd->nHeight)
      for (int x = -SignedMod(ox, sd->nWidth); x < 640; x += sd->nWidth)
        DDBlt(target, x, y, sd->nWidth, sd->nHeight, sd, 0, 0, flags);
    DDEndBatch();
    ++drawn;
  }
  // Layers may be marked as shown and still draw nothing here, because they have no picture or
  // belong to side 1. The fill then keeps the last frame from showing through.
  if (nLayer == 0 && drawn == 0) DDFillSurfacePal(target, 16);
}

void cSceneStage::DrawBlocks(DDSURFACEDATA* target, int nLayer) {
  if (MapBlocks.empty()) return;
  DDBeginBatch(1);
  DDSetTextureOrder(&Surfaces[43]);
  const int camX = DtoI(m_ScrollX.m_dPos);
  const int camY = DtoI(m_ScrollY.m_dPos);
  // The shift rounds down for a negative camera too and so agrees with SignedMod: at -5 the first
  // column is -1 with an offset of 27, drawn at x = -27.
  const int col0 = camX >> 5;
  const int row0 = camY >> 5;
  const int dx = SignedMod(camX, 32);
  const int dy = SignedMod(camY, 32);
  // The screen holds 15 rows and 20 columns of 32 pixels. One more of each covers the part that
  // comes into view when the camera is between two blocks.
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 21; ++c) {
      const int idx = MapCellIndex(col0 + c, row0 + r);
      // The sign is tested first, since a negative index cast to size_t would become a huge one.
      if (idx < 0 || !MapBlocks.Held(static_cast<size_t>(idx))) continue;  // an empty cell draws nothing
      cMapBlock& block = MapBlocks.At(idx);
      if (block.m_nGraphicNo == 0 || block.m_nLayer != nLayer || block.m_bTransparent) continue;
      // The condition comes last, so it is checked only for blocks that would otherwise be drawn,
      // and it gets the latch of this draw.
      if (!CheckBlockCond(block, m_bDrawLatch)) continue;
      DrawBlockPicture(block, target, c * 32 - dx, r * 32 - dy);
    }
  }
  DDEndBatch();
}


void cSceneStage::DrawHud(DDSURFACEDATA* target) {
  if (!m_bShowHud) return;
  const cVector<cStatusItem>& items = SystemData.m_vStatusItems;
  const int count = std::min(static_cast<int>(items.size()), 5);
  int xs[5] = {}, widths[5] = {};
  if (HudLayout(items, xs, widths) == 0) return;
  DDBlt(target, 0, 0, 640, 20, &Surfaces[kStatusSheet], 0, 0, DDBLT_TRANS);
  DDSURFACEDATA* sheet = &Surfaces[kAccessorySheet];
  const cHero* hero = HeroOrNull();
  for (int i = 0; i < count; ++i) {
    const cStatusItem& it = items.At(i);
    if (!it.m_bShow) continue;
    const int x = xs[i];
    const int y = 3;
    // The position in the list decides what an item shows: 0 and 1 are numbers, 2 and 3 are
    // gauges, and 4 is the lives. Reordering the list would change the meaning of its entries.
    switch (i) {
      case 0:
      case 1: {
        const int value = i == 0 ? SaveData.m_nResultTotal : SaveData.m_nScore;
        if (it.m_bIcon) {
          DDBlt(target, x, y, 16, 16, sheet, 16 * i, 32, DDBLT_TRANS);
          Font16.DrawText(target, x + 16, y, Num(value).c_str());
        } else {
          Font16.DrawText(target, x, y, (it.m_strName + Num(value)).c_str());
        }
        break;
      }
      case 2:
      case 3: {
        // Without a hero both values are 0, which leaves the gauge empty.
        const int value = hero ? (i == 2 ? hero->m_nHP : hero->m_nSP) : 0;
        const int max = hero ? (i == 2 ? hero->m_Def.m_nMaxHP : hero->m_Def.m_nMaxSP) : 0;
        int gx = x;
        if (it.m_bIcon) {
          DDBlt(target, x, y, 16, 16, sheet, i == 2 ? 32 : 48, 32, DDBLT_TRANS);
          gx += 16;
        } else {
          Font16.DrawText(target, x, y, it.m_strName.c_str());
          gx += SjisCharCount(it.m_strName.c_str()) * 16;
        }
        const int sx = i == 2 ? 0 : 64;
        DDBlt(target, gx, y, 50, 16, sheet, sx, 128, DDBLT_TRANS);
        // The product is taken in 64 bits because value * 50 passes the int range at about 43
        // million. A value of 30 out of 120 fills 12 of the 50 pixels, and a maximum of 0 fills
        // none.
        const int fill = max != 0 ? static_cast<int>(static_cast<int64_t>(value) * 50 / max) : 0;
        // A value above its maximum is cut to the gauge's 50 pixels. The source row changes once
        // the value reaches the warning level.
        if (fill > 0)
          DDBlt(target, gx, y, std::min(fill, 50), 16, sheet, sx, GaugeAtOrBelow(i, value, max) ? 160 : 144,
                DDBLT_TRANS);
        if (it.m_bShowValue) Font10.DrawText(target, gx, 6, Num(value).c_str());
        break;
      }
      case 4: {
        const bool unlimited = SaveData.m_nLife == kUnlimitedLives;
        if (it.m_bIcon) {
          DDBlt(target, x, y, 16, 16, sheet, 64, 32, DDBLT_TRANS);
          Font16.DrawText(target, x + 16, y, unlimited ? "-" : Num(SaveData.m_nLife).c_str());
        } else {
          Font16.DrawText(target, x, y,
                          (it.m_strName + (unlimited ? std::string("-") : Num(SaveData.m_nLife))).c_str());
        }
        break;
      }
      default:
        break;
    }
  }
}

// Writes only the entries that exist in items, so the caller clears both arrays first, as DrawHud
// does.
int HudLayout(const cVector<cStatusItem>& items, int xs[5], int widths[5]) {
  const int count = std::min(static_cast<int>(items.size()), 5);
  int shown = 0, sum = 0;
  for (int i = 0; i < count; ++i) {
    const cStatusItem& it = items.At(i);
    xs[i] = widths[i] = 0;
    if (!it.m_bShow) continue;
    ++shown;
    int w = it.m_bIcon ? 16 : SjisCharCount(it.m_strName.c_str()) * 16;
    // Gauges have a fixed width of 50 pixels; the other items reserve m_nWidth characters of 16
    // pixels for their number.
    w += (i == 2 || i == 3) ? 50 : it.m_nWidth * 16;
    widths[i] = w;
    sum += w;
  }
  if (shown == 0) return 0;
  // The free space is split evenly, with a gap before the first item and after the last. Two items
  // of 66 and 80 pixels leave 492, so the gap is 164 and they start at 164 and 394.
  const int gap = (638 - sum) / (shown + 1);
  int x = gap;
  for (int i = 0; i < count; ++i) {
    if (!items.At(i).m_bShow) continue;
    xs[i] = x;
    x += widths[i] + gap;
  }
  return shown;
}

int GaugeAtOrBelow(int nItem, int nValue, int nMax) {
  const cStatusItem& it = SystemData.m_vStatusItems.At(nItem);
  if (it.m_bWarnPercent) {
    // This avoids dividing by zero, and a gauge without a maximum gives no warning.
    if (nMax == 0) return 0;
    // Equality counts: level 25 with 30 out of 120 is exactly 25 percent and warns. The comparison
    // is made in doubles, so 31 out of 120 is not rounded down to 25.
    return static_cast<double>(it.m_nWarnLevel) >= static_cast<double>(nValue) * 100.0 / nMax ? 1 : 0;
  }
  return nValue <= it.m_nWarnLevel ? 1 : 0;
}

void cSceneStage::DrawTimeLimit(DDSURFACEDATA* target, int bSound) {
  if (m_bNoTimeLimit) return;
  DDDrawNumber(target, 272, 24, 32, 32, &Surfaces[kWordSheet], 0, 160, DDBLT_TRANS, m_nTimeLimit, 3, 0);
  // CountFrames stands before bSound, so its count runs the same whether or not the sound is
  // wanted. At time 0 there is no tick.
  if (m_nTimeLimit >= 1 && m_nTimeLimit <= StageData.m_nTimeWarn && CountFrames(2, static_cast<unsigned>(WarnRate())) &&
      bSound)
    RequestSound(13);
}

// ---------------------------------------------------------------------------
// The screen colour

void cScreenColor::Set(const int* p) {
  // p holds the three colour parts, the intensity in percent, the return flag, the duration in
  // tenths of a second, the blink flag and the blink count. With lpDTCon a lasting tint stays
  // active, so m_bActive tells whether there is one; otherwise the effect switches itself off when
  // finished and m_bChanged has to tell.
  const bool changed = lpDTCon ? m_bActive != 0 : m_bChanged != 0;
  if (p[4] && !changed) return;
  // The old values must be saved before the new ones overwrite them, since a return fades out from
  // them.
  std::copy(m_byColor, m_byColor + 3, m_byPrevColor);
  m_nPrevIntensity = m_nIntensity;
  m_nPrevAlpha = m_nAlpha;
  for (int i = 0; i < 3; ++i) m_byColor[i] = static_cast<uint8_t>(p[i]);
  m_nIntensity = p[3];
  m_bReturn = p[4];
  m_nDuration = TenthsToFrames(p[5]);
  m_bBlink = p[6];
  m_nBlinkCount = p[7];
  m_bActive = 1;
  m_nCounter = 0;
  m_nBlinkCounter = 0;
  if (!m_bReturn) {
    m_nAlpha = 0;
    m_bChanged = 1;
  } else {
    // A return fades the colour already on the screen, so the colour and intensity just taken from
    // p are replaced by the saved ones.
    std::copy(m_byPrevColor, m_byPrevColor + 3, m_byColor);
    m_nIntensity = m_nPrevIntensity;
    m_nAlpha = m_nPrevAlpha;
  }
}

namespace {

// The tint at `alpha` (255 none) in the colour of the profile.
void ApplyTint(const uint8_t* color, int alpha, int bFreeze) {
  alpha = std::clamp(alpha, 0, 255);
  if (lpDTCon) {
    // Here alpha is how much of the picture remains, the reverse of the fill's own alpha: 55 gives
    // a fill of 200, and 255 needs no fill.
    if (alpha >= 255) return;
    const uint32_t a = static_cast<uint32_t>(255 - alpha);
    const uint32_t argb = (a << 24) | (static_cast<uint32_t>(color[0]) << 16) | (static_cast<uint32_t>(color[1]) << 8) |
                          color[2];
    DDFillRectColor(&BackBuffer, 0, 0, 640, 480, argb);
    return;
  }
  // At 8 bits the tint lives in the palette and not in the pixels, so a frozen draw can leave the
  // palette as it is.
  if (nScreenBpp == 8 && !bFreeze) {
    // The working palette fades from the loaded one towards the colour.
    DDBlendPalette(PalEntry_Org, 0, 255, 255 - alpha, color[0], color[1], color[2], PalEntry);
    DDSetPaletteEntries(PalEntry_Org, 0, 256);
  }
}

}  // namespace

void cSceneStage::ApplyScreenColor(int bFreeze) {
  cScreenColor& c = m_ScreenColor;
  if (!c.m_bActive) return;
  // A duration of 0 or less counts as finished at once, which also avoids the division.
  const double frac = c.m_nDuration > 0 ? static_cast<double>(c.m_nCounter) / c.m_nDuration : 1.0;
  bool done = c.m_nDuration <= 0 || c.m_nCounter >= c.m_nDuration;
  if (c.m_bBlink) {
    // The factor 2.55 turns percent into 0 to 255. Half way to an intensity of 40 the tint takes
    // about 51, which leaves an alpha near 204.
    const int alpha = 255 - DtoI((c.m_nDuration > 0 ? frac : 1.0) * c.m_nIntensity * 2.55);
    ApplyTint(c.m_byColor, alpha, bFreeze);
    // At the end of each ramp the tint is taken off and one blink is counted. The return skips the
    // counter step below, so the next blink starts at 0.
    if (done) {
      ApplyTint(c.m_byColor, 255, bFreeze);
      c.m_nCounter = 0;
      if (++c.m_nBlinkCounter >= c.m_nBlinkCount) c.m_bActive = 0;
      return;
    }
  } else if (c.m_bReturn) {
    // The alpha climbs from where it was to 255, which is no tint: from 105 it is at 180 half way
    // through.
    c.m_nAlpha = c.m_nPrevAlpha + DtoI(frac * (255 - c.m_nPrevAlpha));
    ApplyTint(c.m_byPrevColor, c.m_nAlpha, bFreeze);
    if (done) c.m_bActive = 0;
  } else {
    c.m_nAlpha = 255 - DtoI(frac * c.m_nIntensity * 2.55);
    ApplyTint(c.m_byColor, c.m_nAlpha, bFreeze);
    if (!lpDTCon && nScreenBpp != 8) c.m_bActive = 0;
    // The palette keeps the tint once it is set, so the 8-bit effect can end. The lpDTCon fill
    // lasts for one picture only and must be repeated, so below it ends just for intensity 0.
    if (done && (nScreenBpp == 8 && !lpDTCon)) c.m_bActive = 0;
    if (done && lpDTCon && c.m_nIntensity == 0) c.m_bActive = 0;
  }
  // The counter stops at the duration, which holds a lasting tint at full strength. A frozen draw
  // repeats the same step.
  if (!bFreeze && c.m_bActive && !done) ++c.m_nCounter;
}

// ---------------------------------------------------------------------------
// Pictures of the objects

void cSceneStage::DrawBlockPicture(cMapBlock& block, DDSURFACEDATA* target, int x, int y) {
  cSpriteSrc src;
  SetSpriteSource(src, 0, kPicBlock, block.m_nGraphicNo, 0, nullptr, 0);
  // A block without a sheet can still show its badge.
  if (src.lpSheet) DDBlt(target, x, y, 32, 32, src.lpSheet, src.nSrcX, src.nSrcY, DDBLT_TRANS);
  if (block.m_nBadgeShow == 1) {
    const int m = block.m_nBadgeNo;
    // Badge numbers run down columns of 15, so number 17 is in column 1, row 2, at 32, 64 on the
    // sheet.
    DDBlt(target, x, y, 32, 32, &Surfaces[PlaySurfaces.nMarkSheet], (m / 15) * 32, (m % 15) * 32, DDBLT_TRANS);
  }
}

void DrawCharaPicture(cChara& chara, DDSURFACEDATA* target, int bFreeze) { chara.Draw(target, bFreeze); }

int DrawCharaDeath(cChara& chara, DDSURFACEDATA* target, int bFreeze) { return chara.DrawDeath(target, bFreeze); }

// ---------------------------------------------------------------------------
// Menus of the waiting screens

namespace {

// Returns 0 when no command is enabled, which the two functions below take as no window at all.
int MaxEnabledChars(const cVector<cCmd>& items) {
  int w = 0;
  for (const cCmd& c : items)
    if (c.m_bEnable) w = std::max(w, SjisCharCount(c.m_strText.c_str()));
  return w;
}

int MaxTextChars(int first, int count) {
  int w = 0;
  for (int i = first; i < first + count; ++i) w = std::max(w, SjisCharCount(SystemData.m_vTexts.At(i).c_str()));
  return w;
}

}  // namespace

// Gives the left edge that centres the window on x: with 7 characters in the longest command it
// lies 64 pixels to the left. DrawPlayCmdWindow works out the same width, so both need the same
// list.
int PlayCmdWindowX(int x, const cVector<cCmd>& items) {
  const int w = MaxEnabledChars(items);
  return w == 0 ? x : x - (w + 1) * 16 / 2;
}

void DrawPlayCmdWindow(int x, int y, const cVector<cCmd>& items) {
  const int n = cCmd::GetEnableNum(items);
  const int w = MaxEnabledChars(items);
  if (w == 0) return;
  Font16.DrawWindow(&BackBuffer, x, y, (w + 1) * 16, n * 16);
  // j counts enabled commands only, and GetCmdNum turns it into an index of items, so disabled
  // ones leave no empty line.
  for (int j = 0; j < n; ++j)
    Font16.DrawText(&BackBuffer, x + 16, y + 16 * j, items.At(cCmd::GetCmdNum(j, items)).m_strText.c_str());
}

// Uses the same width as DrawPlayTextLines, so both must be given the same first and count, and
// that range has to lie inside m_vTexts.
int PlayCenterTextX(int x, int first, int count) { return x - (1 + MaxTextChars(first, count)) * 16 / 2; }

void DrawPlayTextLines(int x, int y, int first, int count) {
  const int w = MaxTextChars(first, count) + 1;
  Font16.DrawWindow(&BackBuffer, x, y, 16 * w, 16 * count);
  for (int i = 0; i < count; ++i)
    Font16.DrawText(&BackBuffer, x + 16, y + 16 * i, SystemData.m_vTexts.At(first + i).c_str());
}
