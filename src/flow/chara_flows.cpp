// Flows on a character: giving flows to a character (loop expansion, run
// states with their run-time values, the preparation of movement commands,
// the animation plan), deleting and re-pointing them, the base animation set,
// the animation runs that commands start, and the flow part of the act.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/log.h"
#include "draw/anim_seq_db.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_loops.h"
#include "flow/flow_prepare.h"
#include "flow/flow_run.h"
#include "flow/flow_units.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "records/database.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/stage_data.h"

namespace {

// Builds run state `run` for flow `flow` of a character at `level`.
void BuildRunState(cChara& c, cFlowRun& run, cFlow& flow) {
  run.m_lpFlow = &flow;
  run.m_vKeyStep.clear();
  // These are raw pointers into the flow's own vectors, good only until the flow list or those
  // vectors move. ReindexFlows renews them after such a change.
  for (auto& k : flow.m_vKeyStep) run.m_vKeyStep.push_back(&k);
  // Assigning fresh states drops the progress of an earlier run, which ReindexFlows by contrast
  // keeps.
  run.m_vCmdRun.assign(flow.m_vCmd.size(), cFlowCmdRun{});
  for (size_t k = 0; k < flow.m_vCmd.size(); ++k) {
    cFlowCmd& cmd = flow.m_vCmd[k];
    cFlowCmdRun& r = run.m_vCmdRun[k];
    r.m_lpCmd = &cmd;
    PrepareCmdRun(c, r, cmd);
  }
}

// The length of an animation up to its hold frame, in tenths of a second.
int AnimeHoldTenths(int nAnime) {
  const auto& anime = Database.m_vAnime;
  if (anime.empty()) return 0;
  const cAnimeDef& a = anime.At(nAnime);
  int64_t sum = 0;
  for (const auto& f : a.m_vFrame) {
    // The hold frame itself is not counted: times 3, 4 and then a flagged 5 give 7. Without a
    // flagged frame the whole animation counts.
    if (f.m_nFlag) break;
    sum += f.m_nTime;
  }
  return SaturateToInt(sum);
}

}  // namespace

// Times each command's animation so that its hold frame is reached just as the command starts,
// which means starting it during the commands before. Reads the m_nTime of the command run states,
// so it must follow BuildRunState.
void PlanFlowAnimes(cFlowRun& run) {
  run.m_vAnimeReq.clear();
  if (run.m_lpFlow == nullptr) return;
  const int n = FlowSubSteps();
  const auto& cmds = run.m_lpFlow->m_vCmd;
  // Start of the current command in sub-steps, counted from the start of the flow.
  int64_t acc = 0;
  for (size_t k = 0; k < cmds.size(); ++k) {
    const cFlowCmd& cmd = cmds[k];
    const int nTime = run.m_vCmdRun.At(static_cast<int>(k)).m_nTime;
    if (cmd.m_nAnime != 0 && (!cmd.m_pMove || MoveOwnAnime(*cmd.m_pMove))) {
      // f is the lead-in in frames (6 per tenth), s the same in sub-steps, the unit of m_nTime and
      // nStart. nSkip and nLength stay in frames.
      const int64_t f = int64_t{AnimeHoldTenths(cmd.m_nAnime)} * 6;
      const int64_t s = f * n;
      // A jump or sword command of set 0 does not stretch its hold frame to the command's time;
      // StartFlowAnimes reads this flag.
      const int bHold = !(cmd.m_nSet == 0 && (cmd.m_nType == kCmdJump || cmd.m_nType == kCmdSword));
      FlowAnimeReq req;
      req.nAnime = cmd.m_nAnime;
      req.nHold = static_cast<int16_t>(cmd.m_nTime * 6);
      req.bHold = bHold;
      int64_t remain = s;
      bool placed = false;
      // Walks back until the earlier commands cover the lead-in. With 2 sub-steps, a lead-in of 5
      // tenths has f = 30 and s = 60; a command starting at 100 gets its animation at 40, in full
      // length.
      for (size_t j = k; j-- > 0;) {
        const cFlowCmd& prev = cmds[j];
        if (prev.m_bSimul == 1) continue;
        remain -= run.m_vCmdRun.At(static_cast<int>(j)).m_nTime;
        if (remain <= 0) {
          req.nStart = req.nStartCopy = SaturateToInt(acc - s);
          req.nSkip = 0;
          req.nLength = static_cast<int16_t>(f);
          placed = true;
          break;
        }
      }
      // The flow is too short before this command, so the animation starts with it and loses its
      // beginning. In the same example a command starting at 20 leaves remain = 40: 20 frames are
      // skipped and 10 are left.
      if (!placed) {
        const int64_t skip = std::min<int64_t>(remain / n, f);
        req.nStart = req.nStartCopy = 0;
        req.nSkip = static_cast<int16_t>(skip);
        req.nLength = static_cast<int16_t>(f - skip);
      }
      run.m_vAnimeReq.push_back(req);
    }
    // A command with m_bSimul 1 takes no time of its own here, so the next one starts at the same
    // moment. The walk back passes over it for the same reason.
    if (cmd.m_bSimul != 1) acc += nTime;
  }
}

