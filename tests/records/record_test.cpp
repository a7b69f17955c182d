// The record framework: byte layout, versions, strings, copies and files.
#include "records/record.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace records_record_test {

using ByteVec = std::vector<uint8_t>;

// A small byte builder for fixtures.
struct cBytes {
  ByteVec b;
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

ByteVec ToBytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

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

ByteVec Save(cRecord& r) {
  cWriter w;
  r.Save(w);
  return ToBytes(w.Data());
}

bool Load(cRecord& r, const ByteVec& b, uint32_t v = nFileVersion, bool strip = true) {
  cReader rd(b.data(), b.size(), v, strip);
  return r.Load(rd) && rd.Ok();
}

TEST(Record, TwentySevenByteRecordPart) {
  cTriple t;
  t.a = 1, t.b = 2, t.c = 3, t.s = "ab";
  ByteVec want = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0};
  EXPECT_EQ(Save(t), want);
  cTriple u;
  ASSERT_TRUE(Load(u, want));
  EXPECT_EQ(u.a, 1);
  EXPECT_EQ(u.c, 3);
  EXPECT_EQ(u.s, "ab");
}

TEST(Record, EmptyStringAndEmptyRecord) {
  cTriple t;
  ByteVec b = Save(t);
  EXPECT_EQ(ByteVec(b.end() - 4, b.end()), (ByteVec{1, 0, 0, 0}));
  t.s = "x";
  ASSERT_TRUE(Load(t, b));
  EXPECT_EQ(t.s, "");
  cEmpty e;
  EXPECT_EQ(Save(e), ByteVec(8, 0));
  EXPECT_TRUE(Load(e, ByteVec(8, 0)));
}


// A record with a list of sub-records and a value list after its base part.
class cHolder : public cRecord {
 public:
  int32_t n = 0;
  std::string name;
  std::vector<cTriple> items;
  std::vector<int16_t> values;
  void RegisterFields(cFields& f, uint32_t) override {
    f.Field(n);
    f.String(name);
  }
  bool Load(cReader& r) override { return LoadBase(r) && LoadRecordList(r, items) && LoadValueList(r, values); }
  void Save(cWriter& w) override {
    SaveBase(w);
    SaveRecordList(w, items);
    SaveValueList(w, values);
  }
};

// A record that holds records of its own kind, as flows hold commands that hold flows.
class cNode : public cRecord {
 public:
  std::vector<cNode> kids;
  bool Load(cReader& r) override { return LoadBase(r) && LoadRecordList(r, kids); }
  void Save(cWriter& w) override {
    SaveBase(w);
    SaveRecordList(w, kids);
  }
};

