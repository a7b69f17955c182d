#pragma once
// What the attack and summon commands hand over to the shot code: one volley
// of shots, one summon of blocks, characters or items in the command's
// formation, one sword swing.
class cChara;
class cFlowCmdRun;
class cEdShot;

void FireShots(cChara& c, cFlowCmdRun& run, const cEdShot& shot);
void FireBlockSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot);
void FireCharaSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot);
void FireItemSummonShot(cChara& c, cFlowCmdRun& run, const cEdShot& shot);
// The sword type's first frame sizes the swing; false when the sword type
// has no frame (nothing is swung).
bool SwingSword(cChara& c, cFlowCmdRun& run, const cEdShot& shot);