// Replaces the flow list, or with bInsert adds to it: before nIndex, or at the end when nIndex is
// -1 or out of range. Returns the number of flows given. m_Def.m_vFlow and m_vFlowRun run
// parallel, so both change at the same place.
int cChara::SetFlows(cVector<cFlow>& flowsIn, int bInsert, int nIndex) {
  // The given flows are copied first: they may be the common palette's own
  // data, which the expansion and the jump preparation must not change. The
  // character's own flows, replaced by themselves, are taken as they are.
  const bool own = !bInsert && &flowsIn == &m_Def.m_vFlow;
  cVector<cFlow> given;
  if (own) given = std::move(flowsIn);
  else given = flowsIn;
  // Expansion changes the number of commands, so it has to come before the run states are sized.
  for (auto& f : given) ExpandAllLoops(f.m_vCmd);
  const int n = static_cast<int>(given.size());
  int a = 0;
  if (bInsert) {
    const int count = static_cast<int>(m_Def.m_vFlow.size());
    if (nIndex != -1 && nIndex >= 0 && nIndex < count) {
      m_Def.m_vFlow.insert(m_Def.m_vFlow.begin() + nIndex, given.begin(), given.end());
      m_vFlowRun.insert(m_vFlowRun.begin() + nIndex, static_cast<size_t>(n), cFlowRun{});
      a = nIndex;
    } else {
      m_Def.m_vFlow.insert(m_Def.m_vFlow.end(), given.begin(), given.end());
      m_vFlowRun.resize(m_vFlowRun.size() + static_cast<size_t>(n));
      a = count;
    }
  } else {
    m_Def.m_vFlow = std::move(given);
    m_vFlowRun.assign(static_cast<size_t>(n), cFlowRun{});
  }
  // Inserting moved the older flows: every run state points anew first.
  if (bInsert) ReindexFlows();
  for (int j = 0; j < n; ++j) {
    cFlowRun& run = m_vFlowRun.At(a + j);
    run.m_nIndex = a + j;
    // The serial stays with the run while its index shifts; the animation runs are tied to their
    // flow by it.
    run.m_nSerial = m_nFlowSerial++;
    cFlow& flow = m_Def.m_vFlow.At(a + j);
    BuildRunState(*this, run, flow);
    // A key held while the flow is added does not start it.
    if (bInsert) run.m_bKeyEdge = flow.m_bKeyHold == 0 ? 1 : 0;
  }
  CountHeldFlowCmds();
  if (n == 0) return 0;
  for (int j = 0; j < n; ++j) PlanFlowAnimes(m_vFlowRun.At(a + j));
  return n;
}

// Has to follow every insertion or removal in the flow list, since the elements move in memory.
// Progress is kept: command states are resized only when their number differs from the flow's.
void cChara::ReindexFlows() {
  const int n = static_cast<int>(m_vFlowRun.size());
  for (int i = 0; i < n; ++i) {
    cFlowRun& run = m_vFlowRun[static_cast<size_t>(i)];
    run.m_nIndex = i;
    if (m_Def.m_vFlow.empty()) {
      run.m_lpFlow = nullptr;
      continue;
    }
    cFlow& flow = m_Def.m_vFlow.At(i);
    run.m_lpFlow = &flow;
    run.m_vKeyStep.resize(flow.m_vKeyStep.size());
    for (size_t j = 0; j < flow.m_vKeyStep.size(); ++j) run.m_vKeyStep[j] = &flow.m_vKeyStep[j];
    if (run.m_vCmdRun.size() != flow.m_vCmd.size()) run.m_vCmdRun.resize(flow.m_vCmd.size());
    for (size_t j = 0; j < flow.m_vCmd.size(); ++j) run.m_vCmdRun[j].m_lpCmd = &flow.m_vCmd[j];
  }
  CountHeldFlowCmds();
}

