#include "draw/dd_shade_row.h"

#include <algorithm>
#include <cstring>

#include "draw/dd_pixel.h"
#include "draw/dd_raster.h"

namespace {

using namespace ddpx;

// One channel of the stage: the operation's result as mul, add and bias.
void ChannelOp(uint32_t op, uint32_t d, uint32_t f, uint16_t& mul, uint16_t& add, int16_t& bias) {
  mul = 255;
  add = 0;
  bias = 0;
  switch (op) {
    case 1:  // the diffuse value
    case 3:
      mul = 0;
      add = static_cast<uint16_t>(d * 255);
      break;
    case 4:  // texel times diffuse
      mul = static_cast<uint16_t>(d);
      break;
    case 7:  // saturating sum
      bias = static_cast<int16_t>(d);
      break;
    case 10:  // saturating difference
      bias = static_cast<int16_t>(-static_cast<int>(d));
      break;
    case 14:  // texel and diffuse mixed by the factor's alpha
      mul = static_cast<uint16_t>(f);
      add = static_cast<uint16_t>(d * (255 - f));
      break;
    default:  // 2 and anything unknown: the texel
      break;
  }
}

// (x + 127) / 255 for 0 <= x <= 65025, without a division.
inline uint32_t Div255(uint32_t x) {
  uint32_t u = x + 128;
  return (u + (u >> 8)) >> 8;
}

inline uint32_t StageChannel(uint32_t t, const DDROWSHADE& k, int c) {
  int v = static_cast<int>(Div255(t * k.mul[c] + k.add[c])) + k.bias[c];
  return static_cast<uint32_t>(std::clamp(v, 0, 255));
}

// One pixel, the reference the vector loop must match.
inline uint32_t ShadePixel(uint32_t t, uint32_t d, const DDROWSHADE& k) {
  uint32_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = StageChannel((t >> (8 * i)) & 0xFF, k, i);
  uint32_t a = c[3], out = 0;
  for (int i = 0; i < 4; ++i) out |= Div255(c[i] * a + ((d >> (8 * i)) & 0xFF) * (255 - a)) << (8 * i);
  return out | k.dwMask;
}

// Eight pixels at a time, 32 lanes of 16 bits (one lane per channel).
typedef uint16_t U16xN __attribute__((vector_size(64)));
typedef int16_t I16xN __attribute__((vector_size(64)));
typedef uint8_t U8xN __attribute__((vector_size(32)));
typedef uint32_t U32xP __attribute__((vector_size(32)));
constexpr int kLanes = 32, kPixels = kLanes / 4;

// The row loops are built for the wider vector units where the machine has
// them; the result is the same on every path (integer steps only).
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define TW_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define TW_WIDE_VECTORS
#endif

TW_WIDE_VECTORS
void ShadeRowVector(uint32_t* dr, const uint32_t* sr, int n, const DDROWSHADE& k) {
  U16xN mul, add, alphaOf, full;
  I16xN bias;
  for (int i = 0; i < kLanes; ++i) {
    mul[i] = k.mul[i & 3];
    add[i] = static_cast<uint16_t>(k.add[i & 3] + 128);
    bias[i] = k.bias[i & 3];
    alphaOf[i] = static_cast<uint16_t>((i & ~3) | 3);
    full[i] = 255;
  }
  U32xP mask;
  for (int i = 0; i < kPixels; ++i) mask[i] = k.dwMask;
  const bool withBias = k.bBias;
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    U8xN sb, db;
    std::memcpy(&sb, sr + i, sizeof sb);
    std::memcpy(&db, dr + i, sizeof db);
    U16xN t = __builtin_convertvector(sb, U16xN);
    U16xN d = __builtin_convertvector(db, U16xN);
    // Div255 written out: a vector helper would be built for one vector
    // unit only.
    U16xN u = t * mul + add;
    U16xN c = (u + (u >> 8)) >> 8;
    if (withBias) {
      I16xN v = reinterpret_cast<I16xN>(c) + bias;
      v = v < 0 ? 0 : v;
      v = v > 255 ? 255 : v;
      c = reinterpret_cast<U16xN>(v);
    }
    U16xN a = __builtin_shuffle(c, alphaOf);
    u = c * a + d * (full - a) + 128;
    U16xN o = (u + (u >> 8)) >> 8;
    U32xP ob = reinterpret_cast<U32xP>(__builtin_convertvector(o, U8xN)) | mask;
    std::memcpy(dr + i, &ob, sizeof ob);
  }
  for (; i < n; ++i) dr[i] = ShadePixel(sr[i], dr[i], k);
}

