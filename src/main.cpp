// The player's entry.
#include "app/app_options.h"
#include "app/entry.h"
#include "flow/arrange.h"
#include "host/termination_signals.h"
#include "scenes/scene_factory.h"

int main(int argc, char** argv) {
  // Before anything is printed: a reader of standard output that goes away
  // (--help piped into a pager) fails a write, never ends the run by a signal.
  host::IgnoreBrokenPipes();
  AppOptions options;
  int status = ParseCommandLine(argc, argv, options);
  if (status >= 0) return status;
  FlowInstallStartHooks();
  InstallSceneFactory();
  return AppMain(options);
}
