#include "records/record.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Counts what a registration lists.
class cCountFields : public cFields {
 public:
  int nBlocks = 0;
  int nStrings = 0;
  void Block(void*, int, int) override { ++nBlocks; }
  void String(std::string&) override { ++nStrings; }
};

bool ValidWidth(int nSize) { return nSize == 1 || nSize == 2 || nSize == 4 || nSize == 8; }

// Reads the blocks in registration order, each element little-endian.
class cReadBlocks : public cFields {
 public:
  explicit cReadBlocks(cReader& r) : m_r(r) {}
  void Block(void* p, int nNum, int nSize) override {
    if (!m_r.Ok()) return;
    if (nNum < 0 || !ValidWidth(nSize)) {
      m_r.Fail();
      return;
    }
    auto* dst = static_cast<uint8_t*>(p);
    for (int i = 0; i < nNum; ++i) {
      switch (nSize) {
        case 1: { int8_t v = m_r.I8(); if (dst) std::memcpy(dst + i, &v, 1); break; }
        case 2: { int16_t v = m_r.I16(); if (dst) std::memcpy(dst + 2 * i, &v, 2); break; }
        case 4: { int32_t v = m_r.I32(); if (dst) std::memcpy(dst + 4 * i, &v, 4); break; }
        default: { double v = m_r.F64(); if (dst) std::memcpy(dst + 8 * i, &v, 8); break; }
      }
      if (!m_r.Ok()) return;
    }
  }
  void String(std::string&) override {}

 private:
  cReader& m_r;
};

class cReadStrings : public cFields {
 public:
  explicit cReadStrings(cReader& r) : m_r(r) {}
  void Block(void*, int, int) override {}
  void String(std::string& s) override {
    if (!m_r.Ok()) return;
    // Read into a local first: a failed read leaves the member alone.
    std::string t;
    if (m_r.String(t)) s.swap(t);
  }

 private:
  cReader& m_r;
};

class cWriteBlocks : public cFields {
 public:
  explicit cWriteBlocks(cWriter& w) : m_w(w) {}
  void Block(void* p, int nNum, int nSize) override {
    if (nNum <= 0 || !ValidWidth(nSize)) return;
    const auto* src = static_cast<const uint8_t*>(p);
    for (int i = 0; i < nNum; ++i) {
      switch (nSize) {
        case 1: { int8_t v = 0; if (src) std::memcpy(&v, src + i, 1); m_w.I8(v); break; }
        case 2: { int16_t v = 0; if (src) std::memcpy(&v, src + 2 * i, 2); m_w.I16(v); break; }
        case 4: { int32_t v = 0; if (src) std::memcpy(&v, src + 4 * i, 4); m_w.I32(v); break; }
        default: { double v = 0; if (src) std::memcpy(&v, src + 8 * i, 8); m_w.F64(v); break; }
      }
    }
  }
  void String(std::string&) override {}

 private:
  cWriter& m_w;
};

class cWriteStrings : public cFields {
 public:
  explicit cWriteStrings(cWriter& w) : m_w(w) {}
  void Block(void*, int, int) override {}
  void String(std::string& s) override { m_w.String(s); }

 private:
  cWriter& m_w;
};

class cClearFields : public cFields {
 public:
  void Block(void* p, int nNum, int nSize) override {
    if (p && nNum > 0 && ValidWidth(nSize)) std::memset(p, 0, static_cast<size_t>(nNum) * static_cast<size_t>(nSize));
  }
  void String(std::string& s) override { s.clear(); }
};

class cStripFields : public cFields {
 public:
  void Block(void*, int, int) override {}
  void String(std::string& s) override { s.erase(std::remove(s.begin(), s.end(), '\r'), s.end()); }
};

// Collects what a registration lists, for CopyValues.
class cListFields : public cFields {
 public:
  struct cBlockRef {
    void* p;
    int nNum;
    int nSize;
  };
  std::vector<cBlockRef> blocks;
  std::vector<std::string*> strings;
  void Block(void* p, int nNum, int nSize) override { blocks.push_back({p, nNum, nSize}); }
  void String(std::string& s) override { strings.push_back(&s); }
};

}  // namespace

