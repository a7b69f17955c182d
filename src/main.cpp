// The player's entry.
#include "app/app_options.h"
#include "app/entry.h"
#include "core/thread.h"
#include "flow/arrange.h"
#include "host/files.h"
#include "host/game_path.h"
#include "host/malloc_arenas.h"
#include "host/output_file.h"
#include "host/standard_streams.h"
#include "host/termination_signals.h"
#include "records/project_paths.h"
#include "scenes/scene_factory.h"

#include <string>
#include <string_view>

namespace {

// What killed runs left (temporary files of saves and outputs) is removed
// here, once, before the first frame: beside the outputs the command line
// names and where saves live, so that no frame waits on reading a folder.
// Nothing of this run's own has been written yet, so files named with its
// own process number are a killed run's too (in a container every run is
// PID 1).
void RemoveStaleTempFilesAtStart(const AppOptions& options) {
  constexpr auto kOwn = host::OwnTempFiles::kLeftovers;
  for (int i = 0; MkDirList[i]; ++i) {
    if (std::string_view(MkDirList[i]).starts_with("user_data"))
      host::RemoveStaleTempFiles(host::ResolvePath(MkDirList[i]), host::TempNames::kSaves, kOwn);
  }
  for (const std::string& file : options.OutputFiles()) host::RemoveStaleOutputTempFiles(file, kOwn);
}

// The run itself: the status its orderly end leaves.
int Run(int argc, char** argv) {
  AppOptions options;
  int status = ParseCommandLine(argc, argv, options);
  if (status >= 0) return status;
  RemoveStaleTempFilesAtStart(options);
  FlowInstallStartHooks();
  InstallSceneFactory();
  try {
    return AppMain(options);
  } catch (...) {
    // What escapes the shell's own guards (memory that ran out while it set
    // up its window) ends in words and status 1, never in an abort.
    HandleThreadException("main");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: from here on SIGTERM, SIGINT and SIGHUP only raise the
  // flag that the orderly shutdown reads, and a reader of standard output
  // that goes away (--help piped into a pager) or a file at the file-size
  // limit fails a write instead of ending the run by a signal. What comes
  // before this line (the dynamic loader, the libraries' own start-up) has
  // no handler: a signal there ends the process by its default action, or,
  // as the first process of a PID namespace, is dropped by the kernel and
  // lost.
  host::InstallTerminationSignals();
  host::IgnoreWriteSignals();
  // Before any file is opened: a closed standard stream's number must not
  // go to a file of ours.
  host::OpenStandardStreams();
  // Before anything is written there: once the run is asked to end, no
  // write to standard output or error (nor stdio's last flush) outlasts the
  // deadline that bounds the outputs.
  host::BoundStandardStreams();
  // Before any thread allocates: the address space the player needs grows
  // with its work, not with the limit it runs under.
  host::UseOneMallocArena();
  const int status = Run(argc, argv);
  // Everything is closed and said: a run asked to end by a signal now ends
  // by it, whatever its status, so that its caller sees what ended it (as
  // PID 1 of a namespace, by the status a shell gives a run the signal
  // ended).
  host::EndBySignalIfAsked();
  return status;
}
