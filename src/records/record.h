#pragma once
// The serialised-record framework shared by every data file and user file.
//
// A record class lists the members that files of a given version hold, in file
// order, through RegisterFields. The base class reads, writes, clears and copies
// exactly those members; a class writes what the registration cannot express
// (lists of sub-records, plain value lists, member records, raw values) in its
// own Load and Save, after the base part.
//
// Record part layout (little-endian, unaligned):
//   int32 N, N blocks (nNum x nSize raw bytes each), int32 M,
//   M strings (int32 L = length + 1, then L bytes of text and NUL when L > 1),
//   then the class's extras.
// A whole file is an int32 version followed by the record part(s).
//
// No descriptor list is stored: the registration is a visitor that runs again
// whenever it is needed, so copies and moves of records are plain member-wise
// operations.
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers.h"

// The current file version; every file is written with it.
constexpr uint32_t nFileVersion = 816;

struct cLoadEnv;  // what a load validates against (database sizes, palettes, ...)

// What a class's RegisterFields talks to.
class cFields {
 public:
  virtual ~cFields() = default;
  // One block of nNum elements of nSize bytes (1, 2, 4 or 8) at p.
  virtual void Block(void* p, int nNum, int nSize) = 0;
  virtual void String(std::string& s) = 0;

  // Typed forms: only fixed-width members are ever registered.
  void Field(int8_t& v) { Block(&v, 1, 1); }
  void Field(uint8_t& v) { Block(&v, 1, 1); }
  void Field(int16_t& v) { Block(&v, 1, 2); }
  void Field(int32_t& v) { Block(&v, 1, 4); }
  void Field(double& v) { Block(&v, 1, 8); }
  void Field(int8_t* p, int n) { Block(p, n, 1); }
  void Field(uint8_t* p, int n) { Block(p, n, 1); }
  void Field(int16_t* p, int n) { Block(p, n, 2); }
  void Field(int32_t* p, int n) { Block(p, n, 4); }
  void Field(double* p, int n) { Block(p, n, 8); }
  // A member an old version stored and the class has since dropped or widened:
  // its bytes are read and thrown away so that the blocks after it stay in place.
  // It reaches the visitors as a Block with a null pointer; only old versions
  // register one, so it never reaches a save.
  void Discard(int nSize, int nNum = 1);
};

// Bounds-checked little-endian reader over the bytes of one file.
// Any short read marks the reader failed; failed reads yield zero values.
class cReader {
 public:
  cReader(const uint8_t* data, size_t size, uint32_t nVersion, bool bStripCR = true, const cLoadEnv* env = nullptr);

  uint32_t Version() const { return m_nVersion; }  // the file's version (nReadVersion)
  bool Older(uint32_t n) const { return m_nVersion < n; }  // unsigned, as every upgrade test
  bool StripCR() const { return m_bStripCR; }
  const cLoadEnv* Env() const { return m_pEnv; }

  bool Ok() const { return !m_bFailed; }
  bool Fail();  // marks the file damaged; returns false
  size_t Left() const { return m_nSize - m_nPos; }

  bool Bytes(void* dst, size_t n);
  int8_t I8();
  int16_t I16();
  int32_t I32();
  double F64();
  // A count of elements that each take at least `minElemBytes` bytes: fails
  // (returns false) when negative or when the bytes left cannot hold it.
  bool Count(int32_t& n, size_t minElemBytes);
  // A record-part string: 1 <= L <= bytes left, cut at the first NUL, CR bytes
  // removed while StripCR() is on.
  bool String(std::string& s);

  // Nesting guard for records that hold flows that hold commands ...: lists of
  // sub-records may nest kMaxDepth deep; a deeper file is damaged.
  static constexpr int kMaxDepth = 64;
  bool Enter();  // false (and failed) beyond the limit
  void Leave() { --m_nDepth; }

  // Snapshot mode (the in-memory backup of LoadFromFile): strings are taken
  // whole, embedded NULs and CRs included, exactly as a snapshot writer wrote them.
  void SetWholeStrings(bool b) { m_bWholeStrings = b; }

 private:
  const uint8_t* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  uint32_t m_nVersion;
  bool m_bStripCR;
  const cLoadEnv* m_pEnv;
  bool m_bFailed = false;
  bool m_bWholeStrings = false;
  int m_nDepth = 0;
};

// Little-endian writer into memory; a file is written from it in one piece.
class cWriter {
 public:
  void Bytes(const void* p, size_t n);
  void I8(int8_t v);
  void I16(int16_t v);
  void I32(int32_t v);
  void F64(double v);
  // A record-part string: cut at the first NUL and at 5,119 bytes (never in
  // the middle of a double-byte character); `s` keeps the cut text.
  void String(std::string& s);
  const std::string& Data() const { return m_data; }

  // Snapshot mode: strings are written whole and left as they are (see cReader).
  void SetWholeStrings(bool b) { m_bWholeStrings = b; }

  // What the records check themselves against before they are written (the
  // database sizes and the palettes, as for a load); null checks only what
  // needs no outside facts.
  void SetEnv(const cLoadEnv* env) { m_pEnv = env; }
  const cLoadEnv* Env() const { return m_pEnv; }