// The copied states still point into the other character's flows until ReindexFlows turns them to
// this one's, so m_Def.m_vFlow must already hold the matching flows.
void cChara::CopyFlowRuns(const cVector<cFlowRun>& other) {
  m_vFlowRun = other;
  ReindexFlows();
}

namespace {

void RemoveAnimesOfSerial(cChara& c, int nSerial) {
  c.m_lAnimeRun.remove_if([nSerial](const cAnimeRun& r) { return r.m_nFlowSerial == nSerial; });
}

}  // namespace

// Later flows move down by one, and references to run states no longer hold. A caller walking the
// list must stay on the same index afterwards.
void cChara::DeleteFlow(int nIndex) {
  cFlowRun& run = m_vFlowRun.At(nIndex);
  run.Stop(this);
  RemoveAnimesOfSerial(*this, run.m_nSerial);
  // Taken before the erasures, because run no longer refers to this flow after them.
  const int k = run.m_nIndex;
  if (k >= 0 && static_cast<size_t>(k) < m_Def.m_vFlow.size()) m_Def.m_vFlow.erase(m_Def.m_vFlow.begin() + k);
  if (k >= 0 && static_cast<size_t>(k) < m_vFlowRun.size()) m_vFlowRun.erase(m_vFlowRun.begin() + k);
  ReindexFlows();
}

// Id 0 deletes all flows and returns 0. Otherwise the result is the index where the first match
// stood, or -1 without a match.
int cChara::DeleteFlowsById(int nId) {
  if (nId == 0) {
    for (auto& run : m_vFlowRun) run.Stop(this);
    m_vFlowRun.clear();
    m_Def.m_vFlow.clear();
    m_lAnimeRun.clear();
    ReindexFlows();
    return 0;
  }
  int first = -1;
  for (size_t i = 0; i < m_vFlowRun.size();) {
    cFlowRun& run = m_vFlowRun[i];
    const int id = run.m_lpFlow != nullptr ? run.m_lpFlow->m_nID : 0;
    // Flows without an id never match. The wanted id is narrowed to 8 bits, so 200 is compared as
    // -56.
    if (id == 0 || id != static_cast<int8_t>(nId)) {
      ++i;
      continue;
    }
    run.Stop(this);
    if (first < 0) first = static_cast<int>(i);
    RemoveAnimesOfSerial(*this, run.m_nSerial);
    m_vFlowRun.erase(m_vFlowRun.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_Def.m_vFlow.size()) m_Def.m_vFlow.erase(m_Def.m_vFlow.begin() + static_cast<std::ptrdiff_t>(i));
    // Needed inside the loop: the next pass reads the id through m_lpFlow, which the erasure has
    // left pointing at the wrong element.
    ReindexFlows();
  }
  return first;
}

void cChara::SetAnimeSet(int16_t nIndex, int bForce) {
  if (nIndex == m_Def.m_nAnimeSet && !bForce) return;
  m_Def.m_nAnimeSet = nIndex;
  m_Anim.m_vSeq.clear();
  const auto& sets = Database.m_vAnimeSet;
  if (sets.empty()) {
    // Without any animation set there is nothing to build (only the index
    // is kept).
    ReportLog("err AnimeSet ( %d , 0 )", nIndex);
    m_Anim.m_nFrame = m_Anim.m_nTimer = 0;
    return;
  }
  const cAnimeSetDef& set = sets.At(nIndex);
  for (const auto& motion : set.m_vMotion) {
    cVector<AnimSeqFrame> seq;
    // Frame times are kept in tenths of a second and become frames here.
    for (const auto& f : motion.m_vFrame) seq.push_back({f.m_nValue, f.m_nTime * 6, 1});
    seq.push_back({-2, 0, 1});
    m_Anim.m_vSeq.push_back(std::move(seq));
  }
  // The old position could lie beyond the end of a shorter new sequence.
  m_Anim.m_nFrame = 0;
  m_Anim.m_nTimer = 0;
}

