// Every system image and database image of the sample game, drawn as pixel
// art in the project palette.
#include <cmath>
#include <cstdio>
#include <string>

#include "sample.h"

namespace sample {

// Paints the game's bitmaps in code and writes them out as files. Images() works picture by
// picture: it makes a Canvas, fills it through the cell painters or direct drawing calls, and
// hands it to Save(), which turns the path into host form and reports a failed write. The painters
// share no changing state but the canvas passed in, and later strokes cover earlier ones, so the
// order of calls inside a picture matters. Images() picks these four background paths by index, so
// their order must match the scenes painted there.
const char* const kBackImages[4] = {"bmp\\back\\Meadow.bmp", "bmp\\back\\Hills.bmp", "bmp\\back\\Cave.bmp",
                                    "bmp\\back\\Castle.bmp"};

namespace {

// Paths are kept in the game's backslash form throughout; this swaps in forward slashes just
// before writing, so "bmp\\back\\Cave.bmp" is opened as bmp/back/Cave.bmp.
std::string Host(const char* gamePath) {
  std::string s = gamePath;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Fail gets the game path and not the converted one, so a report names the image as it is spelled
// in this code.
void Save(const char* gamePath, const Canvas& c) {
  if (!WriteBmp(Host(gamePath), c)) Fail(gamePath);
}

// A bevelled square tile of one ramp.
void Tile(Canvas& c, int x, int y, int ramp, int base) {
  c.Fill(x, y, 32, 32, Shade(ramp, base));
  // The four edges overlap at the corners and the last one painted wins: the top left corner takes
  // the left edge's base + 2, the bottom left takes base - 3, and both right corners take base -
  // 2. A base of 12 already reaches shade 15 on the top edge.
  c.Fill(x, y, 32, 2, Shade(ramp, base + 3));
  c.Fill(x, y, 2, 32, Shade(ramp, base + 2));
  c.Fill(x, y + 30, 32, 2, Shade(ramp, base - 3));
  c.Fill(x + 30, y, 2, 32, Shade(ramp, base - 2));
}

// Scatters up to count pixels over the rectangle, fewer if two fall on one spot. The shade wanders
// one step either side of s, and the generator starts afresh from seed on each call, so a picture
// doesn't depend on what was drawn before it.
void Speckle(Canvas& c, int x, int y, int w, int h, int ramp, int s, int count, uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) c.Set(x + rng.Below(w), y + rng.Below(h), Shade(ramp, s + rng.Below(3) - 1));
}

// Paints block n into the 32 x 32 cell whose top left corner is (x, y). The cell is not cleared
// first: shapes such as the ladder, cloud and spikes leave the rest of it as the canvas was.
void DrawBlock(Canvas& c, int n, int x, int y) {
  switch (n) {
    case 1:  // grass over earth
      c.Fill(x, y, 32, 32, Shade(kBrown, 7));
      Speckle(c, x, y + 8, 32, 24, kBrown, 5, 40, 11);
      c.Fill(x, y, 32, 8, Shade(kGreen, 9));
      // Blades of grass hang over the earth with uneven lengths: (i * 7) % 4 runs 0, 1, 2, 3 for i
      // = 0, 3, 6, 9, giving heights of 2 to 5 and then repeating.
      for (int i = 0; i < 32; i += 3) c.Fill(x + i, y + 8, 2, 2 + (i * 7) % 4, Shade(kGreen, 7));
      c.Fill(x, y, 32, 2, Shade(kGreen, 12));
      break;
    case 2:  // earth
      c.Fill(x, y, 32, 32, Shade(kBrown, 7));
      Speckle(c, x, y, 32, 32, kBrown, 5, 60, 12);
      break;
    case 3:  // brick
      c.Fill(x, y, 32, 32, Shade(kRed, 4));
      for (int row = 0; row < 4; ++row)
        for (int col = -1; col < 3; ++col) {
          // Bricks are 15 x 7 on a 16 x 8 pitch, so the dark base shows through as mortar. Odd
          // rows shift by 8, and column -1 then starts at x - 8 to supply the half brick at the
          // left edge. The range test below trims it, and the brick cut at the right edge, so that
          // the neighbouring cells of the sheet stay untouched and the pattern joins up when
          // blocks stand side by side.
          int bx = x + col * 16 + (row % 2) * 8, by = y + row * 8;
          for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 15; ++i)
              if (bx + i >= x && bx + i < x + 32) c.Set(bx + i, by + j, Shade(kRed, j == 0 ? 10 : 8));
        }
      break;
    case 4: Tile(c, x, y, kGrey, 8); Speckle(c, x + 3, y + 3, 26, 26, kGrey, 6, 30, 14); break;  // stone
    case 5:  // ice
      Tile(c, x, y, kTeal, 12);
      c.Line(x + 6, y + 8, x + 14, y + 4, kWhite);
      c.Line(x + 18, y + 22, x + 26, y + 18, kWhite);
      break;
    case 6:  // spikes
      c.Fill(x, y + 24, 32, 8, Shade(kGrey, 6));
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 20; ++j) {
          // Integer division makes the spike widen in steps: half is 0 for j = 0 to 3, 1 from j =
          // 4, 2 from 9, 3 from 14 and 4 at 19. The visible tip therefore starts at y + 8, and the
          // last row is the full 8 pixels wide, touching the next spike.
          int half = (j + 1) * 4 / 20;
          c.Fill(x + k * 8 + 4 - half, y + 4 + j, half * 2, 1, Shade(kGrey, 12 - j / 4));
        }
      break;
    case 7:  // spring
      c.Fill(x + 2, y + 26, 28, 6, Shade(kGrey, 7));
      for (int k = 0; k < 4; ++k) c.Fill(x + 6 + (k % 2) * 4, y + 12 + k * 4, 16, 3, Shade(kYellow, 9));
      c.Fill(x + 2, y + 6, 28, 6, Shade(kRed, 10));
      c.Fill(x + 2, y + 6, 28, 2, Shade(kRed, 13));
      break;
    case 8:
    case 9:  // conveyors
      Tile(c, x, y, kGrey, 5);
      for (int k = 0; k < 4; ++k) {
        int ax = x + 4 + k * 7;
        for (int j = 0; j < 5; ++j) {
          // The two strokes below start at y + 12 and y + 20 and meet at y + 16 when j = 4. There
          // dx is 0 for block 8, putting the tip on the left, and 4 for block 9, putting it on the
          // right.
          int dx = n == 8 ? 4 - j : j;  // 8 carries left: "<"; 9 right: ">"
          c.Set(ax + dx, y + 12 + j, Shade(kYellow, 12));
          c.Set(ax + dx, y + 20 - j, Shade(kYellow, 12));
        }
      }
      break;
    case 10:  // ladder
      c.Fill(x + 4, y, 4, 32, Shade(kBrown, 9));
      c.Fill(x + 24, y, 4, 32, Shade(kBrown, 9));
      for (int k = 0; k < 4; ++k) c.Fill(x + 8, y + 4 + k * 8, 16, 3, Shade(kBrown, 11));
      break;
    case 11:  // cloud
      c.Disc(x + 9, y + 16, 8, Shade(kGrey, 15));
      c.Disc(x + 18, y + 12, 10, Shade(kGrey, 15));
      c.Disc(x + 25, y + 18, 7, Shade(kGrey, 14));
      c.Fill(x + 4, y + 18, 26, 6, Shade(kGrey, 14));
      break;
    case 12:  // water
      c.Gradient(x, y, 32, 32, kBlue, 10, 6);
      // The cast to int cuts towards zero, so the wave moves just one pixel either way, over rows
      // y + 2 to y + 4. Across the tile the angle runs from 0 to 6.2, nearly a full turn, and both
      // ends land on y + 3, so the line carries on into the next water block.
      for (int i = 0; i < 32; ++i) c.Set(x + i, y + 3 + int(2 * std::sin(i / 5.0)), Shade(kBlue, 14));
      break;
    case 13:  // lava
      c.Gradient(x, y, 32, 32, kOrange, 12, 7);
      Speckle(c, x, y, 32, 32, kYellow, 12, 25, 13);
      break;
    case 14: Tile(c, x, y, kBrown, 9); c.Line(x + 2, y + 16, x + 29, y + 16, Shade(kBrown, 6)); break;  // wood
    case 15:  // prize block
      Tile(c, x, y, kYellow, 10);
      c.Text(x + 11, y + 9, "?", Shade(kBrown, 5), 2);
      break;
    case 16: Tile(c, x, y, kBlue, 7); c.Frame(x + 6, y + 6, 20, 20, Shade(kBlue, 12)); break;  // metal
    case 17:  // flag block
      Tile(c, x, y, kGreen, 6);
      c.Fill(x + 9, y + 5, 2, 22, kWhite);
      c.Fill(x + 11, y + 5, 12, 8, Shade(kRed, 11));
      break;
    case 18:  // crate
      Tile(c, x, y, kOrange, 8);
      c.Line(x + 3, y + 3, x + 28, y + 28, Shade(kOrange, 5));
      c.Line(x + 28, y + 3, x + 3, y + 28, Shade(kOrange, 5));
      break;
    case 19:  // goal door
      c.Fill(x + 4, y, 24, 32, Shade(kPurple, 6));
      c.Disc(x + 16, y + 8, 12, Shade(kPurple, 6));
      c.Fill(x + 8, y + 6, 16, 26, Shade(kYellow, 12));
      c.Disc(x + 16, y + 10, 8, Shade(kYellow, 12));
      break;
    case 20: c.Fill(x, y, 32, 32, Shade(kYellow, 9)); Speckle(c, x, y, 32, 32, kOrange, 10, 50, 20); break;  // sand
    case 21:  // button, up
    case 22:  // button, pressed
      c.Fill(x + 2, y + 24, 28, 8, Shade(kGrey, 7));
      // Both states end at y + 24, where the base starts: the raised cap is 12 high from y + 12,
      // the pressed one 4 high from y + 20. Changing a top without its height would leave a gap or
      // cover the base.
      c.Fill(x + 6, y + (n == 21 ? 12 : 20), 20, n == 21 ? 12 : 4, Shade(kRed, n == 21 ? 9 : 5));
      c.Outline(x, y, 32, 32);
      break;
    case 23:  // lever, off and on
    case 24:
      c.Fill(x + 6, y + 24, 20, 8, Shade(kGrey, 6));
      c.Line(x + 16, y + 26, n == 23 ? x + 6 : x + 26, y + 6, Shade(kBrown, 6));
      c.Disc(n == 23 ? x + 6 : x + 26, y + 6, 4, Shade(n == 23 ? kRed : kGreen, 10));
      c.Outline(x, y, 32, 32);
      break;
    case 25:  // board of a platform: planks on a striped beam
      c.Fill(x, y, 32, 12, Shade(kBrown, 10));
      c.Line(x, y + 6, x + 31, y + 6, Shade(kBrown, 7));
      // Stripes are 4 pixels wide, grey first and then yellow. A pair takes 8 pixels and 32 holds
      // four pairs, so the beam runs on without a break when platform blocks are placed in a row.
      for (int i = 0; i < 32; ++i) c.Fill(x + i, y + 12, 1, 6, Shade(((i / 4) % 2) ? kYellow : kGrey, ((i / 4) % 2) ? 11 : 3));
      break;
    default: {
      // Numbers without a drawing of their own get a plain tile with a dot, coloured by n % 12:
      // block 26 uses ramp 2, and 38 looks the same.
      int ramp = n % 12;
      Tile(c, x, y, ramp, 8);
      c.Disc(x + 16, y + 16, 5, Shade(ramp, 12));
    }
  }
}

