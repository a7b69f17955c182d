#include "records/stage_file.h"

#include <atomic>
#include <memory>
#include <new>
#include <mutex>

#include "core/exit_status.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/path.h"
#include "core/text.h"
#include "core/thread.h"
#include "core/window_messages.h"
#include "host/close_request.h"
#include "host/message_queue.h"
#include "host/sleep.h"
#include "ja_text.h"
#include "records/data_file.h"
#include "records/load_env.h"
#include "records/record.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"

namespace {
std::mutex gSinkMutex;
std::function<void(const std::string&)> gBoxSink;

// The cancel flag of the running stage read. One read at a time: the caller
// lowers it before it starts the reader.
std::atomic<bool> gStageLoadCancel{false};

// The window thread's queue and its window procedure, served while that
// thread waits for a read.
std::mutex gWindowMutex;
host::MessageQueue* gWindowQueue = nullptr;
std::function<intptr_t(const host::Message&)> gWindowProc;

// How long the caller sleeps between looks at its queue and the reader.
constexpr uint32_t kPumpWaitMs = 5;

// One read on the reader thread. The reader writes only `stage`, `result`
// and `done`; the caller reads them only after the join.
struct cStageLoadJob {
  std::string path;
  cStageData stage;  // starts as a copy of the stage in play
  cLoadEnv env;
  int result = 0;
  bool outOfMemory = false;  // the read failed for want of memory, not for the file
  std::atomic<bool> done{false};
  host::MessageQueue* caller = nullptr;  // woken when the read ends
};

unsigned StageLoadThreadProc(void* arg) {
  auto* job = static_cast<cStageLoadJob*>(arg);
  // No snapshot is needed: the copy is thrown away when the read fails.
  try {
    cDataFile file;
    if (OpenDataFile(job->path.c_str(), file)) {
      cReader r = MakeReader(file, &job->env);
      job->result = job->stage.Load(r) && r.Ok() ? 1 : 0;
    }
  } catch (const std::bad_alloc&) {
    job->result = 0;
    job->outOfMemory = true;
  } catch (const std::exception&) {
    job->result = 0;  // a checked access on an empty list: the close is on its way
  }
  job->done.store(true, std::memory_order_release);
  if (job->caller) job->caller->Wake();
  return static_cast<unsigned>(job->result);
}

// The caller's side of the wait: its queue is served until the reader is
// done. False when a quit message arrived (it is posted again for the
// caller's own loop). A close for the window thread is kept for later.
bool WaitForReader(cStageLoadJob& job, bool& bDeferredClose) {
  host::MessageQueue* q = job.caller;
  std::function<intptr_t(const host::Message&)> windowProc;
  {
    std::lock_guard<std::mutex> lock(gWindowMutex);
    if (q && q == gWindowQueue) windowProc = gWindowProc;
  }
  const bool bWindowThread = static_cast<bool>(windowProc);
  for (;;) {
    // The queue first: a quit that is already there wins over a quick read.
    if (q) {
      host::Message m;
      while (q->Peek(m)) {
        if (m.msg == host::kMsgQuit) {
          TraceLogf("msg.message == WM_QUIT");
          q->PostQuit(static_cast<int>(m.wParam));
          return false;
        }
        if (!bWindowThread) continue;  // the frame threads have no windows
        if (m.msg == WM_CLOSE) {
          bDeferredClose = true;
          continue;
        }
        windowProc(m);
      }
      if (q->QuitRequested()) return false;
    }
    if (job.done.load(std::memory_order_acquire)) return true;
    if (q) q->Wait(kPumpWaitMs);
    else host::SleepMs(1);
  }
}

}  // namespace

void StageErrorBox(const std::string& text) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    sink = gBoxSink;
  }
  if (sink) sink(text);
  else ErrBox(text.c_str());
}

void SetStageErrorBoxSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(gSinkMutex);
  gBoxSink = std::move(sink);
}

void ReportReadError(const char* path) {
  std::string text = StrF(ja::ReadFailed, PathForDisplay(path ? path : "").c_str());
  if (LastOpenResult().bTooNew) text += ja::TooNewVersion;
  ReportLog("%s", text.c_str());
  StageErrorBox(text);
}

int CheckStageTrailer(const char* path) {
  // Only the version and the last 4 bytes are read: a file that does not end
  // in the marker is refused without reading what comes before it. Its size
  // is left to the read, which takes any data file's: a legal stage's flows
  // and texts can fill all of that (a message command with its longest text
  // is over 5 KB).
  cDataFileEnds ends;
  if (!PeekDataFile(path, 0, ends)) return 1;  // the read that follows reports it
  if (ends.nVersion <= 173 || ends.nTail == kStageEndMarker) return 1;
  StageErrorBox(StrF(ja::StageFileDamaged, PathForDisplay(path).c_str()));
  CloseOnError();
  return 0;
}

void SetStageLoadWindow(host::MessageQueue* queue, std::function<intptr_t(const host::Message&)> windowProc) {
  std::lock_guard<std::mutex> lock(gWindowMutex);
  gWindowQueue = queue;
  gWindowProc = std::move(windowProc);
}

void CancelStageLoad() { gStageLoadCancel.store(true, std::memory_order_release); }

