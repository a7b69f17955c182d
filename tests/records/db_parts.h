/*
 * Builds the bytes of database records for tests, so that a loader can be fed a file of a chosen
 * version. The part builders write a count of numbers, the numbers, a count of strings and the
 * strings, and some end with a counted list of smaller parts. DatabaseFiles joins such parts with
 * List and puts the version in front with File. The version given to a part must match the one
 * given to File, since neither List nor File checks it.
 */
#pragma once
// Record parts of the database classes, built byte by byte for fixtures.
#include <array>
#include <string>
#include <vector>

#include "records/project_paths.h"
#include "db_test_util.h"

namespace dbtest {

inline Bytes AnimeFrame(int value, int time, int flag) { return Bytes().I32(3).I32(value).I32(time).I32(flag).I32(0); }

struct Frame { int value, time, flag; };

inline Bytes AnimeDef(const std::string& name, const std::vector<Frame>& frames, uint32_t v = 816) {
  Bytes b;
  // From 55 on, three numbers of 2, 1 and 2 bytes come first; older entries store a count of 0 and
  // go straight to the name.
  if (v >= 55) b.I32(3).I16(0).I8(1).I16(0);
  else b.I32(0);
  b.I32(1).Str(name).I32(static_cast<int64_t>(frames.size()));
  for (const auto& f : frames) b.Add(AnimeFrame(f.value, f.time, f.flag));
  return b;
}

inline Bytes AnimeSetDef(const std::string& name, int inv, int blk, int flight, const std::vector<std::string>& motions,
                         uint32_t v = 816) {
  Bytes b;
  // The count must move with the gate below, or a reader would take the string count for a number.
  b.I32(v >= 119 ? 3 : 2).I32(inv).I32(blk);
  if (v >= 119) b.I32(flight);
  b.I32(1).Str(name).I32(static_cast<int64_t>(motions.size()));
  for (const auto& m : motions) b.Add(AnimeDef(m, {{0, 1, 0}}, v));
  return b;
}

inline Bytes BmpCharaExc(const std::string& name, int attr, const std::string& file, int bCell, int size, uint32_t v = 816) {
  Bytes b;
  // The sum follows the two gates: 0 numbers before 152, 1 from 152 to 171 and 3 from 172 on.
  b.I32((v >= 152 ? 1 : 0) + (v >= 172 ? 2 : 0));
  if (v >= 152) b.I32(attr);
  if (v >= 172) b.I32(bCell).I32(size);
  b.I32(2).Str(name).Str(file);
  return b;
}

inline Bytes SwordFrame(std::array<int, 10> f, uint32_t v = 816) {
  Bytes b;
  // The caller passes ten values for any version; before 138 f[2] and f[3] are left out and the
  // count drops to 8.
  b.I32(v >= 138 ? 10 : 8).I32(f[0]).I32(f[1]);
  if (v >= 138) b.I32(f[2]).I32(f[3]);
  for (int i = 4; i < 10; ++i) b.I32(f[i]);
  b.I32(0);
  return b;
}

inline Bytes SwordType(const std::string& name, int attr, const std::vector<std::array<int, 10>>& frames, uint32_t v = 816) {
  Bytes b;
  b.I32(v >= 151 ? 1 : 0);
  if (v >= 151) b.I32(attr);
  b.I32(3).Str(name).Str("l.bmp").Str("r.bmp").I32(static_cast<int64_t>(frames.size()));
  for (const auto& f : frames) b.Add(SwordFrame(f, v));
  return b;
}

inline Bytes EffectDef(const std::string& name, int attr, int w, int h, const std::vector<std::pair<int, int>>& frames,
                       uint32_t v = 816) {
  Bytes b;
  b.I32(v >= 151 ? 4 : 3);
  if (v >= 151) b.I32(attr);
  b.I32(w).I32(h).I32(0).I32(2).Str(name).Str("e.bmp").I32(static_cast<int64_t>(frames.size()));
  for (const auto& f : frames) b.Add(Bytes().I32(2).I32(f.first).I32(f.second).I32(0));
  return b;
}

inline Bytes FxDef(int kind, std::array<int, 5> p, const std::string& name = "") {
  Bytes b;
  b.I32(2).I32(kind);
  for (int x : p) b.I32(x);
  b.I32(1).Str(name);
  return b;
}

inline Bytes NameFile(const std::string& name, int attr, const std::string& file, uint32_t v = 816) {
  Bytes b;
  b.I32(v >= 151 ? 1 : 0);
  if (v >= 151) b.I32(attr);
  b.I32(2).Str(name).Str(file);
  return b;
}

inline Bytes BgmDef(const std::string& name, int attr, const std::string& file, int volume, uint32_t v = 816) {
  Bytes b;
  // Version 150 gives 0, 151 gives 1 and 814 gives 2, in step with the two writes below.
  b.I32((v >= 151 ? 1 : 0) + (v >= 814 ? 1 : 0));
  if (v >= 151) b.I32(attr);
  if (v >= 814) b.I32(volume);
  b.I32(2).Str(name).Str(file);
  return b;
}

inline Bytes List(const std::vector<Bytes>& parts) {
  Bytes b;
  b.I32(static_cast<int64_t>(parts.size()));
  for (const auto& p : parts) b.Add(p);
  return b;
}

// Host path (relative, '/') of database file i.
inline std::string DbFile(int i) {
  // A backslash is an ordinary name character on a POSIX host, so an unconverted path would not
  // split into folders.
  std::string p = DatabasePath(i);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

// Ten valid files at 816, two entries each (one for AnimeSet and SwordType).
inline std::vector<std::vector<uint8_t>> DatabaseFiles() {
  std::vector<std::vector<uint8_t>> f(10);
  // AnimeSetDef gives each of the four motions the single frame {0, 1, 0}.
  f[0] = File(816, List({AnimeSetDef("set", 4, 8, 0, {"a", "b", "c", "d"})}));
  f[1] = File(816, List({AnimeDef("none", {{0, 1, 0}}), AnimeDef("run", {{1, 2, 0}, {2, 1, 1}})}));
  f[2] = File(816, List({BmpCharaExc("", 0, "", 0, 2), BmpCharaExc("img", 0, "c.bmp", 1, 3)}));
  f[3] = File(816, List({SwordType("s", 0, {{0, 0, 1, 0, 0, 0, 0, 32, 32, 3}})}));
  f[4] = File(816, List({EffectDef("", 0, 32, 32, {{0, 1}}), EffectDef("hit", 0, 48, 48, {{0, 1}, {1, 2}})}));
  f[5] = File(816, List({FxDef(3, {10, 0, 32, 4, 0}), FxDef(7, {10, 0, 1440, 0, 0})}));
  f[6] = File(816, List({FxDef(2, {10, 4, 4, 0, 0}), FxDef(1, {10, 0, 0, 640, 0})}));
  f[7] = File(816, List({NameFile("", 0, ""), NameFile("pic", 0, "p.bmp")}));
  f[8] = File(816, List({NameFile("", 0, ""), NameFile("snd", 0, "s.wav")}));
  f[9] = File(816, List({BgmDef("", 0, "", 100), BgmDef("song", 0, "x.mid", 60)}));
  return f;
}

}  // namespace dbtest
