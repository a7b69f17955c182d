/*
 * Fills sequence tables from Database: each builder has its entries expanded into steps, and
 * CopySteps turns those into the frames of the given cAnimSeq.
 */
#include "draw/anim_seq_db.h"

#include "records/anime_steps.h"
#include "records/database.h"

cAnimSeq AnimSeqChara;
cAnimSeq AnimSeqEffect;

namespace {

// Only m_vSeq is replaced; the play position stays as it was, unlike in cAnimSeq::Create.
void CopySteps(const cSeqSteps& steps, cAnimSeq& seq) {
  seq.m_vSeq.clear();
  seq.m_vSeq.resize(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto& from = steps[i];
    auto& to = seq.m_vSeq[i];
    to.resize(from.size());
    for (size_t j = 0; j < from.size(); ++j) to[j] = AnimSeqFrame{from[j].nValue, from[j].nTime, from[j].nLock};
  }
}

}  // namespace

void BuildAnimeSeqs(cAnimSeq& seq) {
  cSeqSteps steps;
  MakeAnimeSteps(Database.m_vAnime, steps);
  CopySteps(steps, seq);
}

void BuildEffectSeqs(cAnimSeq& seq) {
  cSeqSteps steps;
  MakeEffectSteps(Database.m_vEffect, steps);
  CopySteps(steps, seq);
}
