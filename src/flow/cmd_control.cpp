// Flow control, stage clear, game wait and message commands (types 16-19).
// The waiting ones hold the game inside the command's first step while the
// waiting loop draws the scene; every list node they made is found again by
// its address afterwards, because the loop's drawing may have erased it.
#include <algorithm>
#include <string>

#include "app/main_window.h"
#include "core/message_box.h"
#include "core/text.h"
#include "flow/cmd_common.h"
#include "flow/cond_eval.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "play/chara.h"
#include "play/mes_window.h"
#include "play/pause_loop.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/save_data.h"
#include "records/world_map.h"
#include "ja_text.h"

cChara* CmdSubject(cChara& c, int nSubject) {
  if (nSubject == 0) return &c;
  const int slot = nSubject - 1;
  if (slot < 0 || static_cast<size_t>(slot) >= c.m_vTarget.size()) return nullptr;
  return c.m_vTarget[static_cast<size_t>(slot)];
}

void RunPauseWait(cSceneStage& scene) { WaitPause(scene); }

void RemoveMesWindow(cSceneStage& scene, const cMesWindow* lpWindow) {
  for (auto it = scene.m_MesWindows.begin(); it != scene.m_MesWindows.end(); ++it) {
    if (&*it != lpWindow) continue;
    it->ReleaseSurface();
    scene.m_MesWindows.erase(it);
    return;
  }
}

std::string StripStageExtension(const std::string& text) {
  // Only a dot in the file name starts the extension: a folder separator
  // forgets the dots before it ("my.folder\stage03" has none). A Shift-JIS
  // trail byte may be '\' (as in 表 or ソ), so whole characters are walked
  // from the front.
  size_t dot = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i + 1 < text.size() && IsSjisPair(text.c_str() + i)) {
      ++i;
      continue;
    }
    if (text[i] == '.') dot = i;
    if (text[i] == '\\') dot = std::string::npos;
  }
  return (dot == std::string::npos ? text : text.substr(0, dot)) + ".";
}

namespace {

void RemoveFlowAnimes(cChara& c, const cFlowRun& run) {
  const int serial = run.m_nSerial;
  c.m_lAnimeRun.remove_if([serial](const cAnimeRun& a) { return a.m_nFlowSerial == serial; });
}

void PauseFlowAnimes(cChara& c, const cFlowRun& run, int bPause) {
  for (cAnimeRun& a : c.m_lAnimeRun)
    if (a.m_nFlowSerial == run.m_nSerial) a.m_bPause = bPause;
}

// One operation on one run state of character `owner`. bOwn: the owner is the
// running character (its deletions wait for the end of its act).
void ControlRun(cChara& owner, cFlowRun& run, int nOp, bool bOwn) {
  switch (nOp) {
    case 0: {  // start anew
      run.Stop(&owner);
      RemoveFlowAnimes(owner, run);
      cFlowCurrentSave keep;
      FlowCurrent().m_lpChara = &owner;
      run.Start();
      run.m_bAbort = 1;
      break;
    }
    case 1:  // end
      run.Stop(&owner);
      RemoveFlowAnimes(owner, run);
      run.m_bAbort = 1;
      break;
    case 2:  // pause
      run.Pause();
      PauseFlowAnimes(owner, run, 1);
      run.m_bAbort = 1;
      break;
    case 3:  // resume
      run.Resume();
      PauseFlowAnimes(owner, run, 0);
      break;
    case 4:  // delete
      if (bOwn) {
        run.m_bDelete = 1;
        run.m_bAbort = 1;
        owner.m_bFlowDeleted = 1;
      } else {
        owner.DeleteFlow(run.m_nIndex);
      }
      break;
    case 5:  // halt
      run.Halt(&owner);
      RemoveFlowAnimes(owner, run);
      run.m_bAbort = 1;
      break;
    default: break;
  }
}

}  // namespace

