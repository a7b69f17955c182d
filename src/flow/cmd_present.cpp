// Vanish, item, graphics, effect, picture, colour, background, sound and music
// commands (types 24-36). Each works at its command's first step; a waiting
// effect or picture holds the game in the waiting loop like a message.
#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "app/sysreport.h"
#include "core/exit_status.h"
#include "core/ini_setting.h"
#include "core/log.h"
#include "core/path.h"
#include "core/message_box.h"
#include "core/window_messages.h"
#include "draw/anim_seq_db.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_present.h"
#include "flow/cmd_common.h"
#include "flow/compare.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/flow_units.h"
#include "play/chara.h"
#include "play/effect.h"
#include "play/picture.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/shot.h"
#include "play/stage_lists.h"
#include "records/database.h"
#include "records/flow_cmd.h"
#include "records/stage_data.h"
#include "ja_text.h"

namespace {

// VanishChildren stops descending at this depth, so a ring of links between characters comes to an
// end.
constexpr int kMaxVanishDepth = 1000;

// Only active objects count, and only those on screen unless asked.
bool Counts(const cStageObj& o, int bAll) { return o.m_bActive && (bAll || o.m_bOnScreen); }

void VanishChara(cSceneStage& scene, cChara& ch, const cChara& running) {
  // A stage character is flagged to vanish, while a player dies through zero HP. Neither is erased
  // here, so the pointers held by the loops of the callers stay usable.
  if (ch.m_bStageChara) ch.m_bVanish = 1;
  else ch.m_nHP = 0;
  if (&ch != &running) scene.m_bHpChanged = 1;
}

// Takes a list of its own and not a live one, because erasing a shot must not disturb the walk;
// the callers build a fresh vector for it.
void VanishShots(cSceneStage& scene, const std::vector<cShot*>& shots, int bAll) {
  for (cShot* s : shots) {
    if (!Counts(*s, bAll)) continue;
    if (scene.m_bInHitCheck) {
      // The hit pass is walking the shots: it erases the disabled ones.
      s->m_bDisabled = 1;
      continue;
    }
    // The list can erase only by iterator, so the shot is found by its address. The loop must stop
    // after the erasure, since the iterator is then no longer valid.
    for (auto it = scene.m_lShot.begin(); it != scene.m_lShot.end(); ++it) {
      if (&*it != s) continue;
      EraseShot(scene.m_lShot, it);
      break;
    }
  }
}

std::vector<cShot*> OwnShots(const cChara& c) {
  std::vector<cShot*> v;
  // The cast relies on kind 4 marking shots; other kinds and empty references are left out.
  for (const ChildRef& r : c.m_vChild)
    if (r.nKind == 4 && r.lpObj) v.push_back(static_cast<cShot*>(r.lpObj));
  return v;
}

std::vector<cChara*> ChildCharas(const cChara& c) {
  std::vector<cChara*> v;
  // Slot 4 is the link by which a character points at its parent, so the entries with it in the
  // parent's list are its children. The result is a copy that stays fixed during the walk.
  for (const LinkRef& l : c.m_vLinkedBy)
    if (l.nSlot == 4 && l.lpChara) v.push_back(l.lpChara);
  return v;
}

// Depth first: each child's shots (when asked), then its children, then the
// child itself.
void VanishChildren(cSceneStage& scene, cChara& c, const cChara& running, int bShots, int bAll, int nDepth) {
  if (nDepth >= kMaxVanishDepth) return;
  for (cChara* child : ChildCharas(c)) {
    if (bShots) VanishShots(scene, OwnShots(*child), bAll);
    // Comes before the test of the child itself, so a child spared for being off screen still has
    // its own children looked at.
    VanishChildren(scene, *child, running, bShots, bAll, nDepth + 1);
    if (Counts(*child, bAll)) VanishChara(scene, *child, running);
  }
}

// Top left of an effect or picture of size w x h, in world pixels.
void PresentPosition(const cChara& c, const cFlowCmd& cmd, int nFirst, int w, int h, double& x, double& y) {
  // Reads five parameters from nFirst: the mode, two cell numbers and a pixel shift. Modes 0 to 2
  // centre the object, while 3 and 4 put its top left corner on a cell, counted from the view or
  // from the border. With scroll 1000 and width 101, mode 0 gives x = 1000 + 320 - 50 = 1270.
  const double sx = PlayScrollX().m_dPos, sy = PlayScrollY().m_dPos;
  const int hw = w / 2, hh = h / 2;
  const int cx = CmdParam(cmd, nFirst + 1), cy = CmdParam(cmd, nFirst + 2);
  switch (CmdParam(cmd, nFirst)) {
    case 0: x = sx + 320 - hw, y = sy + 240 - hh; break;
    case 1: x = c.m_dX + (c.m_nWidth >> 1) - hw, y = c.m_dY + (c.m_nHeight >> 1) - hh; break;
    case 2:
      // Without a player x and y keep the caller's values, which are 0 in both callers here.
      if (!Players.empty()) {
        const cHero& p = Players.front();
        x = p.m_dX + (p.m_nWidth >> 1) - hw, y = p.m_dY + (p.m_nHeight >> 1) - hh;
      }
      break;
    case 3: x = sx + cx * 32.0, y = sy + cy * 32.0; break;
    case 4: x = (cx + PlayScrollX().m_nBorder) * 32.0, y = (cy + PlayScrollY().m_nBorder) * 32.0; break;
    default: break;
  }
  // The shift applies in each mode, unlisted ones included.
  x += CmdParam(cmd, nFirst + 3);
  y += CmdParam(cmd, nFirst + 4);
}

void ErasePicture(cSceneStage& scene, std::list<cPicture>::iterator it) { scene.m_Pictures.erase(it); }

}  // namespace

