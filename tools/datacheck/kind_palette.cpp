// The common palette, as a file of its own and as the project step that the
// player's start-up runs after the database and the system data.
#include <vector>

#include "ja_text.h"
#include "kinds.h"
#include "records/palette_data.h"

static cKindRegistrar gPalette(RecordKind<cPaletteData>("common palette", "*.cplt4", ja::DataLoadFailed));

static cProjectStepRegistrar gPaletteStep(cProjectStep{
    300, "common palette", [](cLoadEnv& env, std::string& message) {
      // At start-up the stage in play is the default stage, one entry per
      // palette list; kind-2 references of the common palette see that.
      static std::vector<cBlockDef> stageBlocks(1);
      static std::vector<cCharaDef> stageCharas(1);
      static std::vector<cItemDef> stageItems(1);
      if (!env.stage.pBlocks && !env.stage.pCharas && !env.stage.pItems) env.stage = {&stageBlocks, &stageCharas, &stageItems};
      static cPaletteData palette;
      const char* path = "data\\CommonPalette.cplt4";
      if (!palette.LoadFromFile(path, &env)) {
        message = FormatPath(ja::DataLoadFailed, path);
        return false;
      }
      env.common = palette.Lists();
      return true;
    }});
