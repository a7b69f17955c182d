/*
 * Paints a whole dialog into a 640 x 480 ARGB picture in software. RenderDialog clears the
 * picture, draws the window frame and caption, then hands each item to DrawItem with a canvas
 * clipped to the client area. Text arrives as CP932, is converted to UTF-8, decoded to code points
 * and blended glyph by glyph from one shared font face. Drawing goes from back to front, since
 * later pixels cover or blend with earlier ones.
 */
#include "app/dlg_render.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/dialog.h"
#include "host/cp932.h"
#include "host/font_face.h"
#include "ja_text.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr uint32_t kFace = 0xFFD4D0C8;
constexpr uint32_t kLight = 0xFFFFFFFF;
constexpr uint32_t kShadow = 0xFF808080;
constexpr uint32_t kDark = 0xFF404040;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kTitle = 0xFF0A246A;
constexpr uint32_t kField = 0xFFFFFFFF;

// Window thread only: the face is opened on first use and kept.
host::FontFace* Face() {
  static bool tried = false;
  static std::unique_ptr<host::FontFace> face;
  // A failed open is not tried again. Face() then stays null, text draws nothing and measures 0,
  // while boxes and frames still appear.
  if (!tried) {
    tried = true;
    face = host::FontFace::Open(host::Cp932ToUtf8(ja::DlgFace), kDlgFontHeight);
  }
  return face.get();
}

// A copy shares the pixels but has its own clip, so callers narrow a copy and need not restore
// anything. The clip must stay inside the 640 x 480 picture, because it is the only bounds check
// before px is indexed.
struct Canvas {
  std::vector<uint32_t>& px;
  int clipL = 0, clipT = 0, clipR = kW, clipB = kH;

  void Fill(int x, int y, int w, int h, uint32_t c) {
    // Intersects the rectangle with the clip; an empty or negative size leaves l >= r or t >= b,
    // and the loops do not run.
    int l = std::max(x, clipL), t = std::max(y, clipT), r = std::min(x + w, clipR), b = std::min(y + h, clipB);
    for (int yy = t; yy < b; ++yy)
      for (int xx = l; xx < r; ++xx) px[yy * kW + xx] = c;
  }
  void Frame(int x, int y, int w, int h, uint32_t tl, uint32_t br) {
    Fill(x, y, w, 1, tl);
    Fill(x, y, 1, h, tl);
    Fill(x, y + h - 1, w, 1, br);
    Fill(x + w - 1, y, 1, h, br);
  }
  void Dotted(int x, int y, int w, int h) {
    for (int i = 0; i < w; i += 2) {
      Fill(x + i, y, 1, 1, kInk);
      Fill(x + i, y + h - 1, 1, 1, kInk);
    }
    for (int i = 0; i < h; i += 2) {
      Fill(x, y + i, 1, 1, kInk);
      Fill(x + w - 1, y + i, 1, 1, kInk);
    }
  }
  void Blend(int x, int y, uint8_t a, uint32_t c) {
    if (x < clipL || y < clipT || x >= clipR || y >= clipB || a == 0) return;
    uint32_t& d = px[y * kW + x];
    auto mix = [&](int sh) {
      int s = (c >> sh) & 0xFF, o = (d >> sh) & 0xFF;
      // Weighted mean per channel: 255 gives the new colour, and black at coverage 128 over white
      // gives (0 * 128 + 255 * 127) / 255 = 127.
      return static_cast<uint32_t>((s * a + o * (255 - a)) / 255) << sh;
    };
    d = 0xFF000000u | mix(16) | mix(8) | mix(0);
  }
};

// Code points of a UTF-8 text.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length, and a byte that fits no pattern counts as one code
    // point by itself. For E3 81 82, n is 3, the mask 0x0F leaves 3, and the two following bytes
    // make it 0xC1 and then 0x3042.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

int DrawUtf8(Canvas& cv, int x, int y, const std::string& utf8, uint32_t color) {
  host::FontFace* face = Face();
  if (!face) return 0;
  host::GlyphImage g;
  int pen = x;
  for (char32_t cp : Decode(utf8)) {
    // A glyph that cannot be rendered takes no width. Utf8Width skips the same ones, so measured
    // and drawn widths agree, which centring and the caret position depend on.
    if (!face->Render(cp, g)) continue;
    for (int r = 0; r < g.height; ++r)
      for (int col = 0; col < g.width; ++col)
        cv.Blend(pen + g.left + col, y + g.top + r, g.coverage[r * g.width + col], color);
    pen += g.advance;
  }
  return pen - x;
}

