/*
 * Draws a ranking list as a table and the result box after a stage, on the surface the caller
 * passes. Both take the names of the kinds from the game texts and show the time kind through
 * TimeToStr, the others as plain numbers. The table has a fixed size, while the result box is
 * measured from its contents before it is drawn.
 */
#include "scenes/ranking_view.h"

#include <algorithm>

#include "core/ini_setting.h"
#include "app/scene_mgr.h"
#include "core/text.h"
#include "draw/dd_blit.h"
#include "records/ranking_data.h"
#include "records/system_data.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_surfaces.h"
#include "ja_text.h"

namespace {

constexpr int kTimeKind = 2;       // the clear time, shown as a time
constexpr int kKindNameText = 5;   // game texts 5-9 name the kinds
constexpr int kSwitchKindText = 25;

void RankSign(DDSURFACEDATA* sd, int x, int y) { DDBlt(sd, x, y, 16, 16, &Surfaces[kAccessory], 16, 48, DDBLT_TRANS); }

// Data texts that may hold the letters a-z are drawn without the icon
// letters when the project uses them.
void PlainText(DDSURFACEDATA* sd, int x, int y, const std::string& text) {
  // The switch outlives this call, so it is turned on again after the text; otherwise later texts
  // would lose their icons too.
  const bool icons = SystemData.m_bIconLetters != 0;
  if (icons) SceneSetIcons(0);
  SceneText(kFont16, sd, x, y, text);
  if (icons) SceneSetIcons(1);
}

bool ModeEnablesKind(int mode, int kind) {
  const cModeFlags& flags = SystemData.m_vModeFlags.At(mode);
  // A mode's flag list may be shorter than the number of kinds. A kind past its end counts as off,
  // and the size test must come first to keep the index in range.
  return kind < static_cast<int>(flags.m_vRankKinds.size()) && flags.m_vRankKinds[static_cast<size_t>(kind)] != 0;
}

}  // namespace

void TimeToStr(std::string& out, int nTime) {
  std::string m, s, c;
  // Minutes are not wrapped into hours. For example, 12345 is 123 whole seconds and 45 hundredths,
  // which gives "02:03.45".
  NumToStr(m, (nTime / 100) / 60, 2, 1, 0);
  NumToStr(s, (nTime / 100) % 60, 2, 1, 0);
  NumToStr(c, nTime % 100, 2, 1, 0);
  FormatStr(out, "%s:%s.%s", m.c_str(), s.c_str(), c.c_str());
}

void DrawRankList(const cRankList& list, DDSURFACEDATA* sd, int x, int y, int kind, int cursor) {
  const cVector<cRankEntry>& rows = list.m_vEntries;
  SceneWindow(kFont16, sd, x + 1, y + 1, 270, 350);
  const std::string& kindName = GameText(kKindNameText + kind);
  if (IniSetting.English)
    PlainText(sd, x, y, StrF("Ranking     %s", kindName.c_str()));
  else
    SceneText(kFont16, sd, x, y, StrF(ja::RankingTitle, kindName.c_str()));
  const int entries = static_cast<int>(rows.size());
  // The first entry's digit count sets the number column, and an empty list must not be read at 0.
  const int d0 = entries > 0 ? GetDigitNum(rows.At(0).m_nValue) : 1;
  for (int i = 0; i < entries; ++i) {
    const cRankEntry& e = rows.At(i);
    // The row comes from i, so an invalid entry leaves its line blank and the later ranks keep
    // their numbers.
    if (!e.m_bValid) continue;
    const int row = y + 16 * (i + 1);
    SceneText(kFont16, sd, x + 16, row, StrF("%d", i + 1));
    PlainText(sd, x + 64, row, e.m_strName);
    if (kind == kTimeKind) {
      std::string t;
      TimeToStr(t, e.m_nValue);
      SceneText(kFont16, sd, x + 144, row, t);
    } else {
      // Aligns the numbers on the right. If the first value has 4 digits, it starts at x + 144 and
      // a 2-digit value at x + 176, and both end at x + 208.
      SceneText(kFont16, sd, x + 16 * (9 + d0 - GetDigitNum(e.m_nValue)), row, StrF("%d", e.m_nValue));
    }
  }
  if (SystemData.CountRankingKinds(SceneMgr.m_nGenre) > 1) {
    const std::string& hint = GameText(kSwitchKindText);
    // x + 136 is the middle of the 270-pixel box that starts at x + 1, and 8 pixels are half a
    // character.
    SceneText(kFont16, sd, x + 136 - 8 * SjisCharCount(hint.c_str()), y + 16 * entries + 16, hint);
  }
  if (cursor != -1) DDBlt(sd, x, y + 16 * cursor + 16, 16, 16, &Surfaces[kAccessory], 16, 48, DDBLT_TRANS);
}

void DrawRanking(const cRankingData& data, DDSURFACEDATA* sd, int x, int y, int kind, int cursor) {
  DrawRankList(data.m_vLists.At(kind), sd, x, y, kind, cursor);
}

void DrawRankingScreen(DDSURFACEDATA* sd, int x, int y, const int* places, const int* stageKinds, int bTestPlay,
                       const int* values) {
  int shownKinds[kRankLists];
  int shown = 0;
  for (int k = 0; k < kRankLists; ++k)
    if (stageKinds[k] && (bTestPlay || ModeEnablesKind(SceneMgr.m_nGenre, k))) shownKinds[shown++] = k;
  if (shown == 0) return;
  int nameChars = 1;
  int valueChars = 1;
  for (int i = 0; i < shown; ++i) {
    const int k = shownKinds[i];
    nameChars = std::max(nameChars, SjisCharCount(GameText(kKindNameText + k).c_str()));
    // 8 is the length of "mm:ss.cc".
    valueChars = std::max(valueChars, k == kTimeKind ? 8 : GetDigitNum(values[k]));
  }
  // Long kind names or values widen the box; it then moves left so that it
  // ends at the surface's right edge instead of running past it.
  const int width = 16 * (valueChars + nameChars + 3);
  // The three extra columns are the sign, the gap before the value and the right margin. With 4
  // name and 8 value characters the width is 240, so on a 640-pixel surface an x of 450 becomes
  // 400.
  if (sd->nWidth > 0 && x + width > sd->nWidth) x = std::max(0, sd->nWidth - width);
  SceneWindow(kFont16, sd, x, y, width, 16 * shown);
  for (int i = 0; i < shown; ++i) {
    const int k = shownKinds[i];
    const int row = y + 16 * i;
    SceneText(kFont16, sd, x + 16, row, GameText(kKindNameText + k));
    std::string value;
    if (k == kTimeKind)
      TimeToStr(value, values[k]);
    else
      value = StrF("%d", values[k]);
    SceneText(kFont16, sd, x + 16 * nameChars + 32, row, value);
    // The sign marks the row of the kind that ranked.
    if (places[k] != -1) RankSign(sd, x, row);
  }
}
