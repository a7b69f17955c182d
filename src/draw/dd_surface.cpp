/*
 * Keeps the records of drawable pictures and the fixed table that describes them. The table is
 * filled before main starts and can be refilled later. A record gets a Direct3D or a DirectDraw
 * part from CreateData, and that part stays until DDReleaseSurfaceData deletes it, since
 * destroying a record only cuts the part's link back to it. Copies share a part, while moves also
 * carry the back link along, so the texture list can find the current record. Alias rows borrow
 * another row's picture and are linked separately, under Direct3D only.
 */
#include "draw/dd_surface.h"

#include <algorithm>

#include "core/text.h"
#include "draw/dd_context.h"
#include "ja_text.h"

DDSURFACEDATA Surfaces[kSurfaceCount];
DDSURFACEINFO SurfaceDefs[kSurfaceCount];
DDSURFACEDATA BackBuffer;
DDSURFACEDATA PrimarySD;
DDSURFACEDATA FadeSD;
DDSURFACEDATA VirBackBuffer;
DDSURFACEDATA WorkSD;
std::vector<DTDATA*> TextureList;
std::vector<DDRAWDATA*> DDrawList;

// ---- DDSURFACEDATA ----

void DDSURFACEDATA::TakeOwnership(const DDSURFACEDATA& from) {
  // The link moves only if the source held it; taking over from a mere copy leaves the real owner
  // in place.
  if (lpDT && lpDT->lpOwner == &from) lpDT->lpOwner = this;
}

// Clears the back link only when it names this record, so a copy or a moved-from record going away
// does not disturb the owner.
void DDSURFACEDATA::DropOwnership() {
  if (lpDT && lpDT->lpOwner == this) lpDT->lpOwner = nullptr;
}

DDSURFACEDATA& DDSURFACEDATA::operator=(const DDSURFACEDATA& o) {
  if (this == &o) return *this;
  // Must come before lpDT is overwritten, as it works on the old part. The new part's owner stays
  // the source: a copy never claims the link.
  DropOwnership();
  lpDT = o.lpDT;
  lpDDraw = o.lpDDraw;
  strName = o.strName;
  nWidth = o.nWidth;
  nHeight = o.nHeight;
  nTexWidth = o.nTexWidth;
  nTexHeight = o.nTexHeight;
  strFileName = o.strFileName;
  nDDMemType = o.nDDMemType;
  nMirrorW = o.nMirrorW;
  nMirrorH = o.nMirrorH;
  lpAlias = o.lpAlias;
  bLost = o.bLost;
  return *this;
}

DDSURFACEDATA::DDSURFACEDATA(DDSURFACEDATA&& o) noexcept
    : lpDT(o.lpDT),
      lpDDraw(o.lpDDraw),
      strName(std::move(o.strName)),
      nWidth(o.nWidth),
      nHeight(o.nHeight),
      nTexWidth(o.nTexWidth),
      nTexHeight(o.nTexHeight),
      strFileName(std::move(o.strFileName)),
      nDDMemType(o.nDDMemType),
      nMirrorW(o.nMirrorW),
      nMirrorH(o.nMirrorH),
      lpAlias(o.lpAlias),
      bLost(o.bLost) {
  // The source keeps its part pointers, but its destructor now finds another owner in the part and
  // leaves the link alone.
  TakeOwnership(o);
}

DDSURFACEDATA& DDSURFACEDATA::operator=(DDSURFACEDATA&& o) noexcept {
  if (this == &o) return *this;
  DropOwnership();
  lpDT = o.lpDT;
  lpDDraw = o.lpDDraw;
  strName = std::move(o.strName);
  nWidth = o.nWidth;
  nHeight = o.nHeight;
  nTexWidth = o.nTexWidth;
  nTexHeight = o.nTexHeight;
  strFileName = std::move(o.strFileName);
  nDDMemType = o.nDDMemType;
  nMirrorW = o.nMirrorW;
  nMirrorH = o.nMirrorH;
  lpAlias = o.lpAlias;
  bLost = o.bLost;
  // Runs after lpDT has been replaced, because TakeOwnership looks at this record's own part.
  TakeOwnership(o);
  return *this;
}

DDSURFACEDATA::~DDSURFACEDATA() { DropOwnership(); }