int Utf8Width(const std::string& utf8) {
  host::FontFace* face = Face();
  if (!face) return 0;
  host::GlyphImage g;
  int w = 0;
  for (char32_t cp : Decode(utf8)) {
    if (face->Render(cp, g)) w += g.advance;
  }
  return w;
}

int Draw(Canvas& cv, int x, int y, std::string_view cp932, uint32_t color) {
  return DrawUtf8(cv, x, y, host::Cp932ToUtf8(cp932), color);
}

void DrawItem(Canvas& cv, int ox, int oy, const DlgItem& it, bool focused) {
  const int x = ox + it.x, y = oy + it.y, w = it.w, h = it.h;
  const uint32_t ink = it.enabled ? kInk : kGrey;
  // Text goes through this narrower clip and is cut at the item's edges. Frames use cv instead,
  // since the default button's outer frame lies one pixel outside the item.
  Canvas clip = cv;
  clip.clipL = std::max(cv.clipL, x);
  clip.clipT = std::max(cv.clipT, y);
  clip.clipR = std::min(cv.clipR, x + w);
  clip.clipB = std::min(cv.clipB, y + h);
  switch (it.tpl->kind) {
    case DlgItemKind::Picture:
      return;
    case DlgItemKind::GroupBox: {
      int tw = Utf8Width(host::Cp932ToUtf8(it.text));
      // The frame starts half a text height down, so its top edge runs behind the title. The fill
      // then opens a gap in that edge and has to come before the text.
      cv.Frame(x, y + kDlgFontHeight / 2, w, h - kDlgFontHeight / 2, kShadow, kLight);
      cv.Fill(x + 6, y, tw + 4, kDlgFontHeight, kFace);
      Draw(cv, x + 8, y, it.text, ink);
      return;
    }
    case DlgItemKind::Static:
      Draw(clip, x, y, it.text, ink);
      return;
    case DlgItemKind::Check:
    case DlgItemKind::Radio: {
      int box = 12, by = y + (h - box) / 2;
      cv.Fill(x, by, box, box, kField);
      cv.Frame(x, by, box, box, kShadow, kLight);
      if (it.checked) cv.Fill(x + 3, by + 3, box - 6, box - 6, ink);
      int tw = Draw(clip, x + box + 4, y + (h - kDlgFontHeight) / 2, it.text, ink);
      // The width is capped so the dots end at the item's right edge: the start x + 14 plus at
      // most w - 14 gives x + w.
      if (focused) cv.Dotted(x + box + 2, y, std::min(tw + 4, w - box - 2), h);
      return;
    }
    case DlgItemKind::Button:
    case DlgItemKind::DefButton: {
      cv.Fill(x, y, w, h, kFace);
      cv.Frame(x, y, w, h, kLight, kDark);
      if (it.tpl->kind == DlgItemKind::DefButton) cv.Frame(x - 1, y - 1, w + 2, h + 2, kInk, kInk);
      int tw = Utf8Width(host::Cp932ToUtf8(it.text));
      // A label wider than the button starts left of it and loses both ends to the clip: w = 60
      // and tw = 80 start at x - 10.
      Draw(clip, x + (w - tw) / 2, y + (h - kDlgFontHeight) / 2, it.text, ink);
      if (focused) cv.Dotted(x + 3, y + 3, w - 6, h - 6);
      return;
    }
    case DlgItemKind::Edit: {
      cv.Fill(x, y, w, h, kField);
      cv.Frame(x, y, w, h, kShadow, kLight);
      Canvas inner = clip;
      inner.clipL += 2;
      inner.clipR -= 2;
      // The selection may run backwards, so its ends are sorted first. The clamp then keeps both
      // within the text, as substr throws when its start lies past the end.
      int a = std::min(it.selStart, it.selEnd), b = std::max(it.selStart, it.selEnd);
      a = std::clamp(a, 0, static_cast<int>(it.text.size()));
      b = std::clamp(b, 0, static_cast<int>(it.text.size()));
      std::string before = host::Cp932ToUtf8(std::string_view(it.text).substr(0, a));
      std::string sel = host::Cp932ToUtf8(std::string_view(it.text).substr(a, b - a));
      std::string after = host::Cp932ToUtf8(std::string_view(it.text).substr(b));
      // Keep the caret in view: scroll the text left when it runs past the box.
      int caretX = Utf8Width(before) + Utf8Width(sel) + Utf8Width(it.composition);
      // With w = 100 and caretX = 120 the shift is 26, which puts the caret at x + 3 - 26 + 120 =
      // x + 97, the last column inside the clip.
      int shift = std::max(0, caretX - (w - 6));
      int tx = x + 3 - shift, ty = y + (h - kDlgFontHeight) / 2;
      tx += DrawUtf8(inner, tx, ty, before, kInk);
      if (!sel.empty() && focused) {
        int sw = Utf8Width(sel);
        // The highlight goes down before the glyphs because they blend with whatever is already
        // there.
        inner.Fill(tx, ty, sw, kDlgFontHeight, kTitle);
        tx += DrawUtf8(inner, tx, ty, sel, kLight);
      } else {
        tx += DrawUtf8(inner, tx, ty, sel, kInk);
      }
      if (!it.composition.empty()) {
        int cw = DrawUtf8(inner, tx, ty, it.composition, kInk);
        inner.Fill(tx, ty + kDlgFontHeight, cw, 1, kInk);
        tx += cw;
      }
      // tx has now passed the text before the selection, the selection and the composition, the
      // same sum as caretX, so the scroll above keeps this line visible.
      if (focused) inner.Fill(tx, ty, 1, kDlgFontHeight, kInk);
      DrawUtf8(inner, tx, ty, after, kInk);
      return;
    }
    case DlgItemKind::List: {
      cv.Fill(x, y, w, h, kField);
      cv.Frame(x, y, w, h, kShadow, kLight);
      // Only whole rows count, after two pixels of margin at the top and bottom; a partial last
      // row is left blank.
      int rows = (h - 4) / kDlgListRow;
      Canvas inner = clip;
      inner.clipL += 2;
      inner.clipT += 2;
      inner.clipR -= 2;
      inner.clipB -= 2;
      for (int i = 0; i < rows; ++i) {
        int r = it.topRow + i;
        if (r >= static_cast<int>(it.rows.size())) break;
        int ry = y + 2 + i * kDlgListRow;
        bool sel = r == it.selRow;
        if (sel) inner.Fill(x + 2, ry, w - 4, kDlgListRow, focused ? kTitle : kShadow);
        Draw(inner, x + 4, ry + 1, it.rows[r], sel ? kLight : kInk);
      }
      return;
    }
  }
}

}  // namespace

