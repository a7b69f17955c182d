#include "draw/anim_seq.h"

void cAnimSeq::Create(const AnimSeqSource* const* lpTables) {
  if (!lpTables) return;
  m_vSeq.clear();
  m_nSeq = m_nFrame = m_nTimer = 0;
  int count = 0;
  while (lpTables[count]) ++count;
  m_vSeq.resize(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    const AnimSeqSource* src = lpTables[j];
    int frames = 0;
    while (src[frames].nValue >= 0) ++frames;
    ++frames;  // the control frame
    cVector<AnimSeqFrame>& seq = m_vSeq.At(j);
    seq.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      seq.At(i).nValue = src[i].nValue;
      seq.At(i).nTime = src[i].nTime;
      seq.At(i).bLock = src[i].nLock & 0xFF;
    }
  }
}

AnimSeqFrame& cAnimSeq::Current() { return m_vSeq.At(m_nSeq).At(m_nFrame); }

int cAnimSeq::SetSeq(int n, int bForce) {
  if (!bForce && !m_vSeq.empty() && Current().bLock != 0) return 0;
  m_nSeq = n;
  m_nFrame = 0;
  m_nTimer = 0;
  return 1;
}

int cAnimSeq::ChangeSeq(int n, int bForce) {
  if (n == m_nSeq) return 1;
  return SetSeq(n, bForce);
}

int cAnimSeq::Update() {
  if (m_vSeq.empty()) return 0;
  // Every access is checked: an owner that goes on updating after an end
  // value steps past the control frame, which reports the bad index and asks
  // the program to close.
  if (++m_nTimer >= Current().nTime) {
    m_nTimer = 0;
    ++m_nFrame;
    AnimSeqFrame& next = Current();
    switch (next.nValue) {
      case -3:
        SetSeq(next.nTime, 1);
        break;
      case -2:
        m_nFrame = 0;
        break;
      case -1:
        --m_nFrame;
        break;
      default:
        break;
    }
  }
  return Current().nValue;
}

int cAnimSeq::GetValue() {
  if (m_vSeq.empty()) return 0;
  return Current().nValue;
}
