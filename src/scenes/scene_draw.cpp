/*
 * Passes the scenes' text, window, fade and palette calls through one table of function pointers,
 * gOps. The default entries lead to the fonts, the fades and Setup8BitPalette. SceneDraw returns
 * the table by reference, so a caller can replace single entries until ResetSceneDraw restores
 * them all. The wrappers test their entry first, so a null one is skipped.
 */
#include "scenes/scene_draw.h"

#include "app/scene_mgr.h"
#include "draw/dd_context.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_fade.h"
#include "draw/dd_font.h"

namespace {

// A number outside 0 to 2 falls back to kFont16 instead of indexing past the three fonts.
Font& FontOf(int font) { return Fonts[font >= 0 && font < 3 ? font : 1]; }

void DrawTextOp(int font, DDSURFACEDATA* target, int x, int y, const char* text) {
  FontOf(font).DrawText(target, x, y, text);
}

void DrawWindowOp(int font, DDSURFACEDATA* target, int x, int y, int w, int h) {
  FontOf(font).DrawWindow(target, x, y, w, h);
}

void TextBoxOp(int font, DDSURFACEDATA* target, int x, int y, int w, int h, const char* text) {
  // The text is an argument of "%s", so a percent sign in it is not taken as a format.
  FontOf(font).PrintfBox(target, x, y, w, h, "%s", text);
}

// Every fade goes from the loaded colours into the working palette, to and
// from black.
int FadeInOp(double step) { return DDFadeIn(PalEntry_Org, 0, 255, 0, 0, 0, step, PalEntry, 0); }
int FadeOutOp(double step) { return DDFadeOut(PalEntry_Org, 0, 255, 0, 0, 0, step, PalEntry, 0); }

SceneDrawOps Defaults() {
  SceneDrawOps ops;
  ops.drawText = DrawTextOp;
  ops.drawWindow = DrawWindowOp;
  ops.textBox = TextBoxOp;
  ops.getIcons = [] { return Font16.m_bIcon; };
  ops.setIcons = [](int on) { Font16.m_bIcon = on; };
  ops.fadeIn = FadeInOp;
  ops.fadeOut = FadeOutOp;
  // Only the 8-bit profile has a palette to arrange; elsewhere nothing happens.
  ops.setupPalette = [](int variant) { Setup8BitPalette(variant); };
  return ops;
}

// Filled during static initialisation, so initialisers of globals in other source files cannot
// rely on it yet.
SceneDrawOps gOps = Defaults();

}  // namespace

SceneDrawOps& SceneDraw() { return gOps; }

void ResetSceneDraw() { gOps = Defaults(); }

void SceneText(int font, DDSURFACEDATA* target, int x, int y, const std::string& text) {
  if (gOps.drawText) gOps.drawText(font, target, x, y, text.c_str());
}

void SceneWindow(int font, DDSURFACEDATA* target, int x, int y, int w, int h) {
  if (gOps.drawWindow) gOps.drawWindow(font, target, x, y, w, h);
}

void SceneTextBox(int font, DDSURFACEDATA* target, int x, int y, int w, int h, const std::string& text) {
  if (gOps.textBox) gOps.textBox(font, target, x, y, w, h, text.c_str());
}

int SceneIcons() { return gOps.getIcons ? gOps.getIcons() : 0; }
void SceneSetIcons(int on) {
  if (gOps.setIcons) gOps.setIcons(on);
}

// Without an entry the fade counts as finished; a 0 here would hold the scene in its fade state
// for good.
int SceneFadeIn() { return gOps.fadeIn ? gOps.fadeIn(static_cast<double>(SceneMgr.m_nFadeStep)) : 1; }
int SceneFadeOut() { return gOps.fadeOut ? gOps.fadeOut(static_cast<double>(SceneMgr.m_nFadeStep)) : 1; }

void SceneSetupPalette(int variant) {
  if (gOps.setupPalette) gOps.setupPalette(variant);
}
