#pragma once
// The names of the stage settings in the kit's own words, each table ended by
// an empty string. Constant data that no player code reads.
extern const char* const ScrollModeNames[3];     // m_bAutoScrollX/Y: 0 follow the hero, 1 auto scroll
extern const char* const HitLevelNames[20];      // hit levels 1-19 (row i names level i + 1)
extern const char* const HitChecksNames[7];      // m_nHitChecks 0-5
extern const char* const HitBoxShowNames[4];     // display mode of a hero hit box
extern const char* const HitBoxColourNames[9];   // colour of a displayed hit box
extern const char* const HeroAlignNames[3];      // hero box alignment: 0 centred, 1 bottom
extern const char* const CharaAlignNames[3];     // character box alignment: 0 centred, 1 bottom
extern const char* const ExtendXNames[3];        // the editor's map resizing, horizontally
extern const char* const ExtendYNames[3];        // the same vertically
extern const char* const AxisNames[3];           // horizontal, vertical