// A little character drawn in a 32 x 32 cell, frame f (0-19) chooses the step.
struct Look {
  int kind;   // 0 person, 1 slime, 2 bat, 3 knight, 4 bird, 5 ghost, 6 turret, 7 golem
  int main;   // body ramp
  int trim;   // accent ramp
};

// Paints one frame at (x, y) over whatever is there. The frame number acts only through step and
// tint, so the twenty frames hold eight different drawings: 0 to 3, the pale 4 to 7, and from 8 on
// repeats of the first four. Frame 13, for example, equals frame 1.
void DrawChara(Canvas& c, const Look& look, int f, int x, int y) {
  const int step = f % 4;
  // One pixel of lift on odd steps. Parts that belong to the upper body subtract it, while feet
  // are drawn at fixed heights so that the figure doesn't leave the ground.
  const int bob = step % 2;
  const int tint = f >= 4 && f < 8 ? 3 : 0;  // a paler set for the invincible frames
  // With the tint of 3 the body goes from shade 9 to 12 and the trim from 10 to 13. Skin and
  // helmet add tint / 2, which is 1, because they start out lighter.
  const uint8_t body = Shade(look.main, 9 + tint), dark = Shade(look.main, 6 + tint),
                trim = Shade(look.trim, 10 + tint), eye = kOutline;
  switch (look.kind) {
    case 0: {  // a person facing left
      c.Fill(x + 11, y + 14 - bob, 10, 10, body);
      c.Fill(x + 10, y + 4 - bob, 12, 11, Shade(kSkin, 10 + tint / 2));
      c.Fill(x + 9, y + 2 - bob, 14, 4, trim);
      c.Fill(x + 7, y + 5 - bob, 6, 2, trim);
      c.Fill(x + 12, y + 8 - bob, 2, 3, eye);
      // The legs swing against each other: one adds l and the other subtracts it. Step 1 spreads
      // them to x + 10 and x + 19, step 3 brings them to x + 14 and x + 15, and steps 0 and 2 are
      // the standing pose.
      int l = step == 1 ? -2 : step == 3 ? 2 : 0;
      c.Fill(x + 12 + l, y + 24, 3, 6, dark);
      c.Fill(x + 17 - l, y + 24, 3, 6, dark);
      c.Fill(x + 11 + l, y + 29, 5, 2, Shade(kBrown, 5));
      c.Fill(x + 16 - l, y + 29, 5, 2, Shade(kBrown, 5));
      c.Fill(x + 8, y + 15 - bob + (step == 2), 3, 7, Shade(kSkin, 9));
      break;
    }
    case 1: {  // slime
      // On odd steps the radius grows from 11 to 12 and the fill from 22 to 24 wide. The centre
      // drops by one as well, so the top stays at y + 11 while the eyes sink two pixels.
      int squash = step == 1 || step == 3 ? 2 : 0;
      c.Disc(x + 16, y + 22 + squash / 2, 11 + squash / 2, body);
      c.Fill(x + 5 - squash / 2, y + 22, 22 + squash, 9, body);
      c.Disc(x + 12, y + 16 + squash, 3, kWhite);
      c.Fill(x + 11, y + 16 + squash, 2, 3, eye);
      c.Disc(x + 20, y + 17 + squash, 2, Shade(look.main, 13));
      break;
    }
    case 2: {  // bat
      c.Disc(x + 16, y + 16, 6, body);
      // Wing roots stay put and just the tips move: the upper line ends at y + 16 on even steps
      // and at y + 6 on odd ones.
      int wing = step % 2 ? -6 : 4;
      c.Line(x + 10, y + 14, x + 2, y + 12 + wing, dark);
      c.Line(x + 10, y + 16, x + 3, y + 14 + wing, dark);
      c.Line(x + 22, y + 14, x + 30, y + 12 + wing, dark);
      c.Line(x + 22, y + 16, x + 29, y + 14 + wing, dark);
      c.Fill(x + 12, y + 14, 2, 2, trim);
      c.Fill(x + 18, y + 14, 2, 2, trim);
      break;
    }
    case 3: {  // armoured knight
      c.Fill(x + 9, y + 12 - bob, 14, 13, body);
      c.Fill(x + 10, y + 2 - bob, 12, 11, Shade(kGrey, 11 + tint / 2));
      c.Fill(x + 11, y + 6 - bob, 8, 2, eye);
      // The plume ignores bob: lifted by one it would begin at y - 1, inside the cell above. Its
      // three rows meet the helmet at both heights, y + 2 and y + 1.
      c.Fill(x + 14, y, 4, 3, trim);
      c.Fill(x + 4, y + 10 - bob, 3, 18, Shade(kGrey, 13));
      c.Fill(x + 20, y + 14 - bob, 8, 10, trim);
      int l = step == 1 ? -2 : step == 3 ? 2 : 0;
      c.Fill(x + 11 + l, y + 25, 4, 6, dark);
      c.Fill(x + 17 - l, y + 25, 4, 6, dark);
      break;
    }
    case 4: {  // bird
      c.Disc(x + 17, y + 17, 7, body);
      c.Disc(x + 10, y + 12, 5, body);
      c.Fill(x + 3, y + 12, 4, 2, Shade(kOrange, 11));
      c.Fill(x + 8, y + 10, 2, 2, eye);
      int wing = step % 2 ? -5 : 3;
      c.Fill(x + 16, y + 12 + wing, 10, 4, dark);
      c.Fill(x + 23, y + 18, 6, 3, trim);
      break;
    }
    case 5: {  // ghost
      c.Disc(x + 16, y + 13 + bob, 10, Shade(kGrey, 14));
      c.Fill(x + 6, y + 13 + bob, 20, 12, Shade(kGrey, 14));
      // Neighbouring discs of the hem differ by one pixel in height, and adding step swaps high
      // and low on every frame, which makes the hem ripple.
      for (int k = 0; k < 5; ++k) c.Disc(x + 8 + k * 4, y + 25 + bob + ((k + step) % 2), 2, Shade(kGrey, 14));
      c.Fill(x + 10, y + 11 + bob, 3, 4, eye);
      c.Fill(x + 17, y + 11 + bob, 3, 4, eye);
      break;
    }
    case 6: {  // turret
      c.Fill(x + 6, y + 20, 20, 12, dark);
      c.Disc(x + 16, y + 18, 8, body);
      c.Fill(x + 1, y + 15, 12, 5, Shade(kGrey, 5));
      // The lamp is the one part of the turret that changes between steps: red on odd ones, the
      // trim colour on even ones.
      c.Disc(x + 17, y + 17, 2, step % 2 ? Shade(kRed, 13) : trim);
      break;
    }
    // Takes kind 7 and any kind without a case above.
    default: {  // golem
      c.Fill(x + 5, y + 6 - bob, 22, 20, body);
      c.Fill(x + 5, y + 6 - bob, 22, 3, Shade(look.main, 12));
      c.Fill(x + 9, y + 12 - bob, 4, 3, Shade(kYellow, 13));
      c.Fill(x + 19, y + 12 - bob, 4, 3, Shade(kYellow, 13));
      c.Fill(x + 1, y + 12 - bob, 4, 12, dark);
      c.Fill(x + 27, y + 12 - bob, 4, 12, dark);
      int l = step % 2 ? 2 : 0;
      // Top and height change together, from y + 26 and 6 to y + 24 and 8, so the foot keeps its
      // place on the bottom row of the cell while the leg stretches upwards.
      c.Fill(x + 7, y + 26 - l, 7, 6 + l, dark);
      c.Fill(x + 18, y + 26, 7, 6, dark);
    }
  }
  c.Outline(x, y, 32, 32);
}