void cChara::StartFlowAnimes() {
  for (auto& run : m_vFlowRun) {
    if (!run.m_bRunning || run.m_bPaused) continue;
    for (const auto& req : run.m_vAnimeReq) {
      // Only an exact match starts the animation, so this must run before the updates of the same
      // step move m_nFrames on.
      if (req.nStart != run.m_nFrames) continue;
      if (AnimSeqChara.m_vSeq.empty()) continue;
      cAnimeRun a;
      // The run gets a sequence of its own, at index 0 whatever the animation number, so the
      // lengthening below leaves AnimSeqChara as it was.
      a.m_Seq.m_vSeq.push_back(AnimSeqChara.m_vSeq.At(req.nAnime));
      a.m_bStart = 1;
      a.m_nLength = req.nLength;
      a.m_nHold = req.nHold;
      a.m_nFlowSerial = run.m_nSerial;
      m_lAnimeRun.push_back(std::move(a));
      cAnimeRun& added = m_lAnimeRun.back();
      added.m_Seq.SetSeq(0, 1);
      added.m_Seq.m_nTimer += req.nSkip;
      auto& frames = added.m_Seq.m_vSeq.At(0);
      // Only the first locked frame is stretched. With nHold 30, a locked frame of time 1 lasts
      // 30.
      if (req.nHold > 1 && req.bHold && !frames.empty()) {
        for (auto& f : frames) {
          if (f.bLock) {
            f.nTime += req.nHold - 1;
            break;
          }
        }
      }
    }
  }
}

// Runs one step of the flows; with bDeath only those with the death trigger. Returns 1 when the
// character vanished or ran out of HP and the remaining flows were left out, otherwise 0.
int cChara::StepFlows(int bDeath) {
  // Every way out leaves the scene's current pointers at "none".
  cFlowCurrentClear clear;
  FlowCurrent().m_lpChara = this;
  StartFlowAnimes();
  for (size_t i = 0; i < m_vFlowRun.size(); ++i) {
    if (!m_vFlowRun[i].m_bRunning) continue;
    if (m_vFlowRun[i].m_vCmdRun.empty()) {
      m_vFlowRun[i].Stop(this);
      continue;
    }
    if (m_vFlowRun[i].m_bPaused || m_vFlowRun[i].m_bHalted) continue;
    // Read before Update, which may remove the flow; the HP check below still needs it.
    const int trigger = m_vFlowRun[i].m_lpFlow != nullptr ? m_vFlowRun[i].m_lpFlow->m_nTrigger : 0;
    if (bDeath && trigger != kTrigDeath) continue;
    // Update may change the flow list; the run state is found by index again.
    if (m_vFlowRun[i].Update() && i < m_vFlowRun.size()) m_vFlowRun[i].Stop(this);
    if (m_bVanish) return 1;
    // A death flow goes on at 0 HP; after any other flow, lost HP ends the pass at once.
    if (!bDeath && trigger != kTrigDeath && m_nHP <= 0) return 1;
  }
  return 0;
}

// Carries out what was only marked during the act. Deleting a character's own flow at once would
// shift the list while StepFlows walks it.
void cChara::EndFlowChanges() {
  if (m_bFlowDeleted) {
    for (size_t i = 0; i < m_vFlowRun.size();) {
      if (m_vFlowRun[i].m_bDelete)
        DeleteFlow(static_cast<int>(i));
      else
        ++i;
    }
    m_bFlowDeleted = 0;
  }
  if (m_bGroupEnded) {
    // A group that ended counts as running until this point, so flows later in the same act still
    // see it as running.
    for (size_t g = 0; g < m_vGroupEnded.size() && g < m_vGroupRunning.size(); ++g) {
      if (m_vGroupEnded[g]) {
        m_vGroupEnded[g] = 0;
        m_vGroupRunning[g] = 0;
      }
    }
    m_bGroupEnded = 0;
  }
}
