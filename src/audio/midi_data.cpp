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

std::vector<uint8_t> cMidiData::PlayableCopy() const {
  if (m_vImage.empty()) return {};
  const uint8_t* img = m_vImage.data();
  const size_t end = m_vImage.size();
  std::vector<uint8_t> out(img, img + kMidiImageHeader);
  uint32_t pending = 0;  // the delta of the events left out, carried to the next one kept
  size_t pos = kMidiImageHeader;
  auto put = [&](uint32_t delta, std::initializer_list<uint8_t> head, const uint8_t* body, size_t bodyLength) {
    uint8_t v[4];
    out.insert(out.end(), v, v + WriteVarLen(v, delta));  // the image's ticks fit a delta
    out.insert(out.end(), head);
    out.insert(out.end(), body, body + bodyLength);
  };
  // The image holds whole events with explicit statuses, ending in its end
  // event: each step reads one.
  while (pos < end) {
    uint32_t delta = 0;
    pos += static_cast<size_t>(ReadVarLen(img + pos, end - pos, delta));
    if (pending + delta > 0x0FFFFFFF) {  // a gap no delta holds: an empty text event keeps the time
      put(pending, {0xFF, 0x01, 0x00}, nullptr, 0);
      pending = 0;
    }
    pending += delta;
    const uint8_t status = img[pos++];
    if (status < 0xF0) {
      const uint8_t d1 = img[pos] & 0x7F;
      if ((status & 0xE0) == 0xC0) {
        put(pending, {status, d1}, nullptr, 0);
        pos += 1;
      } else {
        put(pending, {status, d1, static_cast<uint8_t>(img[pos + 1] & 0x7F)}, nullptr, 0);
        pos += 2;
      }
      pending = 0;
      continue;
    }
    const bool meta = status == 0xFF;
    const uint8_t type = meta ? img[pos++] : 0;
    uint32_t len = 0;
    pos += static_cast<size_t>(ReadVarLen(img + pos, end - pos, len));
    const uint8_t* body = img + pos;
    pos += len;
    if (status == 0xF0 && len > 0) {
      uint8_t v[4];
      const int vl = WriteVarLen(v, len);
      put(pending, {0xF0}, v, static_cast<size_t>(vl));
      out.insert(out.end(), body, body + len);
    } else if (meta && type == 0x51 && len == 3) {
      const bool zero = body[0] == 0 && body[1] == 0 && body[2] == 0;
      put(pending, {0xFF, 0x51, 0x03, body[0], body[1], static_cast<uint8_t>(zero ? 1 : body[2])}, nullptr, 0);
    } else if (meta && type == 0x2F) {
      put(pending, {0xFF, 0x2F, 0x00}, nullptr, 0);
    } else {
      continue;
    }
    pending = 0;
  }
  const uint32_t len = static_cast<uint32_t>(out.size() - kMidiImageHeader);
  for (int i = 0; i < 4; ++i) out[18 + static_cast<size_t>(i)] = static_cast<uint8_t>(len >> (24 - 8 * i));
  return out;
}

void cMidiData::Refuse(const char* szFormat) {
  // Each of these texts holds one "%s", the file name.
  std::string line = szFormat;
  const size_t at = line.find("%s");
  if (at != std::string::npos) line.replace(at, 2, PathForDisplay(m_strName));
  if (!m_bQuiet) ReportLog("%s", line.c_str());
  m_vImage.clear();
}

bool cMidiData::LoadFile(const char* szFile) {
  m_strName = szFile ? szFile : "";
  m_vImage.clear();
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(host::ResolvePath(m_strName), bytes)) {
    if (!m_bQuiet) ReportLog(ja::MidiCannotOpen, PathForDisplay(m_strName).c_str());
    return false;
  }
  return CheckHeader(bytes.data(), bytes.size());
}

bool cMidiData::CheckHeader(const uint8_t* p, size_t n) {
  m_vImage.clear();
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
  bool ok = ParseTracks(p, n, tracks);
  if (ok) {
    std::vector<Event> merged;
    MergeTracks(tracks, merged);
    BuildFormat0(p, merged);
  }
  m_vBytes.clear();
  m_vBytes.shrink_to_fit();
  return ok && !m_vImage.empty();
}

bool cMidiData::ParseTracks(const uint8_t* p, size_t n, std::vector<std::vector<Event>>& tracks) {
  const int count = host::Be16(p + 10);
  int64_t lastEnd = 0;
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
    lastEnd = std::max(lastEnd, endTick);
  }
  if (tracks.empty()) return false;
  // One end of track, at the end of the longest track, closes the last track.
  const uint8_t endEvent[] = {0xFF, 0x2F, 0x00};
  tracks.back().push_back({lastEnd, static_cast<uint32_t>(m_vBytes.size()), 3});
  m_vBytes.insert(m_vBytes.end(), endEvent, endEvent + 3);
  return true;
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
