#pragma once
// The base of the six scenes as the scene manager sees it: created by id,
// run once per frame, deleted when another id becomes current. The scenes
// layer builds the state table and the Run protocol on top of it.
class cScene {
 public:
  cScene() = default;
  virtual ~cScene() = default;
  cScene(const cScene&) = delete;
  cScene& operator=(const cScene&) = delete;

  virtual void Run() {}
  virtual void Init() {}
  virtual void Enter() {}
  virtual void Leave() {}

  int m_nState = -1;
  int m_nSubState = 0;
};
