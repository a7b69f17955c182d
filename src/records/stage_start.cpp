/*
 * Readies a stage and the progress record for play; the retry snapshot is taken last, after any
 * carried status and counter reset have been applied.
 */
#include "records/stage_start.h"

#include "records/save_data.h"
#include "records/stage_data.h"

int PrepareStageStart(cStageData& stage, const cStageData& org, cSaveData& save, int bLoadStage, int bResetCounters) {
  if (bLoadStage) stage.CopyRestorable(org);
  stage.SetHitLevel(stage.m_nHitLevel);
  const int nHero = stage.FindHero();
  if (stage.m_bCarryIn && nHero >= 0) save.RestoreCarriedStatus(0, stage.m_vPlacedCharas.At(nHero), stage);
  if (bResetCounters) save.ResetStageCounters();
  save.TakeRetrySnapshot();
  return nHero;
}