int CmdFlowControl(cChara& c, cFlowCmdRun& cr) {
  if (cr.m_bStarted) return 0;
  cr.m_bStarted = 1;
  const cFlowCmd& cmd = *cr.m_lpCmd;
  if (cmd.m_pCondList && cmd.m_pCondList->m_bEnable &&
      !CheckCondList(cmd.m_pCondList->m_vCond, cmd.m_pCondList->m_nJoin, &c))
    return 0;
  const int op = CmdParam(cmd, 0);
  const int scope = CmdParam(cmd, 1);
  cFlowRun* current = FlowCurrent().m_lpRun;
  switch (scope) {
    case 0:
      if (current) ControlRun(c, *current, op, true);
      break;
    case 1:
      for (size_t i = 0; i < c.m_vFlowRun.size(); ++i)
        if (&c.m_vFlowRun[i] != current) ControlRun(c, c.m_vFlowRun[i], op, true);
      break;
    case 2: {
      cChara* subject = CmdSubject(c, CmdParam(cmd, 3));
      if (!subject) break;
      const int id = static_cast<int8_t>(CmdParam(cmd, 2));
      const bool own = subject == &c;
      // Deleting another character's flow shifts its list: walk by index and
      // stay on an index whose flow was taken out.
      for (size_t i = 0; i < subject->m_vFlowRun.size();) {
        cFlowRun& run = subject->m_vFlowRun[i];
        const int flowId = run.m_lpFlow != nullptr ? run.m_lpFlow->m_nID : 0;
        if (flowId == 0 || flowId != id) {
          ++i;
          continue;
        }
        const size_t before = subject->m_vFlowRun.size();
        ControlRun(*subject, run, op, own);
        if (subject->m_vFlowRun.size() == before) ++i;
      }
      break;
    }
    default: break;
  }
  return 0;
}

int CmdStageClear(cChara& c, cFlowCmd& cmd) {
  (void)c;
  cSceneStage* scene = lpPlayScene;
  if (!scene) return 1;
  switch (CmdParam(cmd, 0)) {
    case 0:
      scene->m_nNextPart = SaveData.m_nPartNo + 1;
      scene->m_strNextPart.clear();
      break;
    case 1:
      scene->m_nNextPart = CmdParam(cmd, 1);
      scene->m_strNextPart.clear();
      break;
    case 2:
      scene->m_nNextPart = SaveData.m_nPartNo;
      if (cmd.m_strText.empty()) {
        ErrBoxf(ja::StageFileBad, "");
        scene->m_strNextPart.clear();
      } else {
        // The command keeps the rewritten name; a second run finds it so.
        cmd.m_strText = StripStageExtension(cmd.m_strText);
        scene->m_strNextPart = cmd.m_strText;
      }
      break;
    case 3:
      scene->m_nNextPart = 0;
      scene->m_strNextPart.clear();
      break;
    default: break;
  }
  if (CmdParam(cmd, 2)) {
    // Data may hold any number: the cursor stays on the map.
    SaveData.m_nMapX = std::clamp(CmdParam(cmd, 3), 0, std::max(WorldMapData.m_nWidth - 1, 0));
    SaveData.m_nMapY = std::clamp(CmdParam(cmd, 4), 0, std::max(WorldMapData.m_nHeight - 1, 0));
    SaveData.m_nWorldEntry = 0;
  }
  // The world map keeps its cursor's facing in the save record's world flag
  // and restores it when it starts. A clear has no facing of its own to put
  // there, so the command leaves the flag alone: the map reopens facing the
  // way the player last walked it.
  const cChara* hero = Players.empty() ? nullptr : &Players.front();
  SaveData.SetNextStart(CmdParam(cmd, 5), CmdParam(cmd, 6), CmdParam(cmd, 7), CmdParam(cmd, 8),
                        hero ? hero->m_nDir : 0);
  return 1;
}

