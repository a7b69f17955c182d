#pragma once
// The names of the data model's enumerations in the kit's own words, each
// table ended by an empty string, and the font faces a project can choose.
// The player reads FontNameTable (the project's font) and OnOffNames; the
// other tables are constant data no player code reads.
#include "ja_text.h"

// The number of labels of a table: the strings before the first empty one.
constexpr int LabelCount(const char* const* table) {
  int n = 0;
  while (table && table[n][0] != '\0') ++n;
  return n;
}

// an on/off flag: 0 off, 1 on
inline constexpr const char* OnOffNames[3] = {"OFF", "ON", ""};

// The faces by m_nFontFace of the system data: 122 faces, then "".
inline constexpr int kFontFaceCount = 122;
inline constexpr const char* FontNameTable[kFontFaceCount + 1] = {
    "System", "Terminal", "FixedSys", "Roman", "Script", "Modern",
    "Small Fonts", "MS Serif", "WST_Czec", "WST_Engl", "WST_Fren", "WST_Germ",
    "WST_Ital", "WST_Span", "WST_Swed", "Courier", "MS Sans Serif", "Marlett",
    "Arial", "Arial CE", "Arial CYR", "Arial Greek", "Arial TUR", "Arial Baltic",
    "Courier New", "Courier New CE", "Courier New CYR", "Courier New Greek", "Courier New TUR", "Courier New Baltic",
    "Lucida Console", "Lucida Sans Unicode", "Times New Roman", "Times New Roman CE", "Times New Roman CYR", "Times New Roman Greek",
    "Times New Roman TUR", "Times New Roman Baltic", "Wingdings", "Symbol", "Verdana", "Arial Black",
    "Comic Sans MS", "Impact", "Georgia", "Franklin Gothic Medium", "Palatino Linotype", "Tahoma",
    "Trebuchet MS", "Webdings", "Estrangelo Edessa", "Gautami", "Latha", "Mangal",
    "MV Boli", "Raavi", "Shruti", "Tunga", "Sylfaen", ja::FontFace59,
    ja::FontFace60, "MS UI Gothic", ja::FontFace62, ja::FontFace63, "Microsoft Sans Serif", "Gulim",
    "GulimChe", "Dotum", "DotumChe", "Batang", "BatangChe", "Gungsuh",
    "GungsuhChe", "SimSun", "NSimSun", "SimSun-PUA", "SimHei", "MingLiU",
    "PMingLiU", "Arial Narrow", "Book Antiqua", "Bookman Old Style", "Century", "Century Gothic",
    "Garamond", "MS Outlook", ja::FontFace86, ja::FontFace87, ja::FontFace88, ja::FontFace89,
    ja::FontFace90, ja::FontFace91, ja::FontFace92, ja::FontFace93, ja::FontFace94, ja::FontFace95,
    ja::FontFace96, "InMusicSym", "Kartika", "Vrinda", ja::FontFace100, "MT Extra",
    ja::FontFace102, ja::FontFace103, ja::FontFace104, ja::FontFace105, ja::FontFace106, ja::FontFace107,
    ja::FontFace108, ja::FontFace109, ja::FontFace110, ja::FontFace111, ja::FontFace112, ja::FontFace113,
    ja::FontFace114, ja::FontFace115, ja::FontFace116, ja::FontFace117, ja::FontFace118, ja::FontFace119,
    "OCRB", "Sydnie", "",
};

// The face of m_nFontFace; any other index (122, the empty entry, included)
// gives the default face of a new project, "ＭＳ Ｐゴシック" (60).
constexpr const char* FontFaceName(int nFace) {
  return nFace >= 0 && nFace < kFontFaceCount ? FontNameTable[nFace] : FontNameTable[60];
}

extern const char* const OnOffNames2[3];  // the same, a second copy
extern const char* const PaletteChoiceNames[3];  // which palette: 0 stage, 1 common
extern const char* const InheritNames[4];  // inheritance source of a palette entry
extern const char* const InheritNamesCommon[3];  // the same where only the common palette is offered
extern const char* const InheritNamesStage[3];  // the same where only the stage palette is offered
extern const char* const InheritNamesNone[2];  // the same where no palette is offered
extern const char* const SheetNames[6];  // picture source of a graphic
extern const char* const SheetNames2[6];  // a second copy
extern const char* const ShowModeNames[4];  // display mode (m_nBadgeShow of a block)
extern const char* const HitModeNames[4];  // m_nHitKind of a block
extern const char* const TeamNames[10];  // m_nPassTeam of a block: row i names the value i - 1
extern const char* const BlockActionNames[7];  // m_nSpecial of a block
extern const char* const PaletteRefNames[4];  // palette reference kind
extern const char* const PaletteRefNamesCommon[3];  // the same where only the common palette is offered
extern const char* const ColorModeNames[3];  // m_nColorMode of the system data
extern const char* const DepthNamesDD[4];  // m_nAutoDepthDD
extern const char* const DepthNamesD3D[3];  // m_nAutoDepthD3D
extern const char* const CharaVarNames[9];  // the eight character variables
extern const char* const OperatorNames[8];  // value operators 0-6
extern const char* const CompareNames[9];  // compare kinds 0-7
extern const char* const IfNames[3];  // 0 must hold, 1 must not hold
extern const char* const ColourNames[11];  // a colour choice
extern const char* const WorldEntryKindNames[4];  // m_nEntryKind of a world-map entry
extern const char* const WorldClearActionNames[4];  // m_nClearAction of a world-map entry
extern const char* const SwordPosNames[5];  // m_nPos of a sword frame: in front, behind, above, below
