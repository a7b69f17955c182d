// The common palette, as a file of its own and as the project step that the
// player's start-up runs after the database and the system data.
#include "ja_text.h"
#include "kinds.h"
#include "records/palette_data.h"
#include "records/project_load.h"

static cKindRegistrar gPalette(RecordKind<cPaletteData>("common palette", "*.cplt4", ja::DataLoadFailed));

static cProjectStepRegistrar gPaletteStep(cProjectStep{300, "common palette", [](cLoadEnv& env, std::string& message) {
                                                        static cPaletteData palette;
                                                        if (LoadCommonPalette(palette, env)) return true;
                                                        message = FormatPath(ja::DataLoadFailed, "data\\CommonPalette.cplt4");
                                                        return false;
                                                      }});
