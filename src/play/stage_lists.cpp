/*
 * Holds the storage behind the lists that all stage code shares.
 */
#include "play/stage_lists.h"

cList<cHero> Players;
cList<cStageChara> Charas;
cList<cItemObj> Items;
