#pragma once
// Frame-by-frame animation: numbered sequences of {value, duration, lock}
// frames, each ended by a control frame (-1 hold, -2 loop, -3 switch to the
// sequence in the duration field, any other negative value ends).
#include "core/containers.h"

struct AnimSeqFrame {
  int nValue = 0;
  int nTime = 0;  // game frames
  int bLock = 0;
};

// One record of a source table: the lock is the low byte of its int.
struct AnimSeqSource {
  int nValue;
  int nTime;
  int nLock;
};

class cAnimSeq {
 public:
  cVector<cVector<AnimSeqFrame>> m_vSeq;
  int m_nSeq = 0;
  int m_nFrame = 0;
  int m_nTimer = 0;

  // From a null-terminated array of tables, each running up to and including
  // its first negative value. A null array does nothing.
  void Create(const AnimSeqSource* const* lpTables);
  int SetSeq(int n, int bForce);
  int ChangeSeq(int n, int bForce);
  // Advances one game frame and returns the current value (0 without
  // sequences). After an end value the owner stops updating: a further
  // update leaves the sequence and takes the checked access's bad index.
  int Update();
  int GetValue();

 private:
  AnimSeqFrame& Current();
};
