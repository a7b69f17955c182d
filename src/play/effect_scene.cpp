// The play scene's lists of effects, pictures and message windows: drawn
// every frame, each removed by the draw that reports its end, and emptied at
// the stage's set-up and end.
#include "draw/dd_surface.h"
#include "play/chara.h"
#include "play/effect.h"
#include "play/mes_window.h"
#include "play/picture.h"
#include "play/scene_stage.h"

void cSceneStage::DrawEffects(DDSURFACEDATA* target, int bFreeze) {
  for (auto it = m_Effects.begin(); it != m_Effects.end();) {
    if (it->Draw(target, bFreeze)) it = m_Effects.erase(it);
    else ++it;
  }
}

void cSceneStage::DrawPictures(DDSURFACEDATA* target, int nLayer, int bFreeze) {
  for (auto it = m_Pictures.begin(); it != m_Pictures.end();) {
    if (it->m_nLayer != nLayer) {
      ++it;
      continue;
    }
    if (it->Draw(target, &it->m_Surface, bFreeze)) it = m_Pictures.erase(it);
    else ++it;
  }
}

void cSceneStage::DrawMesWindows(DDSURFACEDATA* target, int bFreeze) {
  for (auto it = m_MesWindows.begin(); it != m_MesWindows.end();) {
    if (it->Draw(target, bFreeze)) it = m_MesWindows.erase(it);
    else ++it;
  }
}

void cSceneStage::DrawCharaGauges(cChara& chara, DDSURFACEDATA* target) {
  chara.DrawHPGauge(target);
  chara.DrawSPGauge(target);
}

void cSceneStage::ClearPictures() { m_Pictures.clear(); }

void cSceneStage::ClearMesWindows() { m_MesWindows.clear(); }

void cSceneStage::ReleaseMesSurfaces() {
  // The windows lose their surfaces with the pool.
  for (cMesWindow& w : m_MesWindows) {
    w.m_lpSurface = nullptr;
    w.m_lpSurfaceRow = nullptr;
  }
  ReleaseMesPool();
}