void DDSURFACEDATA::CreateData() {
  // One part of either kind is enough; a second call changes nothing.
  if (lpDT || lpDDraw) return;
  if (bUseDirect3D) {
    lpDT = new DTDATA();
    lpDT->lpOwner = this;
  } else {
    lpDDraw = new DDRAWDATA();
    // DirectDraw parts are listed at once, while Direct3D parts wait for AddToTextureList.
    DDrawList.push_back(lpDDraw);
  }
}

// ---- DDSURFACEINFO ----

DDSURFACEINFO& DDSURFACEINFO::Set(const std::string& file, int colorKey, int ddMemory, int dtMemory, int alias,
                                  int indexMap, int optional, int mirrorW, int mirrorH, int width, int height) {
  strFile = file;
  bColorKey = colorKey;
  nDDMemory = ddMemory;
  nDTMemory = dtMemory;
  bAlias = alias;
  bIndexMap = indexMap;
  bOptional = optional;
  nMirrorW = mirrorW;
  nMirrorH = mirrorH;
  nWidth = width;
  nHeight = height;
  return *this;
}

// ---- the surface table ----

namespace {

// Row -> the row whose picture it shares.
constexpr int kAliasOf[kSurfaceCount] = {
    -1, -1, -1, 2,  -1, 4,  -1, 6,  -1, 8,  -1, 10, -1, 12, -1, 14, -1, 16, -1, 18, -1, 20, 4,  4,
    6,  6,  8,  8,  10, 10, 12, 12, 14, 14, 16, 16, 18, 18, 20, 20, -1, 40, -1, -1, 43, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 67, -1, -1};

struct SurfaceTableInit {
  SurfaceTableInit() { InitSurfaceTable(); }
} gSurfaceTableInit;

}  // namespace

// Out-of-range rows answer -1, the same as rows that share nothing.
int SurfaceAliasRow(int n) { return n >= 0 && n < kSurfaceCount ? kAliasOf[n] : -1; }

