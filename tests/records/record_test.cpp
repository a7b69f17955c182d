// The record framework: byte layout, versions, strings, copies and files.
#include "records/record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;

// A small byte builder for fixtures.
struct cBytes {
  Bytes b;
  cBytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  cBytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  cBytes& Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size() + 1));
    if (!s.empty()) {
      b.insert(b.end(), s.begin(), s.end());
      b.push_back(0);
    }
    return *this;
  }
};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Three ints and one string.
class cTriple : public cRecord {
 public:
  int32_t a = 0, b = 0, c = 0;
  std::string s;
  void RegisterFields(cFields& f, uint32_t) override {
    f.Field(a);
    f.Field(b);
    f.Field(c);
    f.String(s);
  }
};

class cEmpty : public cRecord {};

// Every width, a gated member, a member dropped at 300, two strings.
class cMixed : public cRecord {
 public:
  int8_t k = 0;
  int16_t h[2] = {0, 0};
  int32_t gated = 0;  // stored from version 209 on
  double d = 0;
  int32_t last = 0;
  std::string s1, s2;
  void RegisterFields(cFields& f, uint32_t v) override {
    f.Field(k);
    f.Field(h, 2);
    if (v < 300) f.Discard(4);
    if (v > 208) f.Field(gated);
    f.Field(d);
    f.Field(last);
    f.String(s1);
    f.String(s2);
  }
};

Bytes Save(cRecord& r) {
  cWriter w;
  r.Save(w);
  return ToBytes(w.Data());
}

bool Load(cRecord& r, const Bytes& b, uint32_t v = nFileVersion, bool strip = true) {
  cReader rd(b.data(), b.size(), v, strip);
  return r.Load(rd) && rd.Ok();
}

TEST(Record, TwentySevenByteRecordPart) {
  cTriple t;
  t.a = 1, t.b = 2, t.c = 3, t.s = "ab";
  Bytes want = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0};
  EXPECT_EQ(Save(t), want);
  cTriple u;
  ASSERT_TRUE(Load(u, want));
  EXPECT_EQ(u.a, 1);
  EXPECT_EQ(u.c, 3);
  EXPECT_EQ(u.s, "ab");
}

TEST(Record, EmptyStringAndEmptyRecord) {
  cTriple t;
  Bytes b = Save(t);
  EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{1, 0, 0, 0}));
  t.s = "x";
  ASSERT_TRUE(Load(t, b));
  EXPECT_EQ(t.s, "");
  cEmpty e;
  EXPECT_EQ(Save(e), Bytes(8, 0));
  EXPECT_TRUE(Load(e, Bytes(8, 0)));
}

}  // namespace
