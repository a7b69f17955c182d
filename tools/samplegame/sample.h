#pragma once
// The sample game's generator: the helpers its writers share.
//
// Everything runs inside the output folder (main changes into it), so data
// files are saved through their game paths and other files through plain
// relative host paths. Every writer is deterministic: same bytes every run.
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// Writes bytes to a relative host path; false on failure.
bool WriteBytes(const std::string& hostPath, const void* data, size_t size);
bool WriteBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes);
// Records a failure message; main reports them all and exits non-zero.
void Fail(const std::string& what);
bool Failed();

// The project palette: 256 entries 0x00RRGGBB.
//   0        transparent colour (black); never used for an opaque pixel
//   1        outline (near black), 2-15 grey ramp
//   16-207   twelve 16-shade ramps, dark to light (16 is the scene background)
//   208-239  a 32-step rainbow that the palette cycling turns
//   240      window frame, 241 font colour, 242-255 spare light colours
const std::vector<uint32_t>& Palette();

// Palette index helpers: ramp r (0-11) at shade s (0 dark ... 15 light).
enum Ramp { kNavy, kRed, kOrange, kYellow, kGreen, kTeal, kBlue, kPurple, kPink, kBrown, kSkin, kGrey };
inline uint8_t Shade(int ramp, int s) { return static_cast<uint8_t>(16 + ramp * 16 + (s < 0 ? 0 : s > 15 ? 15 : s)); }
constexpr uint8_t kClear = 0;
constexpr uint8_t kOutline = 1;
constexpr uint8_t kBackFill = 16;
constexpr uint8_t kCycleFirst = 208;
constexpr uint8_t kFrame = 240;
constexpr uint8_t kFont = 241;
constexpr uint8_t kWhite = 242;

// An 8-bit picture in the project palette.
struct Canvas {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Canvas(int width, int height, uint8_t fill = kClear) : w(width), h(height), px(size_t(width) * height, fill) {}
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
  uint8_t Get(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? px[size_t(y) * w + x] : kClear; }
  void Fill(int x, int y, int rw, int rh, uint8_t c);
  void Frame(int x, int y, int rw, int rh, uint8_t c);  // one-pixel outline
  void Disc(double cx, double cy, double r, uint8_t c);
  void Ring(double cx, double cy, double r, uint8_t c);
  void Line(int x0, int y0, int x1, int y1, uint8_t c);
  // A vertical gradient over a ramp between two shades.
  void Gradient(int x, int y, int rw, int rh, int ramp, int s0, int s1);
  // Every clear pixel next to a coloured one within the rectangle gets the outline.
  void Outline(int x, int y, int rw, int rh, uint8_t c = kOutline);
  // Text in the built-in 5 x 7 font (capitals, digits, a few signs), scaled.
  void Text(int x, int y, const std::string& s, uint8_t c, int scale = 1);
  static int TextWidth(const std::string& s, int scale = 1) { return int(s.size()) * 6 * scale - scale; }
  void Blit(const Canvas& src, int sx, int sy, int rw, int rh, int dx, int dy);
};

// An 8-bit Windows bitmap with the project palette as its colour table.
bool WriteBmp(const std::string& hostPath, const Canvas& c);

// A small deterministic generator for textures and noise.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }
};

// The writers, in the order main runs them.
void WritePaletteFiles();  // bmp\plt\Palette.bmp and the blend tables
void WriteImages();
void WriteSounds();
void WriteMusic();
void WriteDatabase();
void WriteSystemData();
void WriteWorldMap();
void WriteCommonPalette();
void WriteStages();
void WriteHeavyStage();  // heavy.cpp: the benchmark's project, in place of WriteStages

// Names shared between the writers.
// Stage background images (640 x 480, tileable).
extern const char* const kBackImages[4];
// Database sounds (entry 1 on), as wave\ files.
extern const char* const kDataSounds[];
extern const int kDataSoundCount;

}  // namespace sample