int CmdVanish(cChara& c, cFlowCmd& cmd) {
  cSceneStage* scene = lpPlayScene;
  if (!scene) return 0;
  const int what = CmdParam(cmd, 0);
  const int team = CmdParam(cmd, 1);
  const int all = CmdParam(cmd, 2);
  // The team must be within 0 to 7 and, in the cases below, also within the scene's own list,
  // which may be shorter.
  const bool teamOk = team >= 0 && team < 8;
  switch (what) {
    case 0:
      if (teamOk && static_cast<size_t>(team) < scene->m_vTeamChara.size()) {
        const std::vector<cChara*> list(scene->m_vTeamChara[team].begin(), scene->m_vTeamChara[team].end());
        for (cChara* ch : list)
          if (Counts(*ch, all)) VanishChara(*scene, *ch, c);
      }
      break;
    case 1:
      if (teamOk && static_cast<size_t>(team) < scene->m_vTeamShot.size())
        VanishShots(*scene, {scene->m_vTeamShot[team].begin(), scene->m_vTeamShot[team].end()}, all);
      break;
    // Modes 2 to 5 combine the running character's shots, its descendants and their shots: 2 the
    // descendants alone, 3 its own shots alone, 4 all three, 5 the descendants with their shots.
    case 2: VanishChildren(*scene, c, c, 0, all, 0); break;
    case 3: VanishShots(*scene, OwnShots(c), all); break;
    case 4:
      VanishShots(*scene, OwnShots(c), all);
      VanishChildren(*scene, c, c, 1, all, 0);
      break;
    case 5: VanishChildren(*scene, c, c, 1, all, 0); break;
    default: break;
  }
  return 0;
}

int CmdChangeGraphic(cChara& c, cFlowCmd& cmd) {
  c.m_Def.m_nGraphicKind = static_cast<uint8_t>(CmdParam(cmd, 0));
  // The number is kept twice, as a full int in the character and in 16 bits in the definition, and
  // the two have to change together.
  c.m_nGraphic = CmdParam(cmd, 1);
  c.m_Def.m_nGraphicNo = static_cast<int16_t>(CmdParam(cmd, 1));
  c.m_Def.m_nGraphicCell = static_cast<int16_t>(CmdParam(cmd, 2));
  return 0;
}

int CmdChangeAnimeSet(cChara& c, cFlowCmd& cmd) {
  c.SetAnimeSet(static_cast<int16_t>(CmdParam(cmd, 0)), 0);
  return 0;
}

