#pragma once
// What the menu scenes draw through besides blits: the three text fonts (text,
// window boxes, boxed text, the icon-letter switch of Font16), the fades of
// the scene changes and the 8-bit palette variant. One table of entries, so
// that a test can watch what a scene drew and where, and a fade can be
// stepped frame by frame.
#include <string>

#include "draw/dd_surface.h"

enum SceneFont { kFont10 = 0, kFont16 = 1, kFont32 = 2 };

struct SceneDrawOps {
  // Draws `text` as it is (never a format).
  void (*drawText)(int font, DDSURFACEDATA* target, int x, int y, const char* text) = nullptr;
  // The font's window skin box.
  void (*drawWindow)(int font, DDSURFACEDATA* target, int x, int y, int w, int h) = nullptr;
  // A box of w x h with the text at (x, y).
  void (*textBox)(int font, DDSURFACEDATA* target, int x, int y, int w, int h, const char* text) = nullptr;
  // Font16's icon letters (a-z drawn as icons).
  int (*getIcons)() = nullptr;
  void (*setIcons)(int on) = nullptr;
  // One step of the fade from black (in) or to black (out) at `step` degrees
  // a call; 1 on the call that finishes it.
  int (*fadeIn)(double step) = nullptr;
  int (*fadeOut)(double step) = nullptr;
  // The 8-bit palette of a variant (nothing in other colour depths).
  void (*setupPalette)(int variant) = nullptr;
};

// The entries in use; the default ones draw through the drawing layer.
SceneDrawOps& SceneDraw();
// Puts the default entries back.
void ResetSceneDraw();

void SceneText(int font, DDSURFACEDATA* target, int x, int y, const std::string& text);
void SceneWindow(int font, DDSURFACEDATA* target, int x, int y, int w, int h);
void SceneTextBox(int font, DDSURFACEDATA* target, int x, int y, int w, int h, const std::string& text);
int SceneIcons();
void SceneSetIcons(int on);
int SceneFadeIn();
int SceneFadeOut();
void SceneSetupPalette(int variant);
