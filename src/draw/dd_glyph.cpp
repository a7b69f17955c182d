/*
 * Supplies the glyphs the fonts draw. DDOpenGlyphSource lets a replacement factory answer first
 * and otherwise opens a host face, wrapped in a source that renders a character when it is first
 * asked for and then keeps it. On a cache miss the CP932 bytes are turned into UTF-8, then into
 * one code point, which the face renders.
 */
#include "draw/dd_glyph.h"

#include <map>
#include <mutex>
#include <string>

#include "host/cp932.h"
#include "host/font_face.h"

namespace {

DDGlyphSourceFactory gFactory;

// The installed face, with every glyph kept once rendered (at most the few
// thousand characters CP932 defines).
class cFaceGlyphSource final : public cGlyphSource {
 public:
  explicit cFaceGlyphSource(std::unique_ptr<host::FontFace> face) : m_face(std::move(face)) {}

  bool Glyph(const char* ch, int nBytes, DDGLYPH* out) override {
    if (!ch || nBytes < 1 || nBytes > 2) return false;
    unsigned key = static_cast<unsigned char>(ch[0]);
    // The first byte becomes the high half: 0x82 0xA0 gives key 0x82A0, while a single 0x41 stays
    // 0x41.
    if (nBytes == 2) key = key << 8 | static_cast<unsigned char>(ch[1]);
    // Held through lookup, rendering and the copy out, so threads sharing this source never use
    // the map or the face at the same time.
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
      Entry e;
      char32_t cp = CodePoint(std::string(ch, static_cast<size_t>(nBytes)));
      host::GlyphImage img;
      if (cp != 0 && m_face->Render(cp, img)) {
        e.bHas = true;
        e.glyph.nWidth = img.width;
        e.glyph.nHeight = img.height;
        e.glyph.nLeft = img.left;
        e.glyph.nTop = img.top;
        e.glyph.nAdvance = img.advance;
        e.glyph.vCoverage = std::move(img.coverage);
      }
      // A character without a glyph is stored too, with bHas false, so it is not converted and
      // rendered again at each request.
      it = m_cache.emplace(key, std::move(e)).first;
    }
    if (!it->second.bHas) return false;
    if (out) *out = it->second.glyph;
    return true;
  }

 private:
  struct Entry {
    bool bHas = false;
    DDGLYPH glyph;
  };

  // The one code point the bytes stand for; 0 when CP932 defines none.
  static char32_t CodePoint(const std::string& sjis) {
    std::string u = host::Cp932ToUtf8(sjis);
    if (u.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(u[i]); };
    char32_t cp = 0;
    size_t n = 0;
    if (b(0) < 0x80) {
      cp = b(0);
      n = 1;
    } else if ((b(0) & 0xE0) == 0xC0 && u.size() >= 2) {
      cp = (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
      n = 2;
    } else if ((b(0) & 0xF0) == 0xE0 && u.size() >= 3) {
      // For example E3 81 82 gives 0x3000 | 0x40 | 0x02 = 0x3042.
      cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
      n = 3;
    } else {
      return 0;
    }
    if (n != u.size() || cp == 0xFFFD) return 0;  // undefined bytes, or more than one character
    return cp;
  }

  std::unique_ptr<host::FontFace> m_face;
  std::mutex m_lock;
  std::map<unsigned, Entry> m_cache;
};

}  // namespace

std::unique_ptr<cGlyphSource> DDOpenGlyphSource(const char* faceCp932, int nHeight, int nWidth, bool bMono) {
  // The factory gets the name still in CP932 and is not told of bMono.
  if (gFactory) return gFactory(faceCp932 ? faceCp932 : "", nHeight, nWidth);
  auto face = host::FontFace::Open(host::Cp932ToUtf8(faceCp932 ? faceCp932 : ""), nHeight,
                                   bMono ? host::GlyphStyle::Mono : host::GlyphStyle::Smooth);
  if (!face) return nullptr;
  return std::make_unique<cFaceGlyphSource>(std::move(face));
}

void DDSetGlyphSourceFactory(DDGlyphSourceFactory factory) { gFactory = std::move(factory); }