int CmdPlayAnime(cChara& c, cFlowCmd& cmd) {
  // An empty table has no sequence to fetch, so the command does nothing.
  if (AnimSeqChara.m_vSeq.empty()) return 0;
  cAnimeRun a;
  a.m_Seq.m_vSeq.push_back(AnimSeqChara.m_vSeq.At(CmdParam(cmd, 0)));
  a.m_bStart = 1;
  const cFlowRun* run = FlowCurrent().m_lpRun;
  // Ties the animation to the flow run that started it; -1 stands for no run.
  a.m_nFlowSerial = run ? run->m_nSerial : -1;
  c.m_lAnimeRun.push_back(std::move(a));
  // Done on the entry in the list, because the local object has been moved from. The run holds one
  // sequence, hence index 0.
  c.m_lAnimeRun.back().m_Seq.SetSeq(0, 1);
  return 0;
}

int CmdEffect(cChara& c, cFlowCmd& cmd) {
  cSceneStage* scene = lpPlayScene;
  if (!scene || scene->m_bQuit) return 0;
  const int n = CmdParam(cmd, 0);
  // Number 0 removes the effects now showing instead of starting one.
  if (n == 0) {
    scene->m_Effects.clear();
    return 0;
  }
  const cEffectDef& def = Database.m_vEffect.At(n);
  // One percentage scales both sides: 150 turns 64 by 32 into 96 by 48. The position is worked out
  // from the scaled size, so a centred effect stays centred.
  const int w = PercentRound(CmdParam(cmd, 6), def.m_nWidth);
  const int h = PercentRound(CmdParam(cmd, 6), def.m_nHeight);
  double x = 0, y = 0;
  PresentPosition(c, cmd, 1, w, h, x, y);
  const int wait = CmdParam(cmd, 7);
  scene->m_Effects.emplace_back(n, x, y, w, h, wait);
  if (!wait) return 0;
  // The wait lasts for one pass through the frames. Their times are summed in 64 bits as tenths
  // and converted once, so rounding does not build up frame by frame.
  int64_t tenths = 0;
  for (const cEffectFrame& f : def.m_vFrame) tenths += f.m_nTime;
  scene->SetPauseWait(2, 0, TenthsToFrames(tenths), 0);
  RunPauseWait(*scene);
  return 0;
}

int CmdCharaEffect(cChara& c, cFlowCmd& cmd) {
  c.m_FxRun.Start(CmdParam(cmd, 0), CmdParam(cmd, 1), CmdParam(cmd, 2));
  return 0;
}

int CmdScreenEffect(cChara& c, cFlowCmd& cmd) {
  (void)c;
  cSceneStage* scene = lpPlayScene;
  if (!scene) return 0;
  scene->m_ScrFx.Start(CmdParam(cmd, 0), CmdParam(cmd, 1), CmdParam(cmd, 2));
  // Once no effect is left running, the virtual back buffer is switched off, if it was on.
  if (scene->m_ScrFx.m_nNumber == 0 && lpDTCon && lpDTCon->bVirtualBack) DDSetVirtualBackBuffer(0);
  return 0;
}

