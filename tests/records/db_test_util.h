#pragma once
// Helpers of the database, system data and folder tests: a byte builder for
// fixtures, readers over built bytes, and a temporary project folder that is
// the current folder while it lives.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/record.h"

namespace dbtest {

class Bytes {
 public:
  Bytes& I8(int v) { return Raw(static_cast<uint8_t>(v), 1); }
  Bytes& I16(int v) { return Raw(static_cast<uint16_t>(v), 2); }
  Bytes& I32(int64_t v) { return Raw(static_cast<uint32_t>(v), 4); }
  Bytes& Str(const std::string& s) {
    I32(static_cast<int64_t>(s.size()) + 1);
    if (!s.empty()) {
      d.insert(d.end(), s.begin(), s.end());
      d.push_back(0);
    }
    return *this;
  }
  Bytes& Add(const Bytes& o) {
    d.insert(d.end(), o.d.begin(), o.d.end());
    return *this;
  }
  // Hex text such as "03000000 0000 01" (spaces ignored).
  static std::vector<uint8_t> Hex(const std::string& hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
      if (c != ' ') digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
  }
  std::vector<uint8_t> d;

 private:
  Bytes& Raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
};

inline std::vector<uint8_t> ToBytes(const cWriter& w) { return std::vector<uint8_t>(w.Data().begin(), w.Data().end()); }

// Reads one record part of `version` from `b` into `rec`; true when it loads
// and every byte is used.
template <class T>
bool LoadPart(T& rec, const Bytes& b, uint32_t version) {
  cReader r(b.d.data(), b.d.size(), version);
  return rec.Load(r) && r.Ok() && r.Left() == 0;
}

template <class T>
std::vector<uint8_t> SavePart(T& rec) {
  cWriter w;
  rec.Save(w);
  return ToBytes(w);
}

// A fresh folder that is the current folder for the life of the object.
class TempProject {
 public:
  TempProject() {
    char tmpl[] = "/tmp/tw-dbtest-XXXXXX";
    m_root = ::mkdtemp(tmpl);
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
  }
  ~TempProject() {
    std::error_code ec;
    std::filesystem::current_path(m_old, ec);
    std::filesystem::remove_all(m_root, ec);
  }
  // Writes `bytes` to a path relative to the project ('/' separated).
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = std::filesystem::path(m_root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const std::string& rel) const {
    std::ifstream f(std::filesystem::path(m_root) / rel, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  const std::string& Root() const { return m_root; }

 private:
  std::string m_root;
  std::filesystem::path m_old;
};

// A whole data file: version, then the parts.
inline std::vector<uint8_t> File(uint32_t version, const Bytes& body) {
  Bytes b;
  b.I32(version);
  b.Add(body);
  return b.d;
}

}  // namespace dbtest
