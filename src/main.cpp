// The player's entry.
#include "app/app_options.h"
#include "app/entry.h"
#include "core/thread.h"
#include "flow/arrange.h"
#include "host/files.h"
#include "host/malloc_arenas.h"
#include "host/termination_signals.h"
#include "scenes/scene_factory.h"

int main(int argc, char** argv) {
  // First of all: from here on SIGTERM and SIGINT only raise the flag that
  // the orderly shutdown reads, and a reader of standard output that goes
  // away (--help piped into a pager) or a file at the file-size limit fails
  // a write instead of ending the run by a signal. What comes before this
  // line (the dynamic loader, the libraries' own start-up) stays exposed: a
  // signal there still ends the process by its default action.
  host::InstallTerminationSignals();
  host::IgnoreWriteSignals();
  // Before any file is opened: a closed standard stream's number must not
  // go to a file of ours.
  host::OpenStandardStreams();
  // Before any thread allocates: the address space the player needs grows
  // with its work, not with the limit it runs under.
  host::UseOneMallocArena();
  AppOptions options;
  int status = ParseCommandLine(argc, argv, options);
  if (status >= 0) return status;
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
