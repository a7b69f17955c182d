#include "audio/midi_data.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "core/log.h"
#include "core/path.h"
#include "host/byte_order.h"
#include "host/game_path.h"
#include "host/wav_file.h"
#include "ja_text.h"

int ReadVarLen(const uint8_t* p, size_t nLeft, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (static_cast<size_t>(i) >= nLeft) return 0;
    value = (value << 7) | (p[i] & 0x7F);
    if (!(p[i] & 0x80)) return i + 1;
  }
  value = 0;
  return 0;
}

int WriteVarLen(uint8_t* out, uint32_t value) {
  if (value > 0x0FFFFFFF) return 0;
  uint8_t tmp[4];
  int n = 0;
  do {
    tmp[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(tmp[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
  return n;
}

cMidiData::cMidiData(const char* szFile, bool bQuiet) : m_bQuiet(bQuiet) { LoadFile(szFile); }

int cMidiData::GetDivision() const {
  return m_vImage.size() >= 14 ? host::Be16(m_vImage.data() + 12) : 0;
}

void cMidiData::BuildPlayableCopy(const uint8_t* p, const std::vector<std::vector<Event>>& tracks,
                                  const std::vector<int64_t>& ends) {
  // The header by its six bytes: the file's own format and division, the
  // tracks read.
  std::vector<uint8_t>& out = m_vPlayable;
  out.assign({'M', 'T', 'h', 'd', 0, 0, 0, 6, p[8], p[9], static_cast<uint8_t>(tracks.size() >> 8),
              static_cast<uint8_t>(tracks.size()), p[12], p[13]});
  for (size_t t = 0; t < tracks.size(); ++t) {
    const size_t chunk = out.size();
    out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    int64_t last = 0;  // the tick of the last event written
    auto put = [&](int64_t tick, const uint8_t* bytes, size_t length) {
      uint8_t v[4];
      // A gap no delta holds (events left out between two kept ones): an
      // empty text event keeps the time.
      for (; tick - last > 0x0FFFFFFF; last += 0x0FFFFFFF) {
        out.insert(out.end(), v, v + WriteVarLen(v, 0x0FFFFFFF));
        out.insert(out.end(), {0xFF, 0x01, 0x00});
      }
      out.insert(out.end(), v, v + WriteVarLen(v, static_cast<uint32_t>(tick - last)));
      out.insert(out.end(), bytes, bytes + length);
      last = tick;
    };
    for (const Event& e : tracks[t]) {
      const uint8_t* b = m_vBytes.data() + e.nOffset;  // the status, then the event's bytes
      if (b[0] < 0xF0) {
        put(e.nTick, b, e.nLength);
        continue;
      }
      if (b[0] == 0xF7) continue;  // an escape: raw bytes, no message of their own
      const size_t at = b[0] == 0xFF ? 2 : 1;
      uint32_t len = 0;
      const size_t head = at + static_cast<size_t>(ReadVarLen(b + at, e.nLength - at, len));
      if (b[0] == 0xF0) {
        if (len > 0) put(e.nTick, b, e.nLength);  // an empty one sends nothing
      } else if (b[1] == 0x51 && len == 3) {
        // A tempo of 0 plays at the 1 µs our sequencer takes it for.
        const bool zero = b[head] == 0 && b[head + 1] == 0 && b[head + 2] == 0;
        const uint8_t tempo[] = {0xFF, 0x51, 0x03, b[head], b[head + 1], static_cast<uint8_t>(zero ? 1 : b[head + 2])};
        put(e.nTick, tempo, sizeof tempo);
      }
    }
    const uint8_t endEvent[] = {0xFF, 0x2F, 0x00};
    put(ends[t], endEvent, sizeof endEvent);
    const uint32_t len = static_cast<uint32_t>(out.size() - chunk - 8);
    for (int i = 0; i < 4; ++i) out[chunk + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(len >> (24 - 8 * i));
  }
}

void cMidiData::Refuse(const char* szFormat) {
  // Each of these texts holds one "%s", the file name.
  std::string line = szFormat;
  const size_t at = line.find("%s");
  if (at != std::string::npos) line.replace(at, 2, PathForDisplay(m_strName));
  if (!m_bQuiet) ReportLog("%s", line.c_str());
  m_vImage.clear();
  m_vPlayable.clear();
}

bool cMidiData::LoadFile(const char* szFile) {
  m_strName = szFile ? szFile : "";
  m_vImage.clear();
  m_vPlayable.clear();
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(host::ResolvePath(m_strName), bytes)) {
    if (!m_bQuiet) ReportLog(ja::MidiCannotOpen, PathForDisplay(m_strName).c_str());
    return false;
  }
  return CheckHeader(bytes.data(), bytes.size());
}

bool cMidiData::CheckHeader(const uint8_t* p, size_t n) {
  m_vImage.clear();
  m_vPlayable.clear();
  if (n < 4 || std::memcmp(p, "MThd", 4) != 0) {
    Refuse(ja::MidiNotStandard4);
    return false;
  }
  // The header is read by its declared length (at least the six bytes we
  // need); the division must be usable too: ticks per quarter note above 0,
  // or a frame rate and ticks per frame.
  if (n < 14 || host::Be32(p + 4) < 6 || host::Be32(p + 4) > n - 8 || (host::Be16(p + 12) & 0x7FFF) == 0 ||
      ((host::Be16(p + 12) & 0x8000) && (p[13] == 0 || p[12] == 0x80))) {
    Refuse(ja::MidiNotStandard6);
    return false;
  }
  // Format 2 (independent patterns) plays as format 1 does, its tracks
  // together, as the file player has always played it.
  if (host::Be16(p + 8) > 2) {
    Refuse(ja::MidiFormatNot01);
    return false;
  }
  if (!Convert(p, n)) {
    Refuse(ja::MidiNotStandard4);
    return false;
  }
  return true;
}

bool cMidiData::Convert(const uint8_t* p, size_t n) {
  std::vector<std::vector<Event>> tracks;
  m_vBytes.clear();
  std::vector<int64_t> ends;
  bool ok = ParseTracks(p, n, tracks, ends);
  if (ok) {
    BuildPlayableCopy(p, tracks, ends);
    // One end of track, at the end of the longest track, closes the last
    // track.
    const uint8_t endEvent[] = {0xFF, 0x2F, 0x00};
    tracks.back().push_back({*std::max_element(ends.begin(), ends.end()), static_cast<uint32_t>(m_vBytes.size()), 3});
    m_vBytes.insert(m_vBytes.end(), endEvent, endEvent + 3);
    std::vector<Event> merged;
    MergeTracks(tracks, merged);
    BuildFormat0(p, merged);
  }
  m_vBytes.clear();
  m_vBytes.shrink_to_fit();
  if (m_vImage.empty()) m_vPlayable.clear();
  return ok && !m_vImage.empty();
}

bool cMidiData::ParseTracks(const uint8_t* p, size_t n, std::vector<std::vector<Event>>& tracks,
                            std::vector<int64_t>& ends) {
  const int count = host::Be16(p + 10);
  // The file is read by its chunks: each track by its declared length
  // (bytes after its end event are passed over), chunks of other types
  // skipped. A chunk cut by the end of the file gives the events that are
  // there.
  size_t pos = 8 + static_cast<size_t>(host::Be32(p + 4));
  while (static_cast<int>(tracks.size()) < count && n - pos >= 8) {
    const size_t body = pos + 8;
    const size_t declared = host::Be32(p + pos + 4);
    const size_t end = std::min(n, body + declared);
    const bool track = std::memcmp(p + pos, "MTrk", 4) == 0;
    pos = end;
    if (!track) continue;
    tracks.emplace_back();
    int64_t endTick = 0;
    if (!ParseTrack(p + body, end - body, tracks.back(), endTick)) return false;
    ends.push_back(endTick);
  }
  return !tracks.empty();
}

bool cMidiData::ParseTrack(const uint8_t* p, size_t end, std::vector<Event>& track, int64_t& endTick) {
  int64_t tick = 0;
  endTick = 0;
  // The status of the previous event, whatever it was (a system-exclusive or
  // meta event included); a data byte where a status belongs repeats it.
  uint8_t running = 0;
  size_t pos = 0;
  // A number that cannot be read: damage when its fourth byte still
  // continues, the track's end when the bytes ran out.
  auto cutShort = [&](size_t at) { return end - at < 4; };
  // An event cut by the track's end (its declared end, or the file's) is not
  // read: the track ends with the last whole event.
  while (pos < end) {
    uint32_t delta = 0;
    const int dl = ReadVarLen(p + pos, end - pos, delta);
    if (dl == 0) return cutShort(pos);
    pos += static_cast<size_t>(dl);
    tick += delta;
    if (tick > INT_MAX) return false;
    if (pos >= end) return true;
    uint8_t status = p[pos];
    bool explicitStatus = true;
    if (status < 0x80) {
      if (running == 0) return false;  // data where a status must be
      status = running;
      explicitStatus = false;
    }
    running = status;
    const size_t eventStart = pos;  // first byte copied (status or data)
    size_t cursor = pos + (explicitStatus ? 1 : 0);
    if (status >= 0x80 && status <= 0xEF) {
      const size_t dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (end - cursor < dataBytes) return true;
      cursor += dataBytes;
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t len = 0;
      const int ll = ReadVarLen(p + cursor, end - cursor, len);
      if (ll == 0) return cutShort(cursor);
      if (end - cursor - static_cast<size_t>(ll) < len) return true;
      cursor += static_cast<size_t>(ll) + len;
    } else if (status == 0xFF) {
      if (end - cursor < 1) return true;
      const uint8_t type = p[cursor];
      uint32_t len = 0;
      const int ll = ReadVarLen(p + cursor + 1, end - cursor - 1, len);
      if (ll == 0) return cutShort(cursor + 1);
      if (end - cursor - 1 - static_cast<size_t>(ll) < len) return true;
      cursor += 1 + static_cast<size_t>(ll) + len;
      if (type == 0x2F) {
        endTick = tick;
        return true;  // not stored: one end closes the merged track
      }
    } else {
      return false;  // system common or real-time bytes have no place in a file
    }
    Event e{tick, static_cast<uint32_t>(m_vBytes.size()), 0};
    if (!explicitStatus) m_vBytes.push_back(status);
    m_vBytes.insert(m_vBytes.end(), p + eventStart, p + cursor);
    e.nLength = static_cast<uint32_t>(m_vBytes.size() - e.nOffset);
    track.push_back(e);
    endTick = tick;  // a track without its end event ends with its last event
    pos = cursor;
  }
  return true;
}

void cMidiData::MergeTracks(const std::vector<std::vector<Event>>& tracks, std::vector<Event>& merged) {
  // Earliest first; on equal times the lower track, then the track's order.
  for (const auto& t : tracks) merged.insert(merged.end(), t.begin(), t.end());
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Event& a, const Event& b) { return a.nTick < b.nTick; });
}

void cMidiData::BuildFormat0(const uint8_t* p, const std::vector<Event>& merged) {
  std::vector<uint8_t>& img = m_vImage;
  img.assign({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, p[12], p[13], 'M', 'T', 'r', 'k', 0, 0, 0, 0});
  int64_t last = 0;
  for (const Event& e : merged) {
    uint8_t v[4];
    const int vl = WriteVarLen(v, static_cast<uint32_t>(e.nTick - last));
    if (vl == 0) {  // a gap no delta can hold
      img.clear();
      return;
    }
    last = e.nTick;
    img.insert(img.end(), v, v + vl);
    img.insert(img.end(), m_vBytes.begin() + e.nOffset, m_vBytes.begin() + e.nOffset + e.nLength);
  }
  const uint32_t len = static_cast<uint32_t>(img.size() - kMidiImageHeader);
  for (int i = 0; i < 4; ++i) img[18 + static_cast<size_t>(i)] = static_cast<uint8_t>(len >> (24 - 8 * i));
}
