#include "scenes/scene_factory.h"

#include "app/scene_mgr.h"
#include "scenes/scene_option.h"
#include "scenes/scene_title.h"

namespace {

int Available(int id) { return id == kSceneTitle || id == kSceneOption; }

cScene* Create(int id) {
  switch (id) {
    case kSceneTitle: return new cSceneTitle;
    case kSceneOption: return new cSceneOption;
    default: return nullptr;
  }
}

}  // namespace

void InstallSceneFactory() {
  gSceneFactory.create = Create;
  gSceneFactory.available = Available;
}