void cFields::Discard(int nSize, int nNum) { Block(nullptr, nNum, nSize); }

void cRecord::RegisterFields(cFields&, uint32_t) {}

bool cRecord::Load(cReader& r) { return LoadBase(r); }

void cRecord::Save(cWriter& w) { SaveBase(w); }

bool cRecord::LoadBase(cReader& r) {
  if (!r.Ok()) return false;
  // The file must hold exactly what its version registers: a different block
  // or string count can only be a damaged file, and reading on would put every
  // later value out of step.
  cCountFields count;
  RegisterFields(count, r.Version());
  int32_t n = r.I32();
  if (!r.Ok() || n != count.nBlocks) return r.Fail();
  cReadBlocks blocks(r);
  RegisterFields(blocks, r.Version());
  if (!r.Ok()) return false;
  int32_t m = r.I32();
  if (!r.Ok() || m != count.nStrings) return r.Fail();
  cReadStrings strings(r);
  RegisterFields(strings, r.Version());
  if (!r.Ok()) return false;
  // Every registered string loses its CRs, not only those the file held.
  if (r.StripCR()) {
    cStripFields strip;
    RegisterFields(strip, r.Version());
  }
  return true;
}

void cRecord::SaveBase(cWriter& w) {
  cCountFields count;
  RegisterFields(count, nFileVersion);
  w.I32(count.nBlocks);
  cWriteBlocks blocks(w);
  RegisterFields(blocks, nFileVersion);
  w.I32(count.nStrings);
  cWriteStrings strings(w);
  RegisterFields(strings, nFileVersion);
}

void cRecord::Clear() {
  cClearFields clear;
  RegisterFields(clear, nFileVersion);
}

void cRecord::CopyValues(const cRecord& src) {
  if (&src == this) return;
  cListFields from;
  // The visitor only reads through the source's registration.
  const_cast<cRecord&>(src).RegisterFields(from, nFileVersion);
  cListFields to;
  RegisterFields(to, nFileVersion);
  size_t nb = std::min(from.blocks.size(), to.blocks.size());
  for (size_t i = 0; i < nb; ++i) {
    const auto& a = from.blocks[i];
    const auto& b = to.blocks[i];
    if (!a.p || !b.p || a.nNum != b.nNum || a.nSize != b.nSize || a.nNum <= 0 || !ValidWidth(a.nSize)) continue;
    std::memmove(b.p, a.p, static_cast<size_t>(a.nNum) * static_cast<size_t>(a.nSize));
  }
  size_t ns = std::min(from.strings.size(), to.strings.size());
  for (size_t i = 0; i < ns; ++i) *to.strings[i] = *from.strings[i];
}

void cRecord::StripCR() {
  cStripFields strip;
  RegisterFields(strip, nFileVersion);
}

int cRecord::LoadFromFile(const char* path, const cLoadEnv* env) {
  cDataFile file;
  if (!OpenDataFile(path, file)) return 0;

  // A snapshot of the current state, so that a damaged file leaves the record
  // as it was (members an older file lacks must keep their values, so the
  // record cannot simply be reset and read).
  cWriter backup;
  backup.SetWholeStrings(true);
  Save(backup);

  cReader r = MakeReader(file, env);
  try {
    if (Load(r) && r.Ok()) return 1;
  } catch (const std::exception&) {
    // A checked access on an empty list inside a class's checks: the close
    // request is already on its way; the record still goes back to its state.
  }

  const std::string& b = backup.Data();
  cReader restore(reinterpret_cast<const uint8_t*>(b.data()), b.size(), nFileVersion, false, env);
  restore.SetWholeStrings(true);
  try {
    Load(restore);
  } catch (const std::exception&) {
  }
  MarkLastOpenDamaged();
  return 0;
}

int cRecord::SaveToFile(const char* path, const cLoadEnv* env) {
  cWriter w;
  w.SetEnv(env);
  Save(w);
  return WriteDataFile(path, w) ? 1 : 0;
}
