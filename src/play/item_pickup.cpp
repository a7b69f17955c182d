// The hero takes items: those it touches on the stage, the drop item of a
// defeated character, the item of an item block and the item a shot carries.
#include <iterator>

#include "app/main_window.h"
#include "flow/flow_run.h"
#include "play/item_obj.h"
#include "play/mes_window.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"

namespace {

enum TakeKind { kTakeOnce = 0, kTakeEveryTouch = 1, kTakeNever = 2 };

// The item's picture over the hero.
void SpawnItemMessage(cHero& hero, const cItemDef& def) {
  if (!lpPlayScene) return;
  lpPlayScene->m_MesWindows.emplace_back(
      HeroPopupArgs(hero.m_nSerial, def.m_nGraphicKind, def.m_nGraphicNo, def.m_nGraphicCell));
}

bool Touches(const cHitBox& box, const cItemObj& item) {
  return box.dLeft <= item.m_dRight && item.m_dX <= box.dRight && box.dTop <= item.m_dBottom &&
         item.m_dY <= box.dBottom;
}

cList<cItemObj>::iterator FindItem(int nSerial) {
  for (auto it = Items.begin(); it != Items.end(); ++it)
    if (it->m_nSerial == nSerial) return it;
  return Items.end();
}

}  // namespace

int ApplyItem(cItemObj* lpItem, cHero& hero) {
  if (!lpItem || lpItem->m_nGraphic == 0 || lpItem->m_Item.m_nTakeKind == kTakeNever || !lpItem->m_bActive) return 0;
  const cItemDef& def = lpItem->m_Item;
  if (def.m_bGetMessage) SpawnItemMessage(hero, def);
  RequestDataSound(def.m_nSound);
  return hero.RunCmdList(lpItem->m_Item.m_vCmd);
}

int GiveItemAtOnce(cHero& hero, const cItemDef& def) {
  // Never listed and given no serial; handed over at once, so it is set up
  // like a carried item: active, at scale 1.
  cItemObj item;
  item.InitFromData(0, def, 1);
  return ApplyItem(&item, hero);
}

int PickUpItems(cHero& hero) {
  for (auto it = Items.begin(); it != Items.end();) {
    cItemObj& item = *it;
    const int kind = item.m_Item.m_nTakeKind;
    if (!item.m_bActive || item.m_Item.m_bTransparent || kind == kTakeNever) {
      ++it;
      continue;
    }
    const int serial = item.m_nSerial;
    if (!Touches(hero.m_HitPick, item)) {
      if (kind == kTakeEveryTouch) hero.ForgetItem(serial);
      ++it;
      continue;
    }
    hero.StartFlowsOnTrigger(kTrigItem);
    if (kind == kTakeEveryTouch) {
      if (!hero.IsItemNew(serial)) {
        ++it;
        continue;
      }
      hero.m_TouchedItems.insert(serial);
    }
    // The item's commands may change the list (even take this very item):
    // both this item and the next one are found again by serial.
    const auto next = std::next(it);
    const bool hasNext = next != Items.end();
    const int nextSerial = hasNext ? next->m_nSerial : 0;
    const int r = ApplyItem(&item, hero);
    it = FindItem(serial);
    if (it != Items.end()) {
      it = kind == kTakeOnce ? Items.erase(it) : std::next(it);
    } else {
      it = hasNext ? FindItem(nextSerial) : Items.end();
    }
    if (r != 0) return r;
  }
  return 0;
}

int cSceneStage::PickUpItems(cHero& hero) { return ::PickUpItems(hero); }

void cSceneStage::DrawItemPicture(cItemObj& item, DDSURFACEDATA* target, int bFreeze) { item.Draw(target, bFreeze); }
