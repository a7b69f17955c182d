// Drawing on 8-bit pictures, the built-in pixel font and the bitmap writer.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>

#include "sample.h"

namespace sample {

// Covers the half-open ranges x to x + rw - 1 and y to y + rh - 1, so a width or height of zero or
// less draws nothing. Gradient and Text build their rows and font dots from this.
void Canvas::Fill(int x, int y, int rw, int rh, uint8_t c) {
  for (int j = y; j < y + rh; ++j)
    for (int i = x; i < x + rw; ++i) Set(i, j, c);
}

// The border lies inside the rectangle: with x 10 and rw 4 the right edge is column 13, not 14.
// The two loops both write the corners, which does no harm because the colour is the same.
void Canvas::Frame(int x, int y, int rw, int rh, uint8_t c) {
  for (int i = x; i < x + rw; ++i) {
    Set(i, y, c);
    Set(i, y + rh - 1, c);
  }
  for (int j = y; j < y + rh; ++j) {
    Set(x, j, c);
    Set(x + rw - 1, j, c);
  }
}

// A pixel counts by its centre, hence the added 0.5. With cx 8 and r 8 the disc spans columns 0 to
// 15: column 0 lies 7.5 from the centre, column -1 already 8.5. Whole-number centres therefore
// give discs of even width.
void Canvas::Disc(double cx, double cy, double r, uint8_t c) {
  for (int j = int(std::floor(cy - r)); j <= int(std::ceil(cy + r)); ++j)
    for (int i = int(std::floor(cx - r)); i <= int(std::ceil(cx + r)); ++i) {
      double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) Set(i, j, c);
    }
}

void Canvas::Ring(double cx, double cy, double r, uint8_t c) {
  for (int j = int(std::floor(cy - r - 1)); j <= int(std::ceil(cy + r + 1)); ++j)
    for (int i = int(std::floor(cx - r - 1)); i <= int(std::ceil(cx + r + 1)); ++i) {
      double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
      double d = std::sqrt(dx * dx + dy * dy);
      // Keeps a band one pixel wide just inside r. Its outer edge follows the same test as Disc,
      // so a ring drawn over a disc of equal centre and radius traces that disc's rim.
      if (d <= r && d > r - 1.0) Set(i, j, c);
    }
}

// Bresenham's line in whole numbers, for any direction, with both end points drawn. dy is kept
// negative so that one error term serves both axes. From (0,0) to (3,1) it sets (0,0), (1,0),
// (2,1) and (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests below must use this one value, taken before err changes; that is how a single
    // pass can step in x and y together and move diagonally.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Gradient(int x, int y, int rw, int rh, int ramp, int s0, int s1) {
  for (int j = 0; j < rh; ++j) {
    // Dividing by rh - 1 makes the last row reach s1 exactly: s0 2, s1 8 and four rows give 2, 4,
    // 6, 8. A single row would divide by zero, so it takes s0.
    int s = rh > 1 ? s0 + (s1 - s0) * j / (rh - 1) : s0;
    Fill(x, y + j, rw, 1, Shade(ramp, s));
  }
}

void Canvas::Outline(int x, int y, int rw, int rh, uint8_t c) {
  // Edge pixels are collected first and drawn afterwards. Drawn at once, each would count as part
  // of the shape for the next pixel, and the outline would spread across the clear area.
  std::vector<uint8_t> mark(size_t(rw) * rh, 0);
  for (int j = 0; j < rh; ++j)
    for (int i = 0; i < rw; ++i) {
      if (Get(x + i, y + j) != kClear) continue;
      // Neighbours beyond the rectangle are ignored, so a picture in an adjoining cell casts no
      // outline into this one. Only the four straight neighbours count, not the diagonal ones.
      auto inside = [&](int a, int b) { return a >= 0 && b >= 0 && a < rw && b < rh && Get(x + a, y + b) != kClear; };
      if (inside(i - 1, j) || inside(i + 1, j) || inside(i, j - 1) || inside(i, j + 1)) mark[size_t(j) * rw + i] = 1;
    }
  for (int j = 0; j < rh; ++j)
    for (int i = 0; i < rw; ++i)
      if (mark[size_t(j) * rw + i]) Set(x + i, y + j, c);
}

