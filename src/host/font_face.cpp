#include "host/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/files.h"
#include "host/side_job.h"

namespace host {

namespace {

// FreeType objects are not thread-safe; text is drawn from the frame thread
// and from the dialogs of the window thread, so every call takes this lock.
std::mutex gLock;

// A font file, open through the descriptor that was checked. FreeType reads
// it through that descriptor as it needs, so only what text uses is read (a
// Japanese face is several MB and English text takes a few glyphs of it).
struct FontFile {
  int fd = -1;
  unsigned long size = 0;
  ~FontFile() {
    if (fd >= 0) ::close(fd);
  }
};

// One face's stream over a shared file: FreeType keeps its position in it.
struct FontBytes {
  FT_StreamRec rec{};
  std::shared_ptr<const FontFile> file;
};

FT_Library gLibrary = nullptr;

FT_Library Library() {
  if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) gLibrary = nullptr;
  return gLibrary;
}

struct Alias {
  const char* name;
  const char* family;
};

// The faces the games ask for most, mapped to the free faces with the
// closest metrics. A fixed-pitch face maps to a fixed-pitch face.
constexpr Alias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"メイリオ", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},       {"MS PGothic", "IPAPGothic"},       {"MS Mincho", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},     {"", "IPAGothic"},
};

constexpr const char* kFallbackFamily = "IPAGothic";

}  // namespace

std::string FaceFamilyFor(const std::string& nameUtf8) {
  for (const Alias& a : kAliases)
    if (nameUtf8 == a.name) return a.family;
  // The HG faces: P and S are proportional, 明朝 is a serif face.
  if (nameUtf8.rfind("HG", 0) == 0) {
    bool prop = nameUtf8.size() > 2 && (nameUtf8[2] == 'P' || nameUtf8[2] == 'S');
    bool mincho = nameUtf8.find("明朝") != std::string::npos;
    if (mincho) return prop ? "IPAPMincho" : "IPAMincho";
    return prop ? "IPAPGothic" : "IPAGothic";
  }
  return nameUtf8;
}

namespace {

// fontconfig's set-up reads dozens of configuration files and its caches:
// tens of milliseconds that start-up can spend on a worker while it does
// other things.
std::once_flag gFcInitOnce;
std::atomic<bool> gFcReady{false};
void InitFontConfig() {
  std::call_once(gFcInitOnce, [] {
    // It fails when its configuration or its font list cannot be had (for
    // want of memory): then no face is looked up at all, as the library's
    // other calls would set it up again and meet the same failure.
    if (!FcInit()) return;
    gFcReady.store(true, std::memory_order_release);
    // fontconfig keeps its configuration and caches for the whole process;
    // hand them back at exit so that leak checks see a clean end.
    std::atexit([] { FcFini(); });
  });
}

SideJob& TheFontConfigStart() {
  static SideJob start;
  return start;
}

}  // namespace

void StartFontLookup() { TheFontConfigStart().Start(InitFontConfig); }

bool FontLookupReady() {
  TheFontConfigStart().Join();
  std::lock_guard<std::mutex> lock(gLock);
  InitFontConfig();
  return gFcReady.load(std::memory_order_acquire);
}

std::string FindFaceFile(const std::string& nameUtf8) {
  std::string family = FaceFamilyFor(nameUtf8);
  if (!FontLookupReady()) return {};
  std::lock_guard<std::mutex> lock(gLock);
  FcPattern* pat = FcPatternCreate();
  if (!pat) return {};
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

struct FontFace::Impl {
  std::string file;
  int cellHeight = 0;
  int ascent = 0;
  GlyphStyle style = GlyphStyle::Smooth;
  FT_Face face = nullptr;
  FT_Face fallback = nullptr;
  // The streams the faces read through; they outlive the faces (members
  // are destroyed after the destructor's body has let the faces go).
  std::unique_ptr<FontBytes> faceBytes, fallbackBytes;

  ~Impl() {
    std::lock_guard<std::mutex> lock(gLock);
    if (face) FT_Done_Face(face);
    if (fallback) FT_Done_Face(fallback);
  }
};

namespace {

// Sizes `face` so that its ascent plus descent is `cellHeight` pixels; the
// ascent in pixels.
int SizeFace(FT_Face face, int cellHeight) {
  long asc = 0, desc = 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  } else {
    asc = face->ascender;
    desc = -face->descender;
  }
  long units = asc + desc;
  if (units <= 0 || face->units_per_EM == 0) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(cellHeight));
    return cellHeight * 4 / 5;
  }
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  req.width = 0;
  req.height = static_cast<FT_Long>(std::lround(64.0 * cellHeight * face->units_per_EM / units));
  FT_Request_Size(face, &req);
  return static_cast<int>(std::lround(static_cast<double>(asc) * cellHeight / units));
}

// The largest font file taken (a collection of Japanese faces is tens of MB).
constexpr long long kMaxFontFileBytes = 256LL << 20;