// The character sheet: graphic n in row n (1-14), 20 frames each.
const Look kLooks[15] = {
    {0, kBlue, kRed},     {0, kBlue, kRed},   {1, kGreen, kTeal}, {2, kPurple, kYellow}, {3, kGrey, kRed},
    {4, kOrange, kYellow}, {5, kGrey, kPink}, {6, kNavy, kOrange}, {7, kBrown, kOrange}, {0, kGreen, kYellow},
    {1, kPink, kRed},     {2, kRed, kYellow}, {3, kPurple, kTeal}, {4, kTeal, kBlue},    {7, kRed, kPurple},
};

// The graphic number is split into a colour and a shape: g = 29 gives ramp 5 and kind 2, an arrow.
// Twelve ramps times five shapes make 60 drawings, so g and g + 60 look alike. Cells are 16 x 16
// and frame must be 0 or 1, as radii and heights are reduced by it.
void DrawShot(Canvas& c, int g, int x, int y, int frame) {
  const int ramp = g % 12, kind = (g / 12) % 5;
  const uint8_t hi = Shade(ramp, 14), mid = Shade(ramp, 10), lo = Shade(ramp, 6);
  switch (kind) {
    case 0:  // orb
      c.Disc(x + 8, y + 8, 6 - frame, mid);
      c.Disc(x + 7, y + 7, 3, hi);
      break;
    case 1:  // star
      for (int k = 0; k < 5; ++k) {
        // The spokes are 72 degrees apart and the second frame turns them by half of that, so
        // switching between the two frames looks like spinning.
        double a = (k * 72 + frame * 36) * 3.14159265 / 180;
        c.Line(x + 8, y + 8, x + 8 + int(7 * std::cos(a)), y + 8 + int(7 * std::sin(a)), mid);
      }
      c.Disc(x + 8, y + 8, 2.5, hi);
      break;
    case 2:  // arrow pointing left
      c.Fill(x + 3, y + 7, 12, 2, mid);
      c.Line(x + 1, y + 8, x + 5, y + 4, hi);
      c.Line(x + 1, y + 8, x + 5, y + 12, hi);
      // The tail loses one row at the top and one at the bottom: rows y + 5 to y + 10 become y + 6
      // to y + 9, which keeps it centred on the shaft.
      c.Fill(x + 13, y + 5 + frame, 2, 6 - frame * 2, lo);
      break;
    case 3:  // ring
      c.Ring(x + 8, y + 8, 7 - frame, hi);
      c.Ring(x + 8, y + 8, 5 - frame, mid);
      break;
    default:  // flame
      c.Disc(x + 9, y + 9, 5, mid);
      c.Disc(x + 7 + frame, y + 6, 3, hi);
      c.Set(x + 13, y + 4 + frame, lo);
  }
}

