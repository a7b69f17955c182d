// The project palette, its palette image and the 8-bit blend tables.
#include <array>
#include <cmath>
#include <cstdio>

#include "sample.h"

namespace sample {

namespace {

uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Shade s of 16 of a hue: dark at 0, the hue itself around 10, paler above.
uint32_t RampColour(int r, int g, int b, int s) {
  double t = (s + 1) / 16.0;
  if (t <= 0.7) {
    double k = 0.12 + 0.88 * t / 0.7;
    return Rgb(int(r * k), int(g * k), int(b * k));
  }
  double k = (t - 0.7) / 0.3 * 0.75;
  return Rgb(int(r + (255 - r) * k), int(g + (255 - g) * k), int(b + (255 - b) * k));
}

std::vector<uint32_t> MakePalette() {
  std::vector<uint32_t> p(256, 0);
  p[0] = Rgb(0, 0, 0);
  p[1] = Rgb(20, 16, 30);
  for (int i = 2; i < 16; ++i) p[i] = Rgb(i * 17, i * 17, i * 17 + 4);
  static const int hues[12][3] = {
      {70, 90, 160},  {220, 50, 50},  {240, 140, 40}, {250, 220, 60}, {70, 190, 70},  {40, 180, 170},
      {60, 110, 230}, {150, 80, 210}, {240, 110, 170}, {150, 95, 55}, {240, 190, 150}, {150, 150, 160},
  };
  for (int r = 0; r < 12; ++r)
    for (int s = 0; s < 16; ++s) p[size_t(16 + r * 16 + s)] = RampColour(hues[r][0], hues[r][1], hues[r][2], s);
  // Entry 16 is the scene background: a deep night blue.
  p[16] = Rgb(14, 18, 40);
  for (int i = 0; i < 32; ++i) {
    double a = i / 32.0 * 6.283185307179586;
    p[size_t(208 + i)] = Rgb(int(160 + 95 * std::cos(a)), int(160 + 95 * std::cos(a - 2.0944)),
                             int(160 + 95 * std::cos(a + 2.0944)));
  }
  p[kFrame] = Rgb(250, 236, 180);
  p[kFont] = Rgb(255, 255, 255);
  p[kWhite] = Rgb(255, 255, 250);
  for (int i = 243; i < 256; ++i) p[size_t(i)] = RampColour(255, 240, 200, i - 240);
  return p;
}

int Distance(uint32_t a, int r, int g, int b) {
  int dr = int((a >> 16) & 255) - r, dg = int((a >> 8) & 255) - g, db = int(a & 255) - b;
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// Entry nearest to the average of entries a and b (entry 0, the transparent
// colour, is never a result).
std::vector<uint8_t> BlendTable(const std::vector<uint32_t>& pal) {
  std::vector<uint8_t> t(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = a; b < 256; ++b) {
      int r = int(((pal[a] >> 16 & 255) + (pal[b] >> 16 & 255)) / 2);
      int g = int(((pal[a] >> 8 & 255) + (pal[b] >> 8 & 255)) / 2);
      int bl = int(((pal[a] & 255) + (pal[b] & 255)) / 2);
      int best = 1, bestD = Distance(pal[1], r, g, bl);
      for (int k = 2; k < 256; ++k) {
        int d = Distance(pal[size_t(k)], r, g, bl);
        if (d < bestD) {
          bestD = d;
          best = k;
        }
      }
      t[size_t(a) * 256 + b] = t[size_t(b) * 256 + a] = uint8_t(best);
    }
  return t;
}

}  // namespace

const std::vector<uint32_t>& Palette() {
  static const std::vector<uint32_t> p = MakePalette();
  return p;
}

void WritePaletteFiles() {
  // Row 0-7 transparent (the top-left pixel names the transparent colour),
  // then the 16 x 16 swatch that the full-colour renderers read the palette from.
  Canvas c(16, 24, kClear);
  for (int y = 8; y < 24; ++y)
    for (int x = 0; x < 16; ++x) c.Set(x, y, uint8_t((y - 8) * 16 + x));
  if (!WriteBmp("bmp/plt/Palette.bmp", c)) Fail("bmp/plt/Palette.bmp");

  // The palette variants 0-11 rotate entries 16-207 by 16 per step, so their
  // tables are the base table with the entries renamed; the variants above
  // fill the ramps from a table of their own, and share the base table here.
  const std::vector<uint32_t>& pal = Palette();
  std::vector<uint8_t> base = BlendTable(pal);
  for (int v = 0; v < 24; ++v) {
    std::vector<uint8_t> t = base;
    if (v > 0 && v < 12) {
      // Entry i of variant v shows the colour base entry from(i) had.
      auto from = [v](int i) { return i >= 16 && i < 208 ? 16 + (i - 16 + 16 * v) % 192 : i; };
      std::array<int, 256> to{};
      for (int i = 0; i < 256; ++i) to[size_t(from(i))] = i;
      for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) t[size_t(a) * 256 + b] = uint8_t(to[base[size_t(from(a)) * 256 + from(b)]]);
    }
    char name[64];
    std::snprintf(name, sizeof name, "bmp/hbt/hbt%02d.dat", v);
    if (!WriteBytes(name, t)) Fail(name);
  }
}

}  // namespace sample