int CmdPicture(cChara& c, cFlowCmd& cmd) {
  cSceneStage* scene = lpPlayScene;
  if (!scene || scene->m_bQuit) return 0;
  const int number = CmdParam(cmd, 0);
  const int byId = CmdParam(cmd, 12);
  const int id = CmdParam(cmd, 13);
  // Number 0 without an id clears all pictures; with an id it removes just the matching one
  // further down.
  if (number == 0 && !byId) {
    scene->ClearPictures();
    return 0;
  }
  auto place = scene->m_Pictures.end();
  if (byId) {
    // Both fields are tested, so a picture that was not placed by id is not taken just because its
    // value equals the one sought.
    auto found = std::find_if(scene->m_Pictures.begin(), scene->m_Pictures.end(),
                              [id](const cPicture& p) { return p.m_nValueG != 0 && p.m_nValueH == id; });
    if (found != scene->m_Pictures.end()) {
      // erase returns the following position, and the new picture is inserted there, so a
      // replacement keeps its predecessor's place in the list. Without a match it goes to the end.
      place = scene->m_Pictures.erase(found);
      if (number == 0) return 0;
    } else if (number == 0) {
      return 0;
    }
  }

  const cPictureDef& def = Database.m_vPicture.At(number);
  const int scale = CmdParam(cmd, 7);
  int ddMem = 0;
  if (!lpDTCon) {
    int total = 0, free = 0;
    GetVramMB(&total, &free);
    // With no total to compare against, video memory does not count as low.
    const bool low = total > 0 && free * 5 < total;
    // Low means under a fifth free: of 512 MB, 102 free is low (510 < 512) and 103 is not. A
    // scaled picture without video stretching sets the same flag.
    if ((scale != 100 && !IniSetting.DD_VideoStretch) || low) ddMem = 1;
  }
  // The entry is made before the image loads, since the surface lives inside it; a failed load
  // therefore has to take the entry out again.
  cPicture& pic = *scene->m_Pictures.emplace(place);
  if (DDCreateSurfaceFromFile(&pic.m_Surface, def.m_strFile.c_str(), 1, nScreenBpp, ddMem, DTMEMORYTYPE_VIDEO_RT, 0,
                              0, 0, 0, 0) != DDSURF_OK) {
    // Posted, not sent: the window thread's shutdown waits for this thread.
    const std::string shown = PathForDisplay(def.m_strFile);
    ReportLog(ja::PictureLoadFailed, shown.c_str());
    ErrBoxf(ja::PictureLoadFailed, shown.c_str());
    // The error exit is set before the close message is posted, so it is in place when the window
    // thread gets to that message.
    SetErrorExit();
    PostMainWindow(WM_CLOSE, 0, 0);
    for (auto it = scene->m_Pictures.begin(); it != scene->m_Pictures.end(); ++it) {
      if (&*it != &pic) continue;
      ErasePicture(*scene, it);
      break;
    }
    return 0;
  }
  const int w = PercentRound(scale, pic.m_Surface.nWidth);
  const int h = PercentRound(scale, pic.m_Surface.nHeight);
  double x = 0, y = 0;
  PresentPosition(c, cmd, 1, w, h, x, y);
  // Parameter 14 cuts the time to a single frame; otherwise parameter 9 gives it in tenths.
  const int time = CmdParam(cmd, 14) ? 1 : TenthsToFrames(CmdParam(cmd, 9));
  const int mode = CmdParam(cmd, 8);
  pic.Set(number, x, y, w, h, CmdParam(cmd, 11), CmdParam(cmd, 6), scale, mode, time, CmdParam(cmd, 10), byId, id);

  if (!CmdParam(cmd, 10)) return 0;
  // Mode 0 waits without a time of its own, mode 2 for the picture's time.
  switch (mode) {
    case 0: scene->SetPauseWait(3, 1, 0, 0); break;
    case 2: scene->SetPauseWait(3, 0, time, 0); break;
    default:
      // Shown until the stage ends: nothing to wait for.
      return 0;
  }
  const cPicture* shown = &pic;
  RunPauseWait(*scene);
  // The picture is searched for again because the list may have changed during the wait. The old
  // address is only compared and not read, so it does no harm if the picture has gone.
  for (auto it = scene->m_Pictures.begin(); it != scene->m_Pictures.end(); ++it) {
    if (&*it != shown) continue;
    ErasePicture(*scene, it);
    break;
  }
  return 0;
}

int CmdScreenColor(cChara& c, cFlowCmd& cmd) {
  (void)c;
  if (!lpPlayScene) return 0;
  int p[8];
  // Parameters are copied in order, so the meaning of each is decided by Set.
  for (int i = 0; i < 8; ++i) p[i] = CmdParam(cmd, i);
  lpPlayScene->m_ScreenColor.Set(p);
  return 0;
}

int CmdBackground(cChara& c, cFlowCmd& cmd) {
  (void)c;
  const int n = CmdParam(cmd, 0);
  // Layers are numbered from 1; a number outside the list changes nothing.
  if (n < 1 || static_cast<size_t>(n) > StageData.m_vBgLayers.size()) return 0;
  // A reference into the stage data, so the switch holds for as long as that data stays loaded.
  int32_t& show = StageData.m_vBgLayers[static_cast<size_t>(n - 1)].m_bShow;
  switch (CmdParam(cmd, 1)) {
    case 0: show = 1; break;
    case 1: show = 0; break;
    case 2: show = show ? 0 : 1; break;
    default: break;
  }
  return 0;
}

int CmdSound(cFlowCmd& cmd, cChara& c) {
  // A command limited to the screen stays silent when its character is not active.
  if (cmd.m_bSoundInScreen && !c.m_bActive) return 0;
  RequestDataSound(static_cast<short>(CmdParam(cmd, 0)));
  return 0;
}

int CmdBgm(cFlowCmd& cmd) {
  RequestBgm(CmdParam(cmd, 0), CmdParam(cmd, 1));
  return 0;
}
