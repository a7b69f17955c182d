#include <algorithm>
#include <cstring>

#include "host/byte_order.h"
#include "records/record.h"

cReader::cReader(const uint8_t* data, size_t size, uint32_t nVersion, bool bStripCR, const cLoadEnv* env)
    : m_pData(data), m_nSize(data ? size : 0), m_nVersion(nVersion), m_bStripCR(bStripCR), m_pEnv(env) {}

bool cReader::Fail() {
  m_bFailed = true;
  return false;
}

bool cReader::Bytes(void* dst, size_t n) {
  // Once failed, every read yields zeros, so a caller that forgets to check
  // between reads never sees bytes out of step with the file.
  if (m_bFailed || n > Left()) {
    if (dst && n) std::memset(dst, 0, n);
    return Fail();
  }
  if (dst && n) std::memcpy(dst, m_pData + m_nPos, n);
  m_nPos += n;
  return true;
}

int8_t cReader::I8() {
  uint8_t b[1];
  Bytes(b, 1);
  return static_cast<int8_t>(b[0]);
}

int16_t cReader::I16() {
  uint8_t b[2];
  Bytes(b, 2);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t cReader::I32() {
  uint8_t b[4];
  Bytes(b, 4);
  return static_cast<int32_t>(host::Le32(b));
}

double cReader::F64() {
  uint8_t b[8];
  Bytes(b, 8);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool cReader::Count(int32_t& n, size_t minElemBytes) {
  n = I32();
  if (m_bFailed) {
    n = 0;
    return false;
  }
  if (n < 0 || (minElemBytes > 0 && static_cast<size_t>(n) > Left() / minElemBytes)) {
    n = 0;
    return Fail();
  }
  return true;
}

bool cReader::String(std::string& s) {
  int32_t nLen = I32();
  if (m_bFailed) return false;
  // L counts the NUL, so 1 is the empty string and 0 or less never occurs.
  if (nLen < 1) return Fail();
  if (nLen == 1) {
    s.clear();
    return true;
  }
  size_t n = static_cast<size_t>(nLen);
  if (n > Left()) return Fail();
  const char* p = reinterpret_cast<const char*>(m_pData + m_nPos);
  m_nPos += n;
  if (m_bWholeStrings) {
    s.assign(p, n - 1);
    return true;
  }
  const void* nul = std::memchr(p, 0, n);
  s.assign(p, nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n);
  // Trail bytes of double-byte characters are never 0x0D, so removing CR
  // byte by byte cannot split a character.
  if (m_bStripCR) s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return true;
}

bool cReader::Enter() {
  if (m_nDepth >= kMaxDepth) return Fail();
  ++m_nDepth;
  return true;
}