// Texels whose alpha is 255 are written, alpha-0 texels leave the pixel (its
// write mask aside), the rest are blended: the texel drawn as it is.
TW_WIDE_VECTORS
void DrawTexels(uint32_t* dr, const uint32_t* sr, int n, const DDROWSHADE& k) {
  // Most texels come in long opaque runs (backgrounds, windows) or are keyed
  // (sprites, backgrounds with holes): each block is looked at first, with
  // loops the compiler can widen, and drawn the cheapest way that fits it.
  constexpr int kBlock = 64;
  const uint32_t mask = k.dwMask;
  // Opaque blocks in a row are copied together once a block that is not
  // opaque, or the row's end, closes them.
  int copyFrom = 0;
  auto flush = [&](int to) {
    if (to > copyFrom) std::memcpy(dr + copyFrom, sr + copyFrom, static_cast<size_t>(to - copyFrom) * 4);
  };
  for (int at = 0; at < n; at += kBlock) {
    const int m = std::min(kBlock, n - at);
    const uint32_t* s = sr + at;
    uint32_t* d = dr + at;
    uint32_t all = 0xFFFFFFFFu;
    if (m == kBlock) {  // a whole block: the loop has a fixed length
      for (int j = 0; j < kBlock; ++j) all &= s[j];
    } else {
      for (int j = 0; j < m; ++j) all &= s[j];
    }
    if ((all >> 24) == 0xFF) continue;  // the write mask adds nothing to opaque texels
    flush(at);
    copyFrom = at + m;
    uint32_t partial = 0;  // a * (255 - a) is 0 only for alpha 0 and 255
    for (int j = 0; j < m; ++j) partial |= (s[j] >> 24) * (255 - (s[j] >> 24));
    if (!partial) {
      for (int j = 0; j < m; ++j) d[j] = ((s[j] >> 24) ? s[j] : d[j]) | mask;
      continue;
    }
    ShadeRowVector(d, s, m, k);
  }
  flush(n);
}

}  // namespace

DDROWSHADE DDMakeRowShade(const DDSHADE& shade, uint32_t dwWriteMask) {
  DDROWSHADE k;
  const uint32_t f = A(shade.dwFactor);
  for (int c = 0; c < 3; ++c)
    ChannelOp(shade.dwColorOp, (shade.dwColor >> (8 * c)) & 0xFF, f, k.mul[c], k.add[c], k.bias[c]);
  ChannelOp(shade.dwAlphaOp, A(shade.dwColor), f, k.mul[3], k.add[3], k.bias[3]);
  k.bIdentity = true;
  for (int c = 0; c < 4; ++c) {
    if (k.bias[c]) k.bBias = true;
    if (k.mul[c] != 255 || k.add[c] != 0 || k.bias[c] != 0) k.bIdentity = false;
  }
  k.bOpaque = k.mul[3] == 0 && k.add[3] == 255 * 255 && k.bias[3] >= 0;
  if (k.bias[3] > 0 && k.mul[3] == 255 && k.add[3] == 0 && k.bias[3] >= 255) k.bOpaque = true;
  k.dwMask = dwWriteMask;
  return k;
}

void DDShadeRow(uint32_t* dr, const uint32_t* sr, int n, const DDROWSHADE& k) {
  if (n <= 0) return;
  if (k.bIdentity) {
    DrawTexels(dr, sr, n, k);
    return;
  }
  if (k.bOpaque) {
    // The stage's alpha is 255: nothing of the destination shows through.
    bool colourSame = true;
    for (int c = 0; c < 3; ++c) colourSame &= k.mul[c] == 255 && k.add[c] == 0 && k.bias[c] == 0;
    if (colourSame) {
      const uint32_t set = 0xFF000000u | k.dwMask;
      for (int i = 0; i < n; ++i) dr[i] = sr[i] | set;
      return;
    }
  }
  ShadeRowVector(dr, sr, n, k);
}