// A scratch folder removed at the end of each test.
class RecordFile : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/tw-rec-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);
    std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  static void Write(const std::string& path, const ByteVec& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static ByteVec Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return ByteVec(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static ByteVec File(uint32_t version, const ByteVec& part) {
    cBytes b;
    b.I32(static_cast<int32_t>(version));
    b.b.insert(b.b.end(), part.begin(), part.end());
    return b.b;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
};

// The current layout of cMixed.
ByteVec MixedPart816(int8_t k, int32_t gated, int32_t last, const std::string& s1, const std::string& s2) {
  cBytes b;
  b.I32(5).U8(static_cast<uint8_t>(k)).U8(7).U8(0).U8(8).U8(0).I32(gated);
  for (int i = 0; i < 8; ++i) b.U8(i == 7 ? 0x3F : (i == 6 ? 0xF8 : 0));  // 1.5
  b.I32(last).I32(2).Str(s1).Str(s2);
  return b.b;
}

TEST(Record, VersionGatesAndDiscards) {
  // Version 208: k, h, the dropped 4-byte member, d, last; no gated member.
  cBytes b;
  b.I32(5).U8(0xFF).U8(7).U8(0).U8(8).U8(0).I32(0x11111111);
  for (int i = 0; i < 8; ++i) b.U8(i == 7 ? 0x3F : (i == 6 ? 0xF8 : 0));
  b.I32(42).I32(2).Str("x").Str("");
  cMixed m;
  m.gated = 99;
  ASSERT_TRUE(Load(m, b.b, 208));
  EXPECT_EQ(m.k, -1);  // signed byte on every target
  EXPECT_EQ(m.h[0], 7);
  EXPECT_EQ(m.h[1], 8);
  EXPECT_EQ(m.gated, 99);  // the file's version did not store it
  EXPECT_EQ(m.d, 1.5);
  EXPECT_EQ(m.last, 42);  // the block after the gap went to the next member
  EXPECT_EQ(m.s1, "x");
  // Saved in the current layout.
  EXPECT_EQ(Save(m), MixedPart816(-1, 99, 42, "x", ""));
  // Between the gates: 250 holds the gated member and the dropped one.
  cBytes c;
  c.I32(6).U8(1).U8(0).U8(0).U8(0).U8(0).I32(5).I32(6);
  for (int i = 0; i < 8; ++i) c.U8(0);
  c.I32(7).I32(2).Str("").Str("");
  ASSERT_TRUE(Load(m, c.b, 250));
  EXPECT_EQ(m.gated, 6);
  EXPECT_EQ(m.last, 7);
}

TEST(Record, StringsCrNulAndLength) {
  cTriple t;
  cBytes b;
  b.I32(3).I32(0).I32(0).I32(0).I32(1).Str("a\r\nb\r\n");
  ASSERT_TRUE(Load(t, b.b, nFileVersion, true));
  EXPECT_EQ(t.s, "a\nb\n");
  ASSERT_TRUE(Load(t, b.b, nFileVersion, false));
  EXPECT_EQ(t.s, "a\r\nb\r\n");
  t.StripCR();
  EXPECT_EQ(t.s, "a\nb\n");

  // A NUL inside the L bytes ends the text.
  cBytes n;
  n.I32(3).I32(0).I32(0).I32(0).I32(1).I32(5).U8('a').U8(0).U8('b').U8('c').U8(0);
  ASSERT_TRUE(Load(t, n.b));
  EXPECT_EQ(t.s, "a");

  // Saving cuts at the first NUL, in the record too.
  t.s = std::string("ab\0cd", 5);
  ByteVec saved = Save(t);
  EXPECT_EQ(ByteVec(saved.end() - 7, saved.end()), (ByteVec{3, 0, 0, 0, 'a', 'b', 0}));
  EXPECT_EQ(t.s, "ab");

  // 6,000 bytes are stored as 5,119 (L = 5,120).
  t.s.assign(6000, 'q');
  saved = Save(t);
  EXPECT_EQ(saved.size(), 4u + 12u + 4u + 4u + 5120u);
  EXPECT_EQ(t.s.size(), 5119u);
  cTriple u;
  ASSERT_TRUE(Load(u, saved));
  EXPECT_EQ(u.s, t.s);

  // The cut never splits a double-byte character; 0x5C is its trail byte here.
  t.s.assign(5118, 'q');
  t.s += "\x83\x5C";
  t.s += "zz";
  Save(t);
  EXPECT_EQ(t.s, std::string(5118, 'q'));
}

TEST(Record, ClearCopyValuesAndAssignment) {
  cHolder h;
  h.n = 5, h.name = "nm";
  h.items.resize(2);
  h.items[1].s = "second";
  h.values = {1, -2};
  cHolder copy = h;
  EXPECT_EQ(Save(copy), Save(h));
  copy.items[1].s = "changed";
  copy.n = 6;
  EXPECT_EQ(h.items[1].s, "second");
  EXPECT_EQ(h.n, 5);

  // CopyValues and Clear touch only registered members.
  cHolder other;
  other.CopyValues(h);
  EXPECT_EQ(other.n, 5);
  EXPECT_EQ(other.name, "nm");
  EXPECT_TRUE(other.items.empty());
  h.Clear();
  EXPECT_EQ(h.n, 0);
  EXPECT_EQ(h.name, "");
  EXPECT_EQ(h.items.size(), 2u);
  EXPECT_EQ(h.values.size(), 2u);
}

TEST(Record, ListsRoundTripAndNestingIsBounded) {
  cHolder h;
  h.items.resize(3);
  h.items[2].b = 9;
  h.values = {3, -4, 5};
  ByteVec b = Save(h);
  cHolder g;
  ASSERT_TRUE(Load(g, b));
  EXPECT_EQ(g.items.size(), 3u);
  EXPECT_EQ(g.items[2].b, 9);
  EXPECT_EQ(g.values, (std::vector<int16_t>{3, -4, 5}));
  EXPECT_EQ(Save(g), b);

  // A chain of records nested deeper than the limit is refused, not recursed.
  auto chain = [](int depth) {
    cBytes c;
    for (int i = 0; i < depth; ++i) c.I32(0).I32(0).I32(1);
    c.I32(0).I32(0).I32(0);
    return c.b;
  };
  cNode node;
  EXPECT_TRUE(Load(node, chain(cReader::kMaxDepth - 1)));
  EXPECT_FALSE(Load(node, chain(100000)));
}

TEST_F(RecordFile, VersionsOnOpen) {
  cTriple t;
  t.a = 7;
  cBytes part;
  part.I32(3).I32(1).I32(2).I32(3).I32(1).Str("ab");
  for (uint32_t v : {817u, 0xFFFFFFFFu}) {
    Write(Path("new.dat"), File(v, part.b));
    EXPECT_EQ(t.LoadFromFile(Path("new.dat").c_str()), 0) << v;
    EXPECT_TRUE(LastOpenResult().bTooNew);
    EXPECT_EQ(t.a, 7);
  }
  // A missing file keeps the too-new flag and the record.
  EXPECT_EQ(t.LoadFromFile(Path("none.dat").c_str()), 0);
  EXPECT_TRUE(LastOpenResult().bMissing);
  EXPECT_TRUE(LastOpenResult().bTooNew);
  EXPECT_EQ(t.a, 7);

  Write(Path("cur.dat"), File(816, part.b));
  EXPECT_EQ(t.LoadFromFile(Path("cur.dat").c_str()), 1);
  EXPECT_FALSE(LastOpenResult().bTooNew);
  EXPECT_FALSE(LastOpenResult().bMissing);
  EXPECT_EQ(t.s, "ab");
  EXPECT_EQ(t.SaveToFile(Path("out.dat").c_str()), 1);
  EXPECT_EQ(Read(Path("out.dat")), File(816, part.b));
}

// Files are read on several threads at once; each keeps its own open result.
TEST_F(RecordFile, ThreadsKeepTheirOwnOpenResult) {
  cBytes part;
  part.I32(3).I32(1).I32(2).I32(3).I32(1).Str("ab");
  Write(Path("new.dat"), File(817, part.b));
  Write(Path("cur.dat"), File(816, part.b));
  bool newOk[2] = {true, true}, curOk[2] = {false, false};
  auto work = [&](int i) {
    for (int k = 0; k < 50; ++k) {
      cTriple a, b;
      newOk[i] = newOk[i] && a.LoadFromFile(Path("new.dat").c_str()) == 0 && LastOpenResult().bTooNew;
      curOk[i] = (k == 0 || curOk[i]) && b.LoadFromFile(Path("cur.dat").c_str()) == 1 && !LastOpenResult().bTooNew;
      b.SaveToFile(Path(i ? "o1.dat" : "o0.dat").c_str());
    }
  };
  std::thread t0(work, 0), t1(work, 1);
  t0.join();
  t1.join();
  EXPECT_TRUE(newOk[0] && newOk[1]);
  EXPECT_TRUE(curOk[0] && curOk[1]);
}

TEST_F(RecordFile, OldFileResavedInCurrentLayout) {
  cBytes b;
  b.I32(5).U8(3).U8(7).U8(0).U8(8).U8(0).I32(0);
  for (int i = 0; i < 8; ++i) b.U8(i == 7 ? 0x3F : (i == 6 ? 0xF8 : 0));
  b.I32(42).I32(2).Str("one").Str("two");
  Write(Path("old.dat"), File(208, b.b));
  cMixed m;
  m.gated = 12;
  ASSERT_EQ(m.LoadFromFile(Path("old.dat").c_str()), 1);
  ASSERT_EQ(m.SaveToFile(Path("old.dat").c_str()), 1);
  EXPECT_EQ(Read(Path("old.dat")), File(816, MixedPart816(3, 12, 42, "one", "two")));
  cMixed n;
  ASSERT_EQ(n.LoadFromFile(Path("old.dat").c_str()), 1);
  EXPECT_EQ(Save(n), Save(m));
}

TEST_F(RecordFile, EmptyPathOpensErr) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  cBytes part;
  part.I32(3).I32(4).I32(5).I32(6).I32(1).Str("");
  Write("err", File(816, part.b));
  cTriple t;
  int got = t.LoadFromFile("");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(t.a, 4);
}

// Every damaged variant fails and leaves the target exactly as it was.
TEST_F(RecordFile, DamagedFilesLeaveTargetUnchanged) {
  // Offsets: 0 N, 4 n, 8 M, 12 L, 16 "name", 21 item count, 25 the item.
  auto good = [] {
    cBytes b;
    b.I32(1).I32(3).I32(1).Str("name");  // base part: n, name
    b.I32(1).I32(3).I32(1).I32(2).I32(3).I32(1).Str("ab");  // one item
    b.I32(2).U8(1).U8(0).U8(2).U8(0);  // two values
    return b.b;
  }();
  struct Case {
    const char* what;
    ByteVec part;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte short", ByteVec(good.begin(), good.end() - 1)});
  {
    ByteVec b = good;
    b[21] = b[22] = b[23] = b[24] = 0xFF;  // item count -1
    cases.push_back({"count -1", b});
  }
  {
    ByteVec b = good;
    b[21] = 200;  // more items than the rest could hold
    cases.push_back({"count beyond the rest", b});
  }
  {
    ByteVec b = good;
    b[12] = 0;  // L = 0
    cases.push_back({"L = 0", b});
  }
  {
    ByteVec b = good;
    b[12] = 100;  // L past the end
    cases.push_back({"L beyond the rest", b});
  }
  {
    ByteVec b = good;
    b[0] = 2;  // N one larger
    cases.push_back({"N one larger", b});
  }
  {
    ByteVec b = good;
    b[0] = 0;  // N one smaller
    cases.push_back({"N one smaller", b});
  }
  {
    ByteVec b = good;
    b[8] = 2;  // M one larger
    cases.push_back({"M one larger", b});
  }
  cases.push_back({"version only", {}});

  Write(Path("good.dat"), File(816, good));
  cHolder probe;
  ASSERT_EQ(probe.LoadFromFile(Path("good.dat").c_str()), 1);
  EXPECT_EQ(probe.items.size(), 1u);

  for (const auto& c : cases) {
    cHolder h;
    h.n = 77;
    h.name = std::string("keep\r\nme\0x", 10);  // whole, CRs and NUL included
    h.items.resize(2);
    h.items[0].s = "first";
    h.values = {9};
    cHolder before = h;
    Write(Path("bad.dat"), File(816, c.part));
    EXPECT_EQ(h.LoadFromFile(Path("bad.dat").c_str()), 0) << c.what;
    EXPECT_TRUE(LastOpenResult().bDamaged) << c.what;
    EXPECT_EQ(h.n, before.n) << c.what;
    EXPECT_EQ(h.name, before.name) << c.what;
    EXPECT_EQ(h.items.size(), 2u) << c.what;
    EXPECT_EQ(h.items[0].s, "first") << c.what;
    EXPECT_EQ(h.values, before.values) << c.what;
    EXPECT_EQ(Save(h), Save(before)) << c.what;
  }

  // Shorter than the version itself.
  Write(Path("tiny.dat"), ByteVec{0x30, 0x03});
  cTriple t;
  EXPECT_EQ(t.LoadFromFile(Path("tiny.dat").c_str()), 0);
  EXPECT_TRUE(LastOpenResult().bDamaged);
  EXPECT_FALSE(LastOpenResult().bTooNew);
}

// A class's own check that throws (a checked access on an empty list) is a
// failed load too, and the record goes back to what it was.
class cThrows : public cTriple {
 public:
  bool Load(cReader& r) override {
    if (!LoadBase(r)) return false;
    if (a == 13) throw std::out_of_range("invalid vector<T> subscript");
    return true;
  }
};

TEST_F(RecordFile, ThrowingLoadRestoresRecord) {
  cBytes part;
  part.I32(3).I32(13).I32(2).I32(3).I32(1).Str("new");
  Write(Path("t.dat"), File(816, part.b));
  cThrows t;
  t.a = 1, t.s = "old";
  EXPECT_EQ(t.LoadFromFile(Path("t.dat").c_str()), 0);
  EXPECT_EQ(t.a, 1);
  EXPECT_EQ(t.s, "old");
  EXPECT_TRUE(LastOpenResult().bDamaged);
}

TEST_F(RecordFile, FailedSaveKeepsOldFile) {
  cTriple t;
  t.a = 1;
  ASSERT_EQ(t.SaveToFile(Path("keep.dat").c_str()), 1);
  ByteVec old = Read(Path("keep.dat"));
  t.a = 2;

  // A name taken by a folder: the rename fails whoever runs the test.
  std::filesystem::create_directory(Path("taken.dat"));
  EXPECT_EQ(t.SaveToFile(Path("taken.dat").c_str()), 0);
  EXPECT_EQ(t.SaveToFile(Path("no/such/folder.dat").c_str()), 0);
  auto names = Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"keep.dat", "taken.dat"}));  // no temporary left

  // A write that fails halfway (the file size limit, which binds every user).
  {
    cHolder big;
    big.items.resize(50);
    struct rlimit old_lim;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_lim), 0);
    auto old_sig = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old_lim;
    lim.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    int got = big.SaveToFile(Path("keep.dat").c_str());
    ::setrlimit(RLIMIT_FSIZE, &old_lim);
    std::signal(SIGXFSZ, old_sig);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(Read(Path("keep.dat")), old);
    EXPECT_EQ(Entries().size(), 2u);
  }

  // A read-only folder (root ignores the mode, so the check is skipped then).
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  if (::access(dir.c_str(), W_OK) == 0) GTEST_SKIP() << "folder permissions are not enforced for this user";
  EXPECT_EQ(t.SaveToFile(Path("keep.dat").c_str()), 0);
  EXPECT_EQ(Read(Path("keep.dat")), old);
}

}  // namespace records_record_test