int DialogTextWidth(std::string_view cp932) { return Utf8Width(host::Cp932ToUtf8(cp932)); }

void RenderDialog(const DLG_CLASS& dlg, const std::vector<DlgItem>& items, int focus,
                  std::vector<uint32_t>& overlay) {
  // The refill with 0 also drops the previous picture, so pixels outside the dialog stay fully
  // transparent.
  overlay.assign(static_cast<size_t>(kW) * kH, 0);
  Canvas cv{overlay};
  const int x = dlg.ptPos.x, y = dlg.ptPos.y, w = dlg.Width(), h = dlg.Height();
  cv.Fill(x, y, w, h, kFace);
  cv.Frame(x, y, w, h, kLight, kDark);
  cv.Frame(x + 1, y + 1, w - 2, h - 2, kFace, kShadow);
  if (dlg.Template() && dlg.Template()->caption) {
    cv.Fill(x + kDlgFrame, y + kDlgFrame, w - 2 * kDlgFrame, kDlgCaption - 1, kTitle);
    Canvas cap = cv;
    // Cuts a long title at the inner edge of the right frame.
    cap.clipR = std::min(cv.clipR, x + w - kDlgFrame);
    Draw(cap, x + kDlgFrame + 3, y + kDlgFrame + (kDlgCaption - 1 - kDlgFontHeight) / 2, dlg.Title(), kLight);
  }
  const int ox = x + dlg.FrameLeft(), oy = y + dlg.FrameTop();
  Canvas client = cv;
  // Items may hang over the edge when the window lies partly outside the picture; limiting the
  // clip to 0..kW and 0..kH keeps their pixels within the buffer.
  client.clipL = std::max(0, ox);
  client.clipT = std::max(0, oy);
  client.clipR = std::min(kW, x + w - kDlgFrame);
  client.clipB = std::min(kH, y + h - kDlgFrame);
  for (const DlgItem& it : items) DrawItem(client, ox, oy, it, it.tpl->id == focus);
}