int LoadStageFile(const char* path, int bFindVersion, cStageData* out, const cLoadEnv* env) {
  StageData.m_bFindVersion = bFindVersion ? 1 : 0;
  std::string p = path ? path : "";
  if (bFindVersion) {
    std::string found;
    if (!FindVersionFileStr(found, p, "stg4")) return 0;
    p = found;
  }
  PathToRelativeStr(p);
  StageData.m_strLoadPath = p;
  if (!CheckStageTrailer(p.c_str())) return 0;
  StageData.m_bLoaded = 0;

  auto job = std::make_unique<cStageLoadJob>();
  job->path = p;
  job->stage = StageData;
  job->env = EnvOf(env);
  job->env.stage = {&job->stage.m_vPalBlocks, &job->stage.m_vPalCharas, &job->stage.m_vPalItems};
  job->env.pStageInPlay = &job->stage;
  job->env.pCancel = &gStageLoadCancel;
  job->caller = host::CurrentQueue();
  gStageLoadCancel.store(false, std::memory_order_release);

  bool bDeferredClose = false;
  bool bQuit = false;
  if (thLoadStage.Start(StageLoadThreadProc, job.get())) {
    bQuit = !WaitForReader(*job, bDeferredClose);
    if (bQuit) gStageLoadCancel.store(true, std::memory_order_release);
    thLoadStage.Wait();
  } else {
    StageLoadThreadProc(job.get());  // no thread to be had: read here
  }
  if (bDeferredClose) job->caller->Post(WM_CLOSE, 0, 0);
  if (bQuit) return 0;
  // Memory ran out, not the file: the caller's thread reports it as such.
  if (job->outOfMemory) throw std::bad_alloc();

  if (!job->result) {
    std::string text = StrF(ja::StageFileReadFailed, PathForDisplay(p).c_str());
    const cStageData& s = job->stage;
    if (s.m_eRefusal == eStageRefusal::kMapTooLarge)
      text += StrF(ja::StageMapTooLarge, s.m_nWidth, s.m_nHeight, static_cast<long long>(kMaxMapCells), kMaxMapSide);
    else if (s.m_eRefusal == eStageRefusal::kFlowsTooLong)
      text += StrF(ja::StageFlowsTooLong, static_cast<long long>(kMaxCharaUnrolledCmds),
                   static_cast<long long>(kMaxStageUnrolledCmds));
    StageErrorBox(text);
    return 0;
  }
  // The working members stay those of this call.
  job->stage.m_strLoadPath = StageData.m_strLoadPath;
  job->stage.m_bFindVersion = StageData.m_bFindVersion;
  job->stage.m_bLoaded = 1;
  StageData = std::move(job->stage);

  if (StageData.FindHero() < 0) {
    StageErrorBox(ja::StageNoHero);
    CloseOnError();
    return 0;
  }
  if (!out) return 1;
  out->CopyRestorable(StageData);
  out->m_vPlacedBlocks.clear();
  out->m_vPlacedCharas.clear();
  out->m_vPlacedItems.clear();
  return 1;
}

int SaveReplayFile(cReplayData& rec, const char* path, cStageData& stage, cStageData& header, cSaveData& save) {
  cWriter w;
  stage.WriteForReplay(w, header);
  rec.Save(w);
  save.Save(w);
  if (WriteDataFile(path, w)) return 1;
  ReportLog("replay save failed: %s", PathForDisplay(path ? path : "").c_str());
  return 0;
}

int LoadReplayFile(cReplayData& rec, const char* path, cStageData& stage, cStageData* copy, cSaveData& save,
                   const cLoadEnv* env) {
  cDataFile file;
  if (!OpenDataFile(path, file)) return 0;
  // Everything is read into copies and committed together.
  auto newStage = std::make_unique<cStageData>(stage);
  cReplayData newRec = rec;
  auto newSave = std::make_unique<cSaveData>(save);
  cLoadEnv e = EnvOf(env);
  e.stage = {&newStage->m_vPalBlocks, &newStage->m_vPalCharas, &newStage->m_vPalItems};
  e.pStageInPlay = newStage.get();
  cReader r = MakeReader(file, &e);
  bool ok = false;
  try {
    ok = newStage->Load(r) && r.Ok();
    if (ok && !r.Older(174) && newStage->m_nReadMarker != kStageEndMarker) ok = r.Fail();
    if (ok) ok = newRec.Load(r) && r.Ok();
    if (ok && !r.Older(173)) ok = newSave->Load(r) && r.Ok();
  } catch (const std::exception&) {
    ok = false;
  }
  // SetStage places the hero by index: a replay without one cannot play.
  if (ok && newStage->FindHero() < 0) ok = false;
  if (!ok) {
    MarkLastOpenDamaged();
    return 0;
  }
  newRec.m_nFileVersion = file.nVersion;
  newRec.Rewind();
  // The stage's working members are not part of the file.
  newStage->m_strLoadPath = stage.m_strLoadPath;
  newStage->m_bFindVersion = stage.m_bFindVersion;
  newStage->m_bLoaded = stage.m_bLoaded;
  stage = std::move(*newStage);
  if (copy) copy->CopyRestorable(stage);
  rec = std::move(newRec);
  if (!r.Older(173)) save = std::move(*newSave);
  return 1;
}
