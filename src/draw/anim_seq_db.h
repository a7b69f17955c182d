#pragma once
// The two animation sets filled from the database at start-up: one sequence
// per entry of the animation database and one per entry of the effect
// database, with frame times in game frames.
#include "draw/anim_seq.h"

extern cAnimSeq AnimSeqChara;
extern cAnimSeq AnimSeqEffect;

// Rebuild the sequence table of `seq` from the database's animation or effect
// entries (any previous table is replaced).
void BuildAnimeSeqs(cAnimSeq& seq);
void BuildEffectSeqs(cAnimSeq& seq);
