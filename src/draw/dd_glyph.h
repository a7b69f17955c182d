#pragma once
// Where the fonts get their glyphs: an interface, so that layout can be
// checked exactly with a made-up source, and the installed faces behind it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One character: 8-bit coverage placed relative to the top-left corner of
// its cell.
struct DDGLYPH {
  int nWidth = 0;
  int nHeight = 0;
  int nLeft = 0;     // cell left to the first column
  int nTop = 0;      // cell top to the first row
  int nAdvance = 0;  // pen movement to the next character
  std::vector<uint8_t> vCoverage;
};

class cGlyphSource {
 public:
  virtual ~cGlyphSource() = default;
  // The character of `nBytes` (1 or 2) CP932 bytes; false when it has no
  // glyph (a byte CP932 does not define included).
  virtual bool Glyph(const char* ch, int nBytes, DDGLYPH* out) = 0;
};

using DDGlyphSourceFactory =
    std::function<std::unique_ptr<cGlyphSource>(const char* faceCp932, int nHeight, int nWidth)>;

// The source for a face name (CP932) and a cell height: the installed face
// standing in for the name, or what the replacement factory makes. `bMono`
// asks for hinted black-and-white glyphs (the platform's plain text output on
// a surface); otherwise they are smooth.
std::unique_ptr<cGlyphSource> DDOpenGlyphSource(const char* faceCp932, int nHeight, int nWidth, bool bMono = false);
// Replaces the installed faces (tests); an empty factory restores them.
void DDSetGlyphSourceFactory(DDGlyphSourceFactory factory);