int CmdGameWait(cChara& c, cFlowCmd& cmd) {
  (void)c;
  cSceneStage* scene = lpPlayScene;
  if (!scene) return 0;
  const int frames = CmdParam(cmd, 0) * 6;
  cMesWindowArgs a;
  a.nKind = 0;
  a.nDurationMode = 2;
  a.nCountdown = frames;
  a.bCountNoAdvance = 1;
  scene->m_MesWindows.emplace_back(a);
  const cMesWindow* window = &scene->m_MesWindows.back();
  scene->SetPauseWait(0, 0, frames, 0);
  RunPauseWait(*scene);
  RemoveMesWindow(*scene, window);
  return 0;
}

int CmdMessage(cChara& c, cFlowCmd& cmd, int bContinue) {
  cSceneStage* scene = lpPlayScene;
  if (!scene || scene->m_bQuit) return 0;
  const int byId = CmdParam(cmd, 12);
  const int id = CmdParam(cmd, 13);
  const int close = CmdParam(cmd, 15);

  auto found = scene->m_MesWindows.end();
  if (byId) {
    found = std::find_if(scene->m_MesWindows.begin(), scene->m_MesWindows.end(),
                         [id](const cMesWindow& w) { return w.m_nValueA != 0 && w.m_nValueB == id; });
    if (found != scene->m_MesWindows.end() && close) {
      found->ReleaseSurface();
      scene->m_MesWindows.erase(found);
      return 0;
    }
    if (found == scene->m_MesWindows.end() && close) return 0;
  } else if (close) {
    return 0;
  }

  const int time = CmdParam(cmd, 17) ? 1 : CmdParam(cmd, 7) * 6;
  const int pos = CmdParam(cmd, 0);
  int serial = 0;
  if (pos >= 4 && pos <= 6) serial = Players.empty() ? 0 : Players.front().m_nSerial;
  else if (pos >= 1 && pos <= 3) serial = c.m_nSerial;

  cMesWindowArgs a;
  a.nKind = 1;
  a.strText = cmd.m_strText;
  a.nPosMode = pos;
  a.nCellX = CmdParam(cmd, 1);
  a.nCellY = CmdParam(cmd, 2);
  a.nOffsetX = CmdParam(cmd, 3);
  a.nOffsetY = CmdParam(cmd, 4);
  a.bClamp = CmdParam(cmd, 5);
  a.bScreenFixed = CmdParam(cmd, 10);
  a.nDurationMode = CmdParam(cmd, 6);
  a.nCountdown = time;
  a.bCountNoAdvance = CmdParam(cmd, 8);
  a.nCharaSerial = serial;
  a.bNoOpening = bContinue;
  a.bExpandCodes = CmdParam(cmd, 9);
  a.bRefresh = CmdParam(cmd, 11);
  a.nRefreshPeriod = CmdParam(cmd, 16);
  a.bBox = CmdParam(cmd, 14);
  a.nValueA = byId;
  a.nValueB = id;

  cMesWindow* window = nullptr;
  if (found != scene->m_MesWindows.end()) {
    std::string text = a.strText;
    if (a.bExpandCodes) ExpandMesVars(text);
    int w = 0, h = 0;
    MeasureMesText(w, h, text);
    if (w == found->m_nWidth && h == found->m_nHeight) {
      found->Set(a, 1);
      window = &*found;
    } else {
      found->ReleaseSurface();
      auto place = scene->m_MesWindows.erase(found);
      window = &*scene->m_MesWindows.emplace(place, a);
    }
  } else {
    window = &scene->m_MesWindows.emplace_back(a);
  }

  if (!CmdParam(cmd, 8)) return 0;
  switch (a.nDurationMode) {
    case 0:
      scene->SetPauseWait(1, 1, 0, bContinue);
      if (!bContinue) RequestSound(11);
      break;
    case 2: scene->SetPauseWait(1, 0, time, bContinue); break;
    default:
      // Shown until the stage ends: there is nothing to wait for, so the
      // game goes on.
      return 0;
  }
  RunPauseWait(*scene);
  RemoveMesWindow(*scene, window);
  return 0;
}
