// The player's entry.
#include "app/app_options.h"
#include "app/entry.h"
#include "flow/arrange.h"
#include "scenes/scene_factory.h"

int main(int argc, char** argv) {
  AppOptions options;
  int status = ParseCommandLine(argc, argv, options);
  if (status >= 0) return status;
  FlowInstallStartHooks();
  InstallSceneFactory();
  return AppMain(options);
}
