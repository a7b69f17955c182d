/*
 * Holds the label tables that turn a number into its text from ja_text.h, with the number, less
 * one for hit levels, as the row. The header has to be included here because its extern
 * declarations give these const arrays external linkage; without them each table would be private
 * to this source file.
 */
#include "records/stage_labels.h"

#include "ja_text.h"

const char* const ScrollModeNames[3] = {ja::LblScrollFollow, ja::LblScrollAuto, ""};
// Level 19 sits at index 18 and index 19 is the closing entry, so the size is one more than the
// number of labels.
const char* const HitLevelNames[20] = {
    ja::LblHitLevel1,  ja::LblHitLevel2,  ja::LblHitLevel3,  ja::LblHitLevel4,  ja::LblHitLevel5,
    ja::LblHitLevel6,  ja::LblHitLevel7,  ja::LblHitLevel8,  ja::LblHitLevel9,  ja::LblHitLevel10,
    ja::LblHitLevel11, ja::LblHitLevel12, ja::LblHitLevel13, ja::LblHitLevel14, ja::LblHitLevel15,
    ja::LblHitLevel16, ja::LblHitLevel17, ja::LblHitLevel18, ja::LblHitLevel19, ""};
const char* const HitChecksNames[7] = {ja::LblHitChecks0, ja::LblHitChecks1, ja::LblHitChecks2, ja::LblHitChecks3,
                                       ja::LblHitChecks4, ja::LblHitChecks5, ""};
const char* const HitBoxShowNames[4] = {ja::LblBoxHidden, ja::LblBoxShown, ja::LblBoxFrame, ""};
const char* const HitBoxColourNames[9] = {ja::LblBoxRed,     ja::LblBoxGreen,  ja::LblBoxBlue,  ja::LblBoxYellow,
                                          ja::LblBoxMagenta, ja::LblBoxViolet, ja::LblBoxBlack, ja::LblBoxRainbow,
                                          ""};
const char* const HeroAlignNames[3] = {ja::LblAlignCentre, ja::LblAlignBottom, ""};
const char* const CharaAlignNames[3] = {ja::LblAlignMiddle, ja::LblAlignBottom, ""};
const char* const ExtendXNames[3] = {ja::LblExtendRight, ja::LblExtendLeft, ""};
const char* const ExtendYNames[3] = {ja::LblExtendDown, ja::LblExtendUp, ""};
const char* const AxisNames[3] = {ja::LblHorizontal, ja::LblVertical, ""};
