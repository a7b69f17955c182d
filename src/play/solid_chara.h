#pragma once
// Block-like characters: moving solids that the hero and the other characters
// cannot pass through. They push others out, carry those that stand on them
// and crush those they close in on from two sides. Block-like characters move
// first in a sub-step; everyone else is then resolved against their new
// positions, using the previous boxes of both sides to tell where a contact
// came from.
#include "core/containers.h"

class cChara;
class cStageChara;

// One character (the hero, or a stage character that is not block-like)
// against every active, living block-like character of Charas, once per
// sub-step after its tile collision: 0, or 2 when it is crushed or (flying in
// the mode that dies on blocks) touches one.
int CheckSolidCharas(cChara& u);
// Moves a rider by the distance its carrier moved since the ride record was
// taken, and raises the carrier's ridden triggers. Always 0.
int CarryRider(cChara& obj, cList<cStageChara>& list);
// 1 when the body overlaps (edges included) an active, living block-like
// character of the list other than itself; 0 for a body flying through blocks.
int HitsSolidChara(const cChara& obj, cList<cStageChara>& list);

// The smaller tests of CheckSolidCharas, over Charas.
int HitsSolidCharaExcept(const cChara& c, int nExcludedSerial);
// Out of every overlapping block-like character on one axis (1 vertical,
// 0 horizontal).
void PushOutOfSolidCharas(cChara& c, int nAxis);
// The ridden character still lies under the feet (box extended 5 px down).
int StandsOnRideTarget(const cChara& c);
cStageChara* FindSolidCharaBelow(const cChara& c);
// Each of the four edge strips of the box (current, or rc when given) touches
// a block-like character.
int IsEnclosedBySolids(const cChara& c, const double* rc);
