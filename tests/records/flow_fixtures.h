#pragma once
// Helpers of the flow, palette and definition tests: load a record part from
// built bytes at a file version, save a record, and write the base part of a
// record as an older version laid it out.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/byte_builder.h"
#include "records/load_env.h"
#include "records/record.h"

namespace fixture {

// Loads `rec` from the bytes as a file of version `v` would hold it; true
// when the load succeeded and used every byte.
template <class T>
bool LoadAt(T& rec, const ByteBuilder& b, uint32_t v, const cLoadEnv* env = nullptr) {
  cReader r(b.Data().data(), b.Size(), v, true, env);
  return rec.Load(r) && r.Ok() && r.Left() == 0;
}

template <class T>
std::string Saved(T& rec) {
  cWriter w;
  rec.Save(w);
  return w.Data();
}

// The base part of `rec` (block count, blocks, string count, strings) in the
// layout of version `v`, taken from the record's current values.
class cPartWriter : public cFields {
 public:
  explicit cPartWriter(ByteBuilder& b) : m_b(b) {}
  void Block(void* p, int nNum, int nSize) override {
    ++m_nBlocks;
    const auto* q = static_cast<const uint8_t*>(p);  // null: a dropped value, written as zeros
    for (int i = 0; i < nNum * nSize; ++i) m_blocks.I8(q ? q[i] : 0);
  }
  void String(std::string& s) override {
    ++m_nStrings;
    m_strings.String(s);
  }
  void Finish() {
    m_b.I32(m_nBlocks).Append(m_blocks).I32(m_nStrings).Append(m_strings);
  }

 private:
  ByteBuilder& m_b;
  ByteBuilder m_blocks, m_strings;
  int m_nBlocks = 0, m_nStrings = 0;
};

template <class T>
ByteBuilder& BasePartAt(ByteBuilder& b, T& rec, uint32_t v) {
  cPartWriter w(b);
  rec.RegisterFields(w, v);
  w.Finish();
  return b;
}

// Number of blocks a class registers at version v.
template <class T>
int BlocksAt(uint32_t v) {
  struct cCounter : cFields {
    int n = 0;
    void Block(void*, int, int) override { ++n; }
    void String(std::string&) override {}
  } c;
  T rec;
  rec.RegisterFields(c, v);
  return c.n;
}

// An environment with a database of `n` entries in every list.
inline cLoadEnv DbEnv(int32_t n) {
  cLoadEnv e;
  e.bHasDatabase = true;
  e.nAnime = e.nAnimeSet = e.nEffect = e.nCharaEffect = e.nScrEffect = e.nPicture = e.nSound = e.nBgm = e.nBmpCharaExc = n;
  return e;
}

}  // namespace fixture
