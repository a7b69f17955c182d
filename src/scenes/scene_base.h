#pragma once
// The menu scenes' common part: a table of state functions run one per frame
// (state 0 the fade-in, the last state the fade-out and hand-over), the
// per-frame input filters and Init with its thrown texts.
#include <initializer_list>
#include <vector>

#include "app/scene.h"

class cMenuScene : public cScene {
 public:
  // One frame: key repeat and one-shot buttons 1 and 2, Init on the first
  // frame (a thrown text ends the program in order, the frame goes on), then
  // the current state function.
  void Run() override;

 protected:
  using StateFunc = void (cMenuScene::*)();

  template <class T>
  void SetStates(std::initializer_list<void (T::*)()> states) {
    m_StateFunc.clear();
    for (auto f : states) m_StateFunc.push_back(static_cast<StateFunc>(f));
  }
  int LeaveState() const { return static_cast<int>(m_StateFunc.size()) - 1; }
  // Asks for scene `id`: the Leave state runs from the next frame.
  void GoTo(int id);

  // One frame of the fade-in over what DrawScreen shows; state 1 once the
  // fade has finished. At 8 bits the pre-drawn images are redrawn first, in
  // the palette of the moment.
  void EnterStep();
  // One frame of the fade-out; true in the frame it finished, after the
  // back buffer was filled with colour 16. The caller then does its own work
  // and calls HandOver.
  bool LeaveFade();
  // The shared cursor reset, the previous id := `ownId`, the next scene current.
  void HandOver(int ownId);

  virtual void DrawScreen() {}
  virtual void RedrawImages() {}

  std::vector<StateFunc> m_StateFunc;
};