void InitSurfaceTable() {
  DDSURFACEINFO* t = SurfaceDefs;
  // Argument order after the file: colour key, DirectDraw memory, Direct3D memory, alias, index
  // map, optional, mirror width and height, width, height.
  const int V = 0, S = 1;  // DirectDraw memory
  t[0].Set("bmp\\plt\\Palette.bmp", 0, S, 0, 0, 0, 0, 0, 0, 0, 0);
  t[1].Set("bmp\\Debug.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[2].Set("bmp\\Block.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[3].Set("bmp\\Block.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
  // Each sheet fills four rows, the last three sharing the first. For i = 1, Character2.bmp goes
  // to rows 6, 7, 24 and 25, and kAliasOf gives 6 for the latter three; the two must be changed
  // together.
  for (int i = 0; i < 8; ++i) {
    std::string file = StrF("bmp\\Character%d.bmp", i + 1);
    int optional = i == 0 ? 0 : 1;
    t[4 + 2 * i].Set(file, 1, V, 0, 0, 0, optional, 0, 0, 0, 0);
    t[5 + 2 * i].Set(file, 1, V, 0, 1, 0, optional, 32, 0, 0, 0);
    t[22 + 2 * i].Set(file, 1, S, 0, 1, 0, optional, 0, 0, 0, 0);
    t[23 + 2 * i].Set(file, 1, S, 0, 1, 0, optional, 32, 0, 0, 0);
  }
  t[20].Set("bmp\\Shot.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[21].Set("bmp\\Shot.bmp", 1, V, 0, 1, 0, 0, 16, 0, 0, 0);
  t[38].Set("bmp\\Shot.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
  t[39].Set("bmp\\Shot.bmp", 1, S, 0, 1, 0, 0, 16, 0, 0, 0);
  t[40].Set("bmp\\Item.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[41].Set("bmp\\Item.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
  t[42].Set("bmp\\Item_Mini.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[43].Set("bmp\\Mark.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[44].Set("bmp\\Mark.bmp", 1, S, 0, 1, 0, 0, 0, 0, 0, 0);
  t[45].Set("bmp\\Window.bmp", 0, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[46].Set("bmp\\StatusWindow.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[47].Set("bmp\\Title.bmp", 0, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[48].Set("bmp\\GameMode.bmp", 1, V, 0, 0, 0, 1, 0, 0, 0, 0);
  t[49].Set("bmp\\Accessory.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[50].Set("bmp\\Symbol.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[51].Set("bmp\\Word.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[52].Set("bmp\\WorldMapChip.bmp", 1, V, 0, 0, 0, 0, 0, 0, 0, 0);
  t[53].Set("bmp\\WorldEvent.bmp", 1, S, 0, 0, 0, 0, 0, 0, 0, 0);
  t[54].Set("bmp\\WorldBack.bmp", 0, S, 0, 0, 0, 1, 0, 0, 0, 0);
  // Rows 55 to 62, numbered 1 to 8 in the file name.
  for (int i = 0; i < 8; ++i) t[55 + i].Set(StrF(ja::DrawBackImageFile, i + 1), 1, V, 0, 0, 0, 1, 0, 0, 0, 0);
  t[63].Set("E", 1, S, 0, 0, 0, 0, 0, 0, 256, 960);
  t[64].Set("E", 1, S, 0, 0, 0, 0, 0, 0, 256, 960);
  t[65].Set("E", 1, S, 0, 0, 0, 0, 0, 0, 640, 480);
  t[66].Set("E", 0, S, 0, 0, 0, 0, 0, 0, 640, 480);
  t[67].Set("E", 1, V, 0, 0, 0, 0, 0, 0, 640, 480);
  t[68].Set("E", 1, S, 0, 1, 0, 0, 0, 0, 640, 480);
  t[69].Set("E", 1, V, 2, 0, 0, 0, 0, 0, 1024, 1024);
  t[70].Set("E", 1, S, 1, 0, 0, 0, 0, 0, 1024, 1024);
}

void LinkAliasSurfaces() {
  // Under DirectDraw lpAlias is left untouched.
  if (!lpDTCon) return;
  for (int n = 0; n < kSurfaceCount; ++n) {
    int a = kAliasOf[n];
    Surfaces[n].lpAlias = a >= 0 ? &Surfaces[a] : nullptr;
  }
}

// ---- texture list and release ----

void AddToTextureList(DDSURFACEDATA* sd) {
  if (sd && sd->lpDT) TextureList.push_back(sd->lpDT);
}

void DDReleaseSurfaceData(DDSURFACEDATA* sd) {
  if (!sd) return;
  if (DTDATA* dt = sd->lpDT) {
    if (!sd->lpAlias) {
      dt->lpTexture.reset();
      int serial = dt->nSerial;
      // Drops this part and others with the same serial. Serial 0 is shared by unrelated parts, so
      // it never counts as a match. The search reads the listed parts, so it must precede the
      // delete.
      TextureList.erase(std::remove_if(TextureList.begin(), TextureList.end(),
                                       [&](DTDATA* e) { return e == dt || (serial != 0 && e->nSerial == serial); }),
                        TextureList.end());
    }
    delete dt;
    // Nulled so that the destructor's DropOwnership does not read the deleted part, and a second
    // release does nothing.
    sd->lpDT = nullptr;
  }
  if (DDRAWDATA* dd = sd->lpDDraw) {
    // Unlisted before deletion, so DDrawList holds no pointer to a freed part.
    DDrawList.erase(std::remove(DDrawList.begin(), DDrawList.end(), dd), DDrawList.end());
    delete dd;
    sd->lpDDraw = nullptr;
  }
}

void DDReleaseSurface(DDSURFACEDATA& sd) { DDReleaseSurfaceData(&sd); }

void DDMapSurfacePages(DDSURFACEDATA* sd) {
  // A Direct3D row that shares another's picture maps that one.
  if (lpDTCon && sd && sd->lpAlias) sd = sd->lpAlias;
  if (cTexture* tex = sd ? sd->Texture() : nullptr) tex->MapPages();
}

void DDReleaseSurfaceVector(cVector<DDSURFACEDATA>& v) {
  // The records stay in the container; only their parts are freed.
  for (int i = 0; i < static_cast<int>(v.size()); ++i) DDReleaseSurfaceData(&v.At(i));
}

void DDReleaseSurfaceList(cList<DDSURFACEDATA>& l) {
  for (auto& sd : l) DDReleaseSurfaceData(&sd);
}
