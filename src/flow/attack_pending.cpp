// The shot objects, their volleys and formations and the summons come with
// the shot code. Until then a volley, a summon and a swing launch nothing:
// the commands keep their timing (sound, first step, every 1/10 s) and only
// the launch itself is left out here.
#include "flow/attack.h"

#include "core/log.h"
#include "flow/move_fields.h"
#include "records/database.h"
#include "records/ed_shot.h"

void FireShots(cChara& c, cFlowCmdRun& run, const cEdShot& shot) { (void)c, (void)run, (void)shot; }
void FireBlockSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot) { (void)c, (void)run, (void)shot; }
void FireCharaSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot) { (void)c, (void)run, (void)shot; }
void FireItemSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot) { (void)c, (void)run, (void)shot; }

bool SwingSword(cChara& c, cFlowCmdRun& run, const cEdShot& shot) {
  (void)c, (void)run;
  const auto& types = Database.m_vSwordType;
  // A sword type list, or a sword type, without frames makes no swing.
  if (types.empty()) {
    ReportLog("err SwordType ( %d , 0 )", static_cast<int>(SwordType(shot)));
    return false;
  }
  const auto& type = types.At(SwordType(shot));
  if (type.m_vFrame.empty()) {
    ReportLog("err SwordType frames ( %d , 0 )", static_cast<int>(SwordType(shot)));
    return false;
  }
  return true;
}