namespace {

// 5 x 7 glyphs, one string of 7 rows of 5 columns each.
const std::map<char, const char*>& Font() {
  // Built on the first call and kept, so the glyph pointers stay valid. A dot at row r, column c
  // is character r * 5 + c of its string.
  static const std::map<char, const char*> font = {
      {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
      {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "####.....#....#.###.....#....#####."},
      {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "######....####.....#....##...#.###."},
      {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#....#....#....#.."},
      {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
      {'A', ".###.#...##...#######...##...##...#"},  {'B', "####.#...##...#####.#...##...#####."},
      {'C', ".###.#...##....#....#....#...#.###."}, {'D', "###..#..#.#...##...##...##..#.###.."},
      {'E', "######....#....####.#....#....#####"}, {'F', "######....#....####.#....#....#...."},
      {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...##...#######...##...##...#"},
      {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....##..#..##..."},
      {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
      {'M', "#...###.###.#.##.#.##...##...##...#"}, {'N', "#...##...###..##.#.##..###...##...#"},
      {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
      {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
      {'S', ".#####....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
      {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
      {'W', "#...##...##...##.#.##.#.##.#.#.#.#."}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
      {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
      {' ', "..................................."}, {'!', "..#....#....#....#....#.........#.."},
      {'-', "...............###................."}, {':', ".......##...##........##...##......"},
      {'.', "..............................##..."}, {'?', ".###.#...#....#...#...#.........#.."},
      {'/', "....#....#...#...#...#...#....#...."}, {'+', ".......#....#..#####..#....#......."},
      {'%', "##...##..#...#...#...#...#..##...##"}, {'(', "...#...#...#....#....#.....#.....#."},
      {')', ".#.....#.....#....#....#...#...#..."}, {'#', ".#.#..#.#.#####.#.#.#####.#.#..#.#."},
      {'*', ".......#.#.#.#.###..#.#.#.#........"}, {',', ".........................##...#...."},
      {'=', "..........#####.....#####.........."}, {'\'', "..#....#...#......................."},
      {'<', "...#...#...#...#.....#.....#.....#."}, {'>', ".#.....#.....#.....#...#...#...#..."},
      {'x', "......#...#.#.#...#...#.#.#...#...."}, {'_', "..............................#####"},
  };
  return font;
}

}  // namespace

void Canvas::Text(int x, int y, const std::string& s, uint8_t c, int scale) {
  const auto& font = Font();
  for (size_t k = 0; k < s.size(); ++k) {
    char ch = s[k];
    // Small letters borrow the capitals, except x, which has a glyph of its own in the table.
    if (ch >= 'a' && ch <= 'z' && ch != 'x') ch = char(ch - 'a' + 'A');
    auto it = font.find(ch);
    // A character without a glyph still uses up its cell, because the position comes from k and
    // not from the glyphs drawn.
    if (it == font.end()) continue;
    const char* g = it->second;
    size_t len = std::strlen(g);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        size_t i = size_t(row) * 5 + col;
        // A cell is six dots wide, five for the glyph and one as a gap: at scale 2 the third
        // character starts 24 pixels right of x. The length test keeps a glyph string of fewer
        // than 35 characters from being read past its end.
        if (i < len && g[i] == '#') Fill(x + int(k) * 6 * scale + col * scale, y + row * scale, scale, scale, c);
      }
  }
}

// Every pixel value is handed to Set, kClear included; nothing here skips the clear parts of the
// source.
void Canvas::Blit(const Canvas& src, int sx, int sy, int rw, int rh, int dx, int dy) {
  for (int j = 0; j < rh; ++j)
    for (int i = 0; i < rw; ++i) Set(dx + i, dy + j, src.Get(sx + i, sy + j));
}

namespace {

// Low byte first, as the bitmap format wants, whatever the byte order of the host. Put32 builds on
// it: 0x12345678 goes out as 78 56 34 12.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

bool WriteBmp(const std::string& hostPath, const Canvas& c) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
  const uint32_t stride = (uint32_t(c.w) + 3) & ~3u;
  // File header, info header and 256 colours of four bytes come to 1078, where the pixels begin.
  // Palette() must yield exactly 256 entries for this to hold.
  const uint32_t offset = 14 + 40 + 256 * 4;
  const uint32_t imageBytes = stride * uint32_t(c.h);
  std::vector<uint8_t> b;
  b.reserve(offset + imageBytes);
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + imageBytes);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);  // BITMAPINFOHEADER
  Put32(b, uint32_t(c.w));
  Put32(b, uint32_t(c.h));  // positive: rows bottom-up
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 0);  // uncompressed
  Put32(b, imageBytes);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 256);
  Put32(b, 0);
  for (uint32_t rgb : Palette()) {
    // The low byte of the colour goes first because the format stores blue, green, red and then a
    // reserved zero.
    b.push_back(uint8_t(rgb));
    b.push_back(uint8_t(rgb >> 8));
    b.push_back(uint8_t(rgb >> 16));
    b.push_back(0);
  }
  // The positive height above promises the bottom row first, so the canvas is walked from its last
  // row up.
  for (int y = c.h - 1; y >= 0; --y) {
    b.insert(b.end(), c.px.begin() + ptrdiff_t(y) * c.w, c.px.begin() + ptrdiff_t(y + 1) * c.w);
    b.insert(b.end(), stride - uint32_t(c.w), 0);
  }
  return WriteBytes(hostPath, b);
}

}  // namespace sample