// Font files already open, by identity, so that faces of several sizes
// share one descriptor (guarded by gLock).
std::map<std::tuple<dev_t, ino_t, off_t, time_t, long>, std::weak_ptr<const FontFile>> gOpenFonts;

// The shared file for `fd`, which it takes over (closed here when refused or
// when the same file is open already).
std::shared_ptr<const FontFile> FileOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > kMaxFontFileBytes) {
    ::close(fd);
    return nullptr;
  }
  const auto key = std::make_tuple(st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (auto known = gOpenFonts[key].lock()) {
    ::close(fd);
    return known;
  }
  auto file = std::make_shared<FontFile>();
  file->fd = fd;
  file->size = static_cast<unsigned long>(st.st_size);
  for (auto it = gOpenFonts.begin(); it != gOpenFonts.end();)
    it = it->second.expired() ? gOpenFonts.erase(it) : std::next(it);
  gOpenFonts[key] = file;
  return file;
}

// FreeType's read: `count` bytes at `offset`, or with a count of 0 a seek,
// where non-zero is an error. A file that shrank under us reads short, which
// FreeType takes as a damaged face, never as a fault.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  const auto* bytes = static_cast<const FontBytes*>(stream->descriptor.pointer);
  if (count == 0) return offset > stream->size ? 1 : 0;
  unsigned long got = 0;
  while (got < count) {
    const ssize_t n = ::pread(bytes->file->fd, buffer + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<unsigned long>(n);
  }
  return got;
}

// The file outlives the face through FontBytes; nothing to do here.
void CloseFontStream(FT_Stream) {}

FT_Face OpenFile(const std::string& file, std::unique_ptr<FontBytes>& bytes) {
  FT_Library lib = Library();
  bytes.reset();
  if (!lib || file.empty()) return nullptr;
  // A font file is opened as every other file is: a FIFO or device under its
  // name is refused without waiting on it. FreeType reads through that very
  // descriptor: the file checked here, never whatever the name may point to
  // by then.
  const int fd = OpenRegularFile(file);
  if (fd < 0) return nullptr;
  auto shared = FileOf(fd);
  if (!shared) return nullptr;
  bytes = std::make_unique<FontBytes>();
  bytes->file = std::move(shared);
  bytes->rec.size = bytes->file->size;
  bytes->rec.descriptor.pointer = bytes.get();
  bytes->rec.read = ReadFontStream;
  bytes->rec.close = CloseFontStream;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &bytes->rec;
  FT_Face face = nullptr;
  if (FT_Open_Face(lib, &args, 0, &face) != 0) {
    bytes.reset();
    return nullptr;
  }
  if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return face;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const std::string& nameUtf8, int cellHeight, GlyphStyle style) {
  if (cellHeight <= 0 || cellHeight > 1024) return nullptr;
  std::string file = FindFaceFile(nameUtf8);
  std::string fallbackFile = FindFaceFile(kFallbackFamily);
  auto impl = std::make_unique<Impl>();
  std::lock_guard<std::mutex> lock(gLock);
  impl->face = OpenFile(file, impl->faceBytes);
  if (!impl->face) {
    file = fallbackFile;
    impl->face = OpenFile(file, impl->faceBytes);
  }
  if (!impl->face) return nullptr;
  impl->file = file;
  impl->cellHeight = cellHeight;
  impl->style = style;
  impl->ascent = SizeFace(impl->face, cellHeight);
  if (fallbackFile != file) {
    impl->fallback = OpenFile(fallbackFile, impl->fallbackBytes);
    if (impl->fallback) SizeFace(impl->fallback, cellHeight);
  }
  return std::unique_ptr<FontFace>(new FontFace(std::move(impl)));
}

FontFace::FontFace(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
FontFace::~FontFace() = default;

int FontFace::Ascent() const { return m->ascent; }
int FontFace::CellHeight() const { return m->cellHeight; }
const std::string& FontFace::FileName() const { return m->file; }

bool FontFace::Render(char32_t cp, GlyphImage& out) {
  std::lock_guard<std::mutex> lock(gLock);
  FT_Face face = m->face;
  FT_UInt index = FT_Get_Char_Index(face, cp);
  if (index == 0 && m->fallback) {
    face = m->fallback;
    index = FT_Get_Char_Index(face, cp);
  }
  if (index == 0) return false;
  bool mono = m->style == GlyphStyle::Mono;
  // The mono target hints the outline for one-bit output (the face's own
  // instructions snap stems and heights to whole pixels); an embedded bitmap
  // of the size, when the face has one, is taken as it is.
  if (FT_Load_Glyph(face, index, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
    return false;
  const FT_Bitmap& bm = slot->bitmap;
  GlyphImage g;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = m->ascent - slot->bitmap_top;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      uint8_t v = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        v = static_cast<uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
        if (mono) v = v >= 128 ? 255 : 0;
      }
      g.coverage[static_cast<size_t>(y) * g.width + x] = v;
    }
  }
  out = std::move(g);
  return true;
}

}  // namespace host