// Paints item n at (x, y). The frame, 0 or 1, doubles as a downward shift of one pixel, so most
// items bob; the door and the flag keep still and use it for a change of shade or shape.
void DrawItem(Canvas& c, int n, int x, int y, int frame) {
  const int bob = frame;
  switch (n) {
    case 1:  // coin
      c.Disc(x + 16, y + 16 + bob, 9, Shade(kYellow, 11));
      c.Ring(x + 16, y + 16 + bob, 9, Shade(kOrange, 8));
      c.Fill(x + 15, y + 11 + bob, 2, 10, Shade(kYellow, 15));
      break;
    case 2:  // heart
      c.Disc(x + 11, y + 12 + bob, 6, Shade(kRed, 10));
      c.Disc(x + 21, y + 12 + bob, 6, Shade(kRed, 10));
      for (int j = 0; j < 11; ++j) c.Fill(x + 5 + j, y + 14 + j + bob, 22 - 2 * j, 1, Shade(kRed, 10));
      c.Disc(x + 10, y + 10 + bob, 2, Shade(kRed, 14));
      break;
    case 3:  // gem
      for (int j = 0; j < 18; ++j) {
        // Half the width grows from 4 to 9 over the top six rows, is 10 at j = 6, and then shrinks
        // to 1 at j = 17, since 11 * 10 / 12 is 9. That gives a flat crown above a long point.
        int half = j < 6 ? 4 + j : 10 - (j - 6) * 10 / 12;
        c.Fill(x + 16 - half, y + 7 + j + bob, half * 2, 1, Shade(kTeal, j < 6 ? 13 : 9));
      }
      break;
    case 4:  // key
      c.Ring(x + 10, y + 16 + bob, 5, Shade(kYellow, 11));
      c.Fill(x + 15, y + 15 + bob, 13, 3, Shade(kYellow, 11));
      c.Fill(x + 23, y + 18 + bob, 3, 4, Shade(kYellow, 11));
      break;
    case 5:  // star
      for (int k = 0; k < 5; ++k) {
        // Subtracting 90 degrees points the first arm upwards, as y grows downwards. Each arm is a
        // row of discs whose radius falls from about 4.7 at the centre to 1.3 at the end, which
        // tapers it.
        double a = (k * 72 - 90) * 3.14159265 / 180;
        for (int r = 0; r < 11; ++r) c.Disc(x + 16 + r * std::cos(a), y + 17 + bob + r * std::sin(a), (11 - r) / 3.0 + 1, Shade(kYellow, 12));
      }
      break;
    case 6:  // potion
      c.Disc(x + 16, y + 20 + bob, 8, Shade(kPink, 10));
      c.Fill(x + 13, y + 6 + bob, 6, 8, Shade(kGrey, 13));
      c.Fill(x + 12, y + 4 + bob, 8, 3, Shade(kBrown, 8));
      break;
    case 7:  // mushroom
      c.Disc(x + 16, y + 14 + bob, 11, Shade(kRed, 10));
      c.Fill(x + 5, y + 14 + bob, 23, 3, kClear);
      c.Fill(x + 11, y + 14 + bob, 10, 12, Shade(kSkin, 12));
      c.Disc(x + 12, y + 9 + bob, 2.5, kWhite);
      c.Disc(x + 21, y + 10 + bob, 2.5, kWhite);
      break;
    case 8:  // sword
      c.Fill(x + 15, y + 4 + bob, 3, 18, Shade(kGrey, 14));
      c.Fill(x + 10, y + 21 + bob, 13, 3, Shade(kYellow, 9));
      c.Fill(x + 15, y + 24 + bob, 3, 5, Shade(kBrown, 7));
      break;
    case 9:  // extra life
      c.Disc(x + 16, y + 16 + bob, 11, Shade(kGreen, 10));
      c.Text(x + 9, y + 12 + bob, "1UP", kWhite);
      break;
    case 10:  // clock
      c.Disc(x + 16, y + 17 + bob, 10, kWhite);
      c.Ring(x + 16, y + 17 + bob, 10, Shade(kBlue, 7));
      c.Line(x + 16, y + 17 + bob, x + 16, y + 10 + bob, kOutline);
      c.Line(x + 16, y + 17 + bob, x + 21, y + 17 + bob, kOutline);
      break;
    case 11:  // door
      c.Fill(x + 7, y + 6, 18, 26, Shade(kBrown, 6));
      c.Disc(x + 16, y + 8, 9, Shade(kBrown, 6));
      c.Fill(x + 9, y + 8, 14, 24, Shade(kBrown, 9));
      c.Disc(x + 16, y + 10, 7, Shade(kBrown, 9));
      // The door stays in place; its knob alone changes, from shade 13 to shade 10 in the second
      // frame.
      c.Disc(x + 20, y + 20, 1.5, Shade(kYellow, 13 - bob * 3));
      break;
    case 12:  // goal flag
      c.Fill(x + 8, y + 3, 2, 28, kWhite);
      // The free edge of the flag waves: over six rows the width goes 14, 14, 15, 15, 16, 16 in
      // the first frame and the other way round in the second, and the pattern runs twice down the
      // cloth.
      for (int j = 0; j < 12; ++j) c.Fill(x + 10, y + 4 + j, 16 - (bob ? (j % 6) / 2 : (5 - j % 6) / 2), 1, Shade(kGreen, 11));
      c.Fill(x + 5, y + 29, 8, 3, Shade(kGrey, 8));
      break;
    default:
      // Colour and digit together tell the remaining items apart: 13 is ramp 1 with a 3, while 23
      // is ramp 11 with a 3.
      c.Disc(x + 16, y + 16 + bob, 8, Shade(n % 12, 11));
      c.Text(x + 14, y + 13 + bob, std::to_string(n % 10), kOutline);
  }
  c.Outline(x, y, 32, 32);
}