 private:
  std::string m_data;
  bool m_bWholeStrings = false;
  const cLoadEnv* m_pEnv = nullptr;
};

class cRecord {
 public:
  // Copies and moves are plain member-wise operations: nothing to relocate.
  cRecord() = default;
  cRecord(const cRecord&) = default;
  cRecord(cRecord&&) = default;
  cRecord& operator=(const cRecord&) = default;
  cRecord& operator=(cRecord&&) = default;
  virtual ~cRecord() = default;

  // Lists the members that files of `nVersion` hold, in file order.
  virtual void RegisterFields(cFields& f, uint32_t nVersion);
  // The record part. An override calls LoadBase first, then reads its extras,
  // then runs its upgrades (r.Older(N)). Returns false when the file is damaged.
  virtual bool Load(cReader& r);
  // An override calls SaveBase first, then writes its extras in Load's order.
  virtual void Save(cWriter& w);

  bool LoadBase(cReader& r);
  void SaveBase(cWriter& w);

  // Every registered number to 0 and string to ""; nothing else changes.
  void Clear();
  // Copies only what is registered at the current version from a record of the same class.
  void CopyValues(const cRecord& src);
  // Removes every CR byte from every registered string.
  void StripCR();

  // Reads a whole file (version + record part) into this record. A missing,
  // too-new or damaged file returns 0 and leaves the record untouched.
  // How "untouched" is kept for any class: before reading, the record's current
  // state is saved into memory in snapshot form (strings whole, nothing cut);
  // when the file turns out damaged, that snapshot is read back at the current
  // version. Only a class's own before-save corrections can show afterwards.
  int LoadFromFile(const char* path, const cLoadEnv* env = nullptr);
  // Writes version 816 and the record part atomically; 0 on any failure, and
  // the previous file then stays as it was. The records check themselves
  // against `env` first (see cWriter::Env).
  int SaveToFile(const char* path, const cLoadEnv* env = nullptr);
};

// The result of the last OpenDataFile on this thread (replaces the system's
// process-wide bFileTooNew).
struct cOpenResult {
  bool bMissing = false;
  bool bTooNew = false;
  bool bDamaged = false;
};

// A whole data file in memory, positioned after its version.
struct cDataFile {
  std::vector<uint8_t> bytes;  // everything after the version
  uint32_t nVersion = 0;
};

// Reads a data file and its version (a game path, through host::ResolvePath).
// false when the file is missing, too new (version > 816, unsigned) or shorter
// than its version; LastOpenResult() says which. A missing file leaves the
// too-new and damaged flags as they were. An empty path opens "err".
bool OpenDataFile(const char* path, cDataFile& out);
// The result of this thread's last open; LoadFromFile also sets bDamaged when
// the contents fail to load.
const cOpenResult& LastOpenResult();
// Marks this thread's last open as damaged (loaders of multi-record files call
// it when their reads fail, so that messages can tell).
void MarkLastOpenDamaged();
// A reader over an opened file, after its version (CR stripping on).
cReader MakeReader(const cDataFile& f, const cLoadEnv* env = nullptr);
// Writes version + the writer's bytes to `path` atomically (temp file in the
// same folder, flush, rename). false on any failure; the old file stays. The
// temporary name is hidden and matches no pattern the game scans for.
bool WriteDataFile(const char* path, const cWriter& w);

// Lists of sub-records: int32 count, then each element's record part.
// Emptying form: the list becomes exactly `count` default elements, each read.
template <class T>
bool LoadRecordList(cReader& r, std::vector<T>& v, size_t minElemBytes = 8) {
  int32_t n = 0;
  if (!r.Count(n, minElemBytes)) return false;
  if (!r.Enter()) return false;
  v.clear();
  v.resize(static_cast<size_t>(n));
  bool ok = true;
  for (auto& e : v) {
    if (!e.Load(r)) {
      ok = r.Fail();
      break;
    }
  }
  r.Leave();
  return ok && r.Ok();
}

template <class T>
void SaveRecordList(cWriter& w, std::vector<T>& v) {
  w.I32(static_cast<int32_t>(v.size()));
  for (auto& e : v) e.Save(w);
}

// Lists of plain values (int8, int16, int32): int32 count, then the raw values.
template <class T>
bool LoadValueList(cReader& r, std::vector<T>& v) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
  int32_t n = 0;
  if (!r.Count(n, sizeof(T))) return false;
  v.assign(static_cast<size_t>(n), T{});
  for (auto& e : v) {
    if constexpr (sizeof(T) == 1) e = static_cast<T>(r.I8());
    else if constexpr (sizeof(T) == 2) e = static_cast<T>(r.I16());
    else if constexpr (sizeof(T) == 4) e = static_cast<T>(r.I32());
    else e = static_cast<T>(r.F64());
  }
  return r.Ok();
}

template <class T>
void SaveValueList(cWriter& w, const std::vector<T>& v) {
  w.I32(static_cast<int32_t>(v.size()));
  for (const auto& e : v) {
    if constexpr (sizeof(T) == 1) w.I8(static_cast<int8_t>(e));
    else if constexpr (sizeof(T) == 2) w.I16(static_cast<int16_t>(e));
    else if constexpr (sizeof(T) == 4) w.I32(static_cast<int32_t>(e));
    else w.F64(static_cast<double>(e));
  }
}
