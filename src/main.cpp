// The player's entry.
#include "app/app_options.h"
#include "app/entry.h"
#include "draw/dd_services.h"
#include "flow/arrange.h"

int main(int argc, char** argv) {
  AppOptions options;
  int status = ParseCommandLine(argc, argv, options);
  if (status >= 0) return status;
  DDInstallStartHooks();
  FlowInstallStartHooks();
  return AppMain(options);
}