void Images() {
  // Debug font sheet: 16 x 10 cells of 8 x 8, character 32 + n in cell n.
  {
    Canvas c(128, 80);
    for (int ch = 32; ch < 128; ++ch) {
      // Character 'A' is 65, so n = 33: column 1, row 2, drawn from (9, 16). The 96 characters
      // fill six of the ten rows and the rest stays blank.
      int n = ch - 32;
      c.Text((n % 16) * 8 + 1, (n / 16) * 8, std::string(1, char(ch)), kFont);
    }
    Save("bmp\\Debug.bmp", c);
  }
  {
    Canvas c(128, 480);
    // Cells run down the columns, 15 to a column: block 17 lies at column 1, row 2, which is (32,
    // 64). Cell 0 is left undrawn, and 59 is the last one that fits in four columns.
    for (int n = 1; n < 60; ++n) DrawBlock(c, n, (n / 15) * 32, (n % 15) * 32);
    Save("bmp\\Block.bmp", c);
  }
  {
    Canvas c(640, 480);
    // Starting at 1 leaves row 0 empty. The first entry of kLooks is there so that index and row
    // number agree.
    for (int n = 1; n < 15; ++n)
      for (int f = 0; f < 20; ++f) DrawChara(c, kLooks[n], f, f * 32, n * 32);
    Save("bmp\\Character1.bmp", c);
  }
  // The surface table loads eight character sheets and the cast draws from
  // the first: the others are blank cells, so that every load succeeds.
  for (int n = 2; n <= 8; ++n) Save(("bmp\\Character" + std::to_string(n) + ".bmp").c_str(), Canvas(32, 32));
  {
    Canvas c(128, 480);
    // A column is 32 wide and holds the two 16-pixel frames side by side, with 30 graphics below
    // one another. Graphic 47 lies at column 1, row 17, so its frames start at (32, 272) and (48,
    // 272).
    for (int g = 0; g < 120; ++g)
      for (int frame = 0; frame < 2; ++frame) DrawShot(c, g, (g / 30) * 32 + frame * 16, (g % 30) * 16, frame);
    Save("bmp\\Shot.bmp", c);
  }
  {
    Canvas items(128, 480), mini(64, 240);
    for (int n = 1; n < 30; ++n)
      for (int frame = 0; frame < 2; ++frame) DrawItem(items, n, (n / 15) * 64 + frame * 32, (n % 15) * 32, frame);
    // The small sheet is sampled from the finished large one, so this must follow the drawing
    // above. It takes every second pixel of the first frame, with i = 15 reading column 30.
    // Picking pixels, unlike averaging them, keeps to colours that are already in the palette.
    for (int n = 1; n < 30; ++n)
      for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
          mini.Set((n / 15) * 32 + i, (n % 15) * 16 + j, items.Get((n / 15) * 64 + i * 2, (n % 15) * 32 + j * 2));
    Save("bmp\\Item.bmp", items);
    Save("bmp\\Item_Mini.bmp", mini);
  }
  {
    Canvas c(64, 480);
    const char* marks[15] = {"", "!", "?", "<", ">", "+", "*", "1", "2", "3", "A", "B", "X", "#", "%"};
    // Index and row agree here too: marks[0] is never drawn and row 0 stays blank.
    for (int n = 1; n < 15; ++n) {
      c.Disc(16, n * 32 + 16, 10, Shade(n % 12, 10));
      c.Text(16 - 5, n * 32 + 9, marks[n], kWhite, 2);
      c.Outline(0, n * 32, 32, 32);
    }
    Save("bmp\\Mark.bmp", c);
  }
  {
    // Window skin: boxes fill their inside with its top-left part and draw
    // their frame in colour 240 themselves, so it is a plain deep blue with a
    // faint weave and a gentle fall of light over the height of a full screen.
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 480, kNavy, 5, 2);
    // The weave starts each row at y % 4, steps by 4 and drops every other hit, which leaves one
    // lighter pixel in eight. Its shade follows the fall of the background in whole steps: 6 from
    // the top, 5 from y = 160 and 4 from y = 320.
    for (int y = 0; y < 480; ++y)
      for (int x = (y % 4); x < 640; x += 4)
        if (((x + y) / 4) % 2 == 0) c.Set(x, y, Shade(kNavy, 5 - y * 3 / 480 + 1));
    Save("bmp\\Window.bmp", c);
  }
  {
    Canvas c(640, 20, Shade(kNavy, 2));
    c.Fill(0, 0, 640, 1, Shade(kNavy, 8));
    c.Fill(0, 19, 640, 1, Shade(kNavy, 1));
    Save("bmp\\StatusWindow.bmp", c);
  }
  {
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 300, kBlue, 4, 13);
    Rng rng(7);
    // The stars stay above y = 150, and the far hills can rise no higher than 250 - 60 = 190, so
    // the hills painted afterwards don't cover any of them.
    for (int i = 0; i < 60; ++i) c.Set(rng.Below(640), rng.Below(150), kWhite);
    for (int x = 0; x < 640; ++x) {
      // Both ridges are filled down to the bottom edge, so the nearer one must be painted second
      // to hide the lower part of the farther one, and the flat ground last.
      int far = 250 + int(40 * std::sin(x / 70.0) + 20 * std::sin(x / 23.0));
      c.Fill(x, far, 1, 480 - far, Shade(kPurple, 6));
      int near = 330 + int(25 * std::sin(x / 50.0 + 1) + 10 * std::sin(x / 17.0));
      c.Fill(x, near, 1, 480 - near, Shade(kGreen, 7));
    }
    c.Fill(0, 420, 640, 60, Shade(kGreen, 5));
    const std::string title = "MEADOW RUN";
    int w = Canvas::TextWidth(title, 6);
    // The shadow goes first, 4 pixels right and down, so that the bright lettering lies on top of
    // it.
    c.Text((640 - w) / 2 + 4, 84, title, kOutline, 6);
    c.Text((640 - w) / 2, 80, title, Shade(kYellow, 12), 6);
    c.Text((640 - Canvas::TextWidth("A TUMBLEWRIGHT SAMPLE", 2)) / 2, 140, "A TUMBLEWRIGHT SAMPLE", kWhite, 2);
    // 388 + 32 = 420, so the feet of both figures rest on the top edge of the ground.
    DrawChara(c, kLooks[1], 0, 120, 388);
    DrawChara(c, kLooks[2], 1, 480, 388);
    Save("bmp\\Title.bmp", c);
  }
  {
    // The title menu as pictures, one 32-pixel strip per title item in the
    // order of the title menu (the centred title layout draws these).
    const char* items[7] = {"NEW GAME", "CONTINUE", "CHALLENGE", "FREE PLAY", "REPLAY", "OPTIONS", "QUIT"};
    Canvas c(224, 224);
    for (int i = 0; i < 7; ++i) {
      c.Text(11, i * 32 + 9, items[i], kOutline, 3);
      c.Text(8, i * 32 + 6, items[i], i == 6 ? Shade(kRed, 13) : Shade(kYellow, 13), 3);
    }
    Save("bmp\\GameMode.bmp", c);
  }
  {
    // Accessories: cursors, signs, HUD icons, world cursors and gauges.
    Canvas c(128, 224);
    for (int k = 0; k < 2; ++k) {  // menu cursors 32 x 32 at (0, 0) and (32, 0)
      // The left edge is fixed and the row width grows from 1 to 13 at j = 8 and back to 1, which
      // makes a triangle pointing right. The second cursor is three shades darker.
      for (int j = 0; j <= 16; ++j) c.Fill(k * 32 + 10, 8 + j, (j < 8 ? j : 16 - j) * 3 / 2 + 1, 1, Shade(kYellow, 13 - k * 3));
      c.Outline(k * 32, 0, 32, 32);
    }
    for (int j = 0; j <= 10; ++j) c.Fill(64 + 4, 3 + j, (j < 5 ? j : 10 - j) + 1, 1, Shade(kYellow, 13));  // pointer
    c.Disc(88, 8, 5, Shade(kRed, 11));  // sign
    c.Text(86, 4, "!", kWhite);
    c.Disc(104, 8, 5, Shade(kGreen, 11));  // clear sign
    c.Text(102, 4, "+", kWhite);
    const int icons[5] = {kYellow, kOrange, kRed, kBlue, kGreen};  // HUD icons at y 32
    for (int i = 0; i < 5; ++i) {
      c.Disc(i * 16 + 8, 40, 6, Shade(icons[i], 11));
      c.Disc(i * 16 + 7, 39, 2, Shade(icons[i], 15));
    }
    c.Disc(6, 53, 3, Shade(kRed, 11));  // life icon (0, 48)
    c.Disc(10, 53, 3, Shade(kRed, 11));
    c.Fill(3, 54, 11, 3, Shade(kRed, 11));
    c.Fill(5, 57, 7, 2, Shade(kRed, 11));
    c.Text(18, 49, "R", Shade(kYellow, 13));  // ranking sign (16, 48)
    for (int k = 0; k < 4; ++k) {  // world cursors at (0/32/64/96, 64) and (.., 96)
      int x = k * 32, y = 64;
      // Odd cells are darker than even ones. The row at y 64 has a double frame, the row at y 96 a
      // single pink one.
      c.Frame(x + 2, y + 2, 28, 28, Shade(kYellow, k % 2 ? 9 : 13));
      c.Frame(x + 3, y + 3, 26, 26, Shade(kYellow, k % 2 ? 7 : 11));
      c.Frame(x + 2, y + 34, 28, 28, Shade(kPink, k % 2 ? 9 : 13));
    }
    for (int g = 0; g < 2; ++g) {  // gauge frames 50 x 16 and fills
      int x = g * 64;
      c.Frame(x, 128, 50, 16, kWhite);
      c.Frame(x + 1, 129, 48, 14, kOutline);
      // The fills are 46 x 12, exactly the hollow inside the two nested frames of the 50 x 16
      // gauge. They sit 16 rows apart at the same inset of 2 as in the frame, so a fill lines up
      // when its strip is drawn over the frame's position.
      c.Gradient(x + 2, 146, 46, 12, g ? kBlue : kGreen, 13, 8);
      c.Gradient(x + 2, 162, 46, 12, g ? kPurple : kRed, 13, 8);
      c.Gradient(x + 2, 178, 46, 12, kYellow, 14, 10);
      c.Gradient(x + 2, 194, 46, 12, kOrange, 13, 9);
    }
    // Character gauges, rows 208-217, two each: the empty track (dark, so a
    // shortened bar shows against it), the bar, the bar at the warning
    // level, the part just lost (bright, it fades out) and the part just
    // gained.
    c.Fill(0, 208, 64, 2, Shade(kGrey, 3));
    c.Fill(0, 210, 64, 2, Shade(kGreen, 11));
    c.Fill(0, 212, 64, 2, Shade(kRed, 11));
    c.Fill(0, 214, 64, 2, Shade(kYellow, 14));
    c.Fill(0, 216, 64, 2, Shade(kTeal, 13));
    Save("bmp\\Accessory.bmp", c);
  }
  {
    Canvas c(128, 64);
    for (int d = 0; d < 10; ++d) c.Text(d * 12 + 1, 1, std::to_string(d), kFont, 2);
    const char* signs = "+-x/:%";
    for (int k = 0; k < 6; ++k) c.Text(k * 12 + 1, 18, std::string(1, signs[k]), kFont, 2);
    for (int k = 0; k < 4; ++k) {
      // Adding k to kOrange takes four ramps in a row, so the colours of these badges depend on
      // the order in which the ramp constants are numbered.
      c.Disc(k * 32 + 16, 48, 12, Shade(kOrange + k, 10));
      c.Text(k * 32 + 11, 41, std::string(1, char('A' + k)), kWhite, 2);
    }
    Save("bmp\\Symbol.bmp", c);
  }
  {
    // Word banners and big digits.
    Canvas c(320, 192);
    // The box covers rows 4 to 27 of a 32-pixel strip, so banners stacked 32 apart keep a gap
    // between them. The text is centred from its measured width, and a text wider than w would
    // stick out on both sides.
    auto banner = [&c](int x, int y, int w, const char* text, int ramp) {
      c.Fill(x, y + 4, w, 24, Shade(ramp, 5));
      c.Frame(x, y + 4, w, 24, Shade(ramp, 12));
      c.Text(x + (w - Canvas::TextWidth(text, 2)) / 2, y + 9, text, kWhite, 2);
    };
    banner(0, 0, 128, "STAGE", kBlue);
    banner(0, 32, 128, "REPLAY", kPurple);
    banner(0, 64, 128, "CLEAR!", kGreen);
    banner(160, 0, 80, "START", kOrange);
    banner(0, 96, 144, "GAME OVER", kRed);
    // Two rows of digits, yellow at y 128 and teal at y 160, share the same columns, so one
    // outline call of 32 x 64 serves both.
    for (int d = 0; d < 10; ++d) {
      c.Text(d * 32 + 4, 128 + 2, std::to_string(d), Shade(kYellow, 12), 4);
      c.Text(d * 32 + 4, 160 + 2, std::to_string(d), Shade(kTeal, 13), 4);
      c.Outline(d * 32, 128, 32, 64);
    }
    Save("bmp\\Word.bmp", c);
  }
  {
    // World map chips, 5 per row: grass, path, water, sand, forest, mountain,
    // bridge, castle floor, flowers, snow.
    Canvas c(160, 64);
    for (int n = 0; n < 10; ++n) {
      // Chip 7 lands at column 2, row 1, which is (64, 32).
      int x = (n % 5) * 32, y = (n / 5) * 32;
      switch (n) {
        case 0: c.Fill(x, y, 32, 32, Shade(kGreen, 8)); Speckle(c, x, y, 32, 32, kGreen, 10, 30, 31); break;
        case 1: c.Fill(x, y, 32, 32, Shade(kGreen, 8)); c.Fill(x, y + 10, 32, 12, Shade(kSkin, 9)); break;
        case 2: c.Fill(x, y, 32, 32, Shade(kBlue, 8)); Speckle(c, x, y, 32, 32, kBlue, 12, 12, 32); break;
        case 3: c.Fill(x, y, 32, 32, Shade(kYellow, 10)); break;
        case 4:
          c.Fill(x, y, 32, 32, Shade(kGreen, 8));
          c.Disc(x + 10, y + 12, 8, Shade(kGreen, 5));
          c.Disc(x + 22, y + 20, 8, Shade(kGreen, 5));
          break;
        case 5:
          c.Fill(x, y, 32, 32, Shade(kGreen, 8));
          // The mountain widens downwards: no width at j = 0, 14 pixels from x + 9 at j = 12, and
          // 26 from x + 3 at j = 23. The first six rows take the light shade and form the snow
          // cap.
          for (int j = 0; j < 24; ++j) c.Fill(x + 16 - j * 14 / 24, y + 4 + j, j * 28 / 24, 1, Shade(kBrown, j < 6 ? 14 : 8));
          break;
        case 6: c.Fill(x, y, 32, 32, Shade(kBlue, 8)); c.Fill(x, y + 8, 32, 16, Shade(kBrown, 9)); break;
        case 7: Tile(c, x, y, kGrey, 9); break;
        case 8:
          c.Fill(x, y, 32, 32, Shade(kGreen, 9));
          Speckle(c, x, y, 32, 32, kPink, 12, 14, 38);
          Speckle(c, x, y, 32, 32, kYellow, 13, 10, 39);
          break;
        default: c.Fill(x, y, 32, 32, Shade(kGrey, 15)); Speckle(c, x, y, 32, 32, kBlue, 14, 16, 40);
      }
    }
    Save("bmp\\WorldMapChip.bmp", c);
  }
  {
    // World icons: x 0 uncleared, x 32 cleared, one row per picture; row 5
    // is the wall before a world opens, row 6 a crossing of roads (both look
    // the same either way: they are never cleared).
    Canvas c(64, 224);
    const int ramps[5] = {kRed, kBlue, kPurple, kOrange, kTeal};
    for (int row = 0; row < 5; ++row)
      for (int cleared = 0; cleared < 2; ++cleared) {
        int x = cleared * 32, y = row * 32;
        c.Disc(x + 16, y + 16, 11, Shade(ramps[row], cleared ? 12 : 8));
        c.Ring(x + 16, y + 16, 11, kWhite);
        // The number shown is row + 1, so the pictures read 1 to 5; a cleared one shows a star on
        // a lighter disc instead.
        c.Text(x + 14, y + 13, cleared ? "*" : std::to_string(row + 1), kWhite);
        c.Outline(x, y, 32, 32);
      }
    for (int cleared = 0; cleared < 2; ++cleared) {
      int x = cleared * 32;
      c.Fill(x + 4, 5 * 32 + 6, 24, 20, Shade(kGrey, 9));
      c.Fill(x + 4, 5 * 32 + 15, 24, 2, Shade(kGrey, 6));
      c.Outline(x + 4, 5 * 32 + 6, 24, 20);
      c.Fill(x + 14, 6 * 32 + 8, 4, 20, Shade(kBrown, 8));
      c.Fill(x + 6, 6 * 32 + 8, 20, 6, Shade(kBrown, 12));
      c.Outline(x + 6, 6 * 32 + 8, 20, 6);
    }
    Save("bmp\\WorldEvent.bmp", c);
  }
  {
    // The world map's background: 32 pixels per cell of the 40 x 30 grid.
    Canvas c(1280, 960);
    c.Gradient(0, 0, 1280, 960, kTeal, 6, 9);
    // The multipliers scatter the rings without a random generator. As 97 shares no factor with
    // 1280, the 160 rings all get different x positions.
    for (int k = 0; k < 160; ++k) c.Ring(16 + (k * 97) % 1280, 12 + (k * 61) % 960, 6 + k % 5, Shade(kTeal, 11));
    Save("bmp\\WorldBack.bmp", c);
  }
  // Stage backgrounds, 640 x 480 and tileable left to right.
  {
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 480, kBlue, 13, 8);
    for (int k = 0; k < 6; ++k) {
      // The clouds reach from x = 4, which is 40 - 22 - 14, to x = 615, which is 575 + 24 + 16.
      // None touches a side edge, so none is cut where the picture repeats.
      int cx = k * 107 + 40, cy = 60 + (k * 53) % 140;
      c.Disc(cx, cy, 22, Shade(kGrey, 15));
      c.Disc(cx + 24, cy + 6, 16, Shade(kGrey, 15));
      c.Disc(cx - 22, cy + 8, 14, Shade(kGrey, 14));
    }
    for (int x = 0; x < 640; ++x) {
      // The wave length of 320 fits exactly twice into 640, so the ridge has the same height at
      // both sides. Another length would show a step at the seam.
      int h = 360 + int(30 * std::sin(x * 6.283185307 / 320.0));
      c.Fill(x, h, 1, 480 - h, Shade(kGreen, 6));
    }
    Save(kBackImages[0], c);
  }
  {
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 480, kOrange, 12, 6);
    c.Disc(480, 140, 50, Shade(kYellow, 14));
    for (int x = 0; x < 640; ++x) {
      // Tiling needs whole numbers of waves across the width: 2 and 5 here, 3 for the nearer ridge
      // below. The + 1 there merely shifts that ridge sideways and doesn't harm the seam. This
      // ridge rises to y = 200 at most, just clear of the sun, which ends at y = 190.
      int h = 280 + int(60 * std::sin(x * 6.283185307 / 640.0 * 2) + 20 * std::sin(x * 6.283185307 / 640.0 * 5));
      c.Fill(x, h, 1, 480 - h, Shade(kPurple, 5));
      int h2 = 380 + int(25 * std::sin(x * 6.283185307 / 640.0 * 3 + 1));
      c.Fill(x, h2, 1, 480 - h2, Shade(kPurple, 3));
    }
    Save(kBackImages[1], c);
  }
  {
    Canvas c(640, 480, Shade(kNavy, 2));
    Rng rng(99);
    for (int k = 0; k < 30; ++k) {
      int x = rng.Below(640), len = 20 + rng.Below(60);
      // A stalactite hangs from the top edge and narrows as j grows. With len = 40 it is 11 pixels
      // wide at the top, starting 5 left of x, and 1 pixel wide at the tip.
      for (int j = 0; j < len; ++j) c.Fill(x - (len - j) / 8, j, (len - j) / 4 + 1, 1, Shade(kNavy, 4));
    }
    for (int k = 0; k < 40; ++k) c.Disc(rng.Below(640), rng.Below(480), 1.5, Shade(kTeal, 12));
    Save(kBackImages[2], c);
  }
  {
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 480, kPurple, 3, 7);
    for (int y = 0; y < 480; y += 32)
      for (int x = (y / 32) % 2 * 32; x < 640; x += 64) c.Frame(x + 1, y + 1, 62, 30, Shade(kPurple, 5));
    c.Disc(160, 120, 40, Shade(kYellow, 14));
    // This disc, moved 15 right and 10 up, bites into the yellow one and leaves a crescent. It has
    // to come after the moon.
    c.Disc(175, 110, 36, Shade(kPurple, 4));
    Save(kBackImages[3], c);
  }
  // Database images: a special character sheet, two swing images, an effect
  // strip and two pictures.
  {
    // The twenty frames of a character sheet row in cells of two blocks:
    // a sheet is 16 blocks wide, so eight cells of 64 pixels to a row.
    constexpr int kEdge = 64, kPerRow = 512 / kEdge, kFrames = 20;
    // Rounds up to whole rows: 27 / 8 is 3, so the sheet is 192 high and its last four cells stay
    // blank. Frame 19 starts at (192, 128).
    Canvas c(512, (kFrames + kPerRow - 1) / kPerRow * kEdge);
    for (int f = 0; f < kFrames; ++f) {
      // The pose is drawn at normal size on a fresh canvas and then copied with each pixel doubled
      // both ways, as i / 2 and j / 2 hit every source pixel twice.
      Canvas cell(32, 32);
      DrawChara(cell, {7, kRed, kYellow}, f, 0, 0);
      for (int j = 0; j < kEdge; ++j)
        for (int i = 0; i < kEdge; ++i)
          c.Set((f % kPerRow) * kEdge + i, (f / kPerRow) * kEdge + j, cell.Get(i / 2, j / 2));
    }
    Save("bmp\\chara_sp\\Giant.bmp", c);
  }
  for (int side = 0; side < 2; ++side) {
    Canvas c(96, 32);
    for (int f = 0; f < 3; ++f) {
      // The three frames sit at -60, -10 and 40 degrees. With y growing downwards the blade sweeps
      // from above to below, and the sign on the cosine mirrors it for the left-hand image.
      double a0 = (f * 50 - 60) * 3.14159265 / 180;
      for (int r = 6; r < 15; ++r) {
        int x = int(16 + r * std::cos(a0) * (side ? 1 : -1)), y = int(16 + r * std::sin(a0));
        // The two discs nearest the hand, r = 6 and 7, are dark and read as the grip; the rest is
        // the bright blade.
        c.Disc(f * 32 + x, y, 1.5, Shade(kGrey, r < 8 ? 8 : 14));
      }
    }
    Save(side ? "bmp\\sword\\SwingR.bmp" : "bmp\\sword\\SwingL.bmp", c);
  }
  {
    Canvas c(256, 32);
    for (int f = 0; f < 8; ++f) {
      // The radius grows from 3 to 14.9, which still fits the 32-pixel cell around its centre at
      // 16.
      double r = 3 + f * 1.7;
      c.Disc(f * 32 + 16, 16, r, Shade(f < 4 ? kYellow : kOrange, 14 - f));
      // From the fourth frame on the middle is cut out again, turning the ball into a ring 4
      // pixels thick. The cut must follow the fill: at f = 3 it has a radius of 4.1 inside a disc
      // of 8.1.
      if (f > 2) c.Disc(f * 32 + 16, 16, r - 4, kClear);
    }
    Save("bmp\\effect\\Burst.bmp", c);
  }
  {
    Canvas c(256, 160, Shade(kSkin, 13));
    c.Frame(0, 0, 256, 160, Shade(kBrown, 6));
    c.Text(20, 20, "WELCOME TO", Shade(kBrown, 5), 2);
    c.Text(20, 44, "MEADOW RUN", Shade(kRed, 8), 3);
    DrawChara(c, kLooks[1], 0, 180, 100);
    Save("bmp\\picture\\Sign.bmp", c);
  }
  {
    // The extra life's badge, shown briefly above the hero's head.
    Canvas c(48, 20, Shade(kGreen, 6));
    c.Frame(0, 0, 48, 20, kWhite);
    // 24 is half the badge's width; taking off half the measured text width centres the lettering.
    // The pictures below do the same with 160 and 192.
    c.Text(24 - Canvas::TextWidth("1UP", 2) / 2, 3, "1UP", kWhite, 2);
    Save("bmp\\picture\\OneUp.bmp", c);
  }
  {
    Canvas c(320, 120);
    c.Gradient(0, 0, 320, 120, kPurple, 3, 8);
    c.Text(24, 24, "THE GOLEM AWAKES", kWhite, 2);
    c.Text(160 - Canvas::TextWidth("ONLY YOUR SWORD", 2) / 2, 70, "ONLY YOUR SWORD", Shade(kYellow, 14), 2);
    c.Text(160 - Canvas::TextWidth("HURTS IT", 2) / 2, 90, "HURTS IT", Shade(kYellow, 14), 2);
    Save("bmp\\picture\\Boss.bmp", c);
  }
  {
    // The ending: the golem's castle behind, a word of thanks in front.
    Canvas c(384, 200, Shade(kNavy, 3));
    c.Gradient(0, 0, 384, 200, kNavy, 2, 7);
    // The stars stay above y = 90 and the battlements begin at y = 108, so the castle painted next
    // covers none of them.
    for (int k = 0; k < 24; ++k) c.Set((k * 89) % 384, (k * 37) % 90, Shade(kYellow, 14));
    c.Fill(40, 120, 300, 80, Shade(kPurple, 4));
    // Ten battlements, 16 wide with gaps of 14, run from x = 40 to x = 325. At 12 high from y =
    // 108 they stand directly on the wall's top edge at y = 120.
    for (int x = 40; x < 340; x += 30) c.Fill(x, 108, 16, 12, Shade(kPurple, 4));
    c.Frame(0, 0, 384, 200, kWhite);
    c.Text(192 - Canvas::TextWidth("THE END", 4) / 2, 28, "THE END", kWhite, 4);
    c.Text(192 - Canvas::TextWidth("THANKS FOR PLAYING", 2) / 2, 150, "THANKS FOR PLAYING", Shade(kYellow, 13), 2);
    Save("bmp\\picture\\Ending.bmp", c);
  }
}

}  // namespace

// The way in from other files: the painters and Images() sit in the unnamed namespace and can't be
// called from outside.
void WriteImages() { Images(); }

}  // namespace sample
