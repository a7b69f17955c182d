#pragma once
// Reading stage files (data\stg4\*.stg4_NNN) and replay files, and the failure
// reports of the data loaders.
#include <cstdint>
#include <functional>
#include <string>

namespace host {
class MessageQueue;
struct Message;
}  // namespace host
struct cLoadEnv;
class cStageData;
class cReplayData;
class cSaveData;

// The error box of the data loaders (caption "エラー"): the message box of the
// program, unless a test installed a capture.
void StageErrorBox(const std::string& text);
void SetStageErrorBoxSink(std::function<void(const std::string&)> sink);

// "%s の読み込みに失敗しました！" with the path, plus the too-new line when the
// last open refused the file for its version; logged and shown in a box.
void ReportReadError(const char* path);

// Reads a stage into StageData on the thread thLoadStage while the calling
// thread keeps serving its own queue. 1 when the stage was read, checked and
// has a hero; `out` (may be null) then receives the parts a stage start
// restores, with empty palettes and placements. With bFindVersion, `path`
// names the stage without its version and the newest "<name>.stg4_ddd" is
// read (none found: 0, no message).
//
// The file is read into a copy of StageData (fields an old file lacks keep
// the stage's values), which replaces StageData only when the read succeeded:
// a damaged, missing or cancelled read leaves the stage in play as it was.
// A quit message taken while waiting ends the call with 0 and stays posted; a
// close posted to the window thread meanwhile is handled after the call.
// `env` gives the database and common palette to check against (null: none).
// A read that ran out of memory throws std::bad_alloc (the stage in play as
// it was), so that it is told as that and not as a bad file.
int LoadStageFile(const char* path, int bFindVersion, cStageData* out, const cLoadEnv* env = nullptr);
// 0 after the box (and a close request) when a file of version 174 or later
// does not end with the end marker; 1 otherwise (a missing file included).
// Only the file's ends are read.
int CheckStageTrailer(const char* path);
// The window thread: while it waits for a read its messages go to
// `windowProc`, and a close taken meanwhile is posted again after the read.
// The shell installs its main queue at start-up; other threads' messages are
// dropped while they wait (they have no windows).
void SetStageLoadWindow(host::MessageQueue* queue, std::function<intptr_t(const host::Message&)> windowProc);
// Asks a running stage read to stop (the shutdown does it before joining).
void CancelStageLoad();

// A replay file: the stage (header parts of `header`, palettes and placements
// of `stage`), the recorder and the progress record. Written atomically; 0
// when the file cannot be written.
int SaveReplayFile(cReplayData& rec, const char* path, cStageData& stage, cStageData& header, cSaveData& save);
// Reads a replay: the stage into `stage` (its restorable parts also into
// `copy` when given), the recorder into `rec` (with the file's version) and,
// from version 173 on, the progress record into `save`. Nothing changes unless
// everything was read: a missing, too-new, short or damaged file, a missing
// end marker (174 on), or a stage without a hero gives 0.
int LoadReplayFile(cReplayData& rec, const char* path, cStageData& stage, cStageData* copy, cSaveData& save,
                   const cLoadEnv* env = nullptr);
