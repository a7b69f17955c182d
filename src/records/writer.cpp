#include <cstring>

#include "host/cp932.h"
#include "records/record.h"

namespace {
// The longest text a record string keeps: the system passes every saved string
// through a 5,120-byte buffer with its NUL.
constexpr size_t kMaxStringBytes = 5119;
}  // namespace

void cWriter::Bytes(const void* p, size_t n) {
  if (n) m_data.append(static_cast<const char*>(p), n);
}

void cWriter::I8(int8_t v) { m_data.push_back(static_cast<char>(v)); }

void cWriter::I16(int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  m_data.append(b, 2);
}

void cWriter::I32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  m_data.append(b, 4);
}

void cWriter::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  m_data.append(b, 8);
}

void cWriter::String(std::string& s) {
  if (!m_bWholeStrings) {
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    if (s.size() > kMaxStringBytes) {
      // Cut before the last character that does not fit whole.
      size_t i = 0;
      while (i < s.size()) {
        size_t step = (host::IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
        if (i + step > kMaxStringBytes) break;
        i += step;
      }
      s.resize(i);
    }
  }
  I32(static_cast<int32_t>(s.size() + 1));
  if (!s.empty()) {
    m_data.append(s);
    m_data.push_back('\0');
  }
}
