#include "scenes/scene_draw.h"

#include "app/scene_mgr.h"
#include "draw/dd_frame.h"

namespace {

// The window skin of every font: surface 45, frame width 1, colour 240.
constexpr int kSkinRow = 45;
constexpr int kFrameWidth = 1;
constexpr uint32_t kFrameColour = 240;

int gIcons = 0;

// Until the fonts draw, text is not drawn: the boxes are.
void NoText(int, DDSURFACEDATA*, int, int, const char*) {}

void SkinWindow(int, DDSURFACEDATA* target, int x, int y, int w, int h) {
  DDDrawWindow(target, x, y, w, h, &Surfaces[kSkinRow], kFrameWidth, kFrameColour);
}

void SkinTextBox(int font, DDSURFACEDATA* target, int x, int y, int w, int h, const char* text) {
  SkinWindow(font, target, x, y, w, h);
  NoText(font, target, x, y, text);
}

// The fade angles, kept between calls: a fade-in runs 0 -> 90, a fade-out
// 90 -> 0, and the finishing call re-arms the angle.
double gInAngle = 0;
double gOutAngle = 90;

int CountFadeIn(double step) {
  if (gInAngle < 90) {
    gInAngle += step;
    if (gInAngle > 90) gInAngle = 90;
    return 0;
  }
  gInAngle = 0;
  return 1;
}

int CountFadeOut(double step) {
  if (gOutAngle > 0) {
    gOutAngle -= step;
    if (gOutAngle < 0) gOutAngle = 0;
    return 0;
  }
  gOutAngle = 90;
  return 1;
}

SceneDrawOps Defaults() {
  SceneDrawOps ops;
  ops.drawText = NoText;
  ops.drawWindow = SkinWindow;
  ops.textBox = SkinTextBox;
  ops.getIcons = [] { return gIcons; };
  ops.setIcons = [](int on) { gIcons = on; };
  ops.fadeIn = CountFadeIn;
  ops.fadeOut = CountFadeOut;
  ops.setupPalette = [](int) {};
  return ops;
}

SceneDrawOps gOps = Defaults();

}  // namespace

SceneDrawOps& SceneDraw() { return gOps; }

void ResetSceneDraw() {
  gInAngle = 0;
  gOutAngle = 90;
  gOps = Defaults();
}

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

int SceneFadeIn() { return gOps.fadeIn ? gOps.fadeIn(static_cast<double>(SceneMgr.m_nFadeStep)) : 1; }
int SceneFadeOut() { return gOps.fadeOut ? gOps.fadeOut(static_cast<double>(SceneMgr.m_nFadeStep)) : 1; }

void Setup8BitPalette(int variant) {
  if (gOps.setupPalette) gOps.setupPalette(variant);
}
