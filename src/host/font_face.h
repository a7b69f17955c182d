#pragma once
// Text faces: the games name the faces of their own platform; an alias table
// maps those names to installed free faces, fontconfig finds the file and
// FreeType renders the glyphs. Safe to use from any thread (one lock).
#include <memory>
#include <string>
#include <vector>

namespace host {

// One rendered character: 8-bit coverage, placed relative to the pen at the
// top-left corner of the character cell.
struct GlyphImage {
  int width = 0;    // coverage columns
  int height = 0;   // coverage rows
  int left = 0;     // pen x to the first column
  int top = 0;      // cell top to the first row
  int advance = 0;  // pen movement to the next character, pixels
  std::vector<uint8_t> coverage;  // width * height, 0 (empty) to 255 (full)
};

// The family that stands in for a face name (UTF-8): the alias table first,
// then the name itself.
std::string FaceFamilyFor(const std::string& nameUtf8);

// Starts fontconfig's set-up on a worker, so that the first face looked up
// finds it done or under way; the first lookup waits for it.
void StartFontLookup();
// Waits for that set-up (or makes it): false when fontconfig could not be
// set up, and then no face can be found.
bool FontLookupReady();

// The file fontconfig picks for a face name (UTF-8), preferring faces that
// cover Japanese; empty when none is installed.
std::string FindFaceFile(const std::string& nameUtf8);

// How glyphs are rendered: smooth 8-bit coverage, or hinted for one-bit
// output and rendered black-and-white (coverage only 0 or 255), as the
// platform's plain text output on a surface draws small text: stems snap to
// whole pixels instead of fading out.
enum class GlyphStyle { Smooth, Mono };

class FontFace {
 public:
  // Opens the face standing in for `nameUtf8`, sized so that its ascent plus
  // descent is `cellHeight` pixels (how the games' platform sizes a face of a
  // positive height). Null when no usable face is installed. Advances follow
  // the style's hinting.
  static std::unique_ptr<FontFace> Open(const std::string& nameUtf8, int cellHeight,
                                        GlyphStyle style = GlyphStyle::Smooth);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int Ascent() const;
  int CellHeight() const;
  const std::string& FileName() const;

  // Renders code point `cp`; false (image untouched) when no face has it. A
  // character missing from the named face comes from the Japanese fallback.
  bool Render(char32_t cp, GlyphImage& out);

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m;
};

}  // namespace host
