#pragma once
// Standard MIDI files (formats 0, 1 and 2) read whole and merged into one
// format-0 image: a 22-byte header, then every event in play order with its
// delta time and an explicit status byte. The file is read by its chunks:
// the header and each track by its declared length (bytes after a track's
// end event passed over), chunks of other types skipped; a track cut short
// gives its whole events. Every read is bounded by the file, and a damaged
// file (a byte where no event can begin) leaves no image. This one reading
// decides what every player plays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Variable-length numbers: 7 bits a byte, at most 4 bytes (0x0FFFFFFF).
// ReadVarLen gives the bytes read, 0 when the fourth byte still continues or
// the bytes run out; WriteVarLen gives the bytes written into `out` (room for
// 4), 0 for values above 0x0FFFFFFF.
int ReadVarLen(const uint8_t* p, size_t nLeft, uint32_t& value);
int WriteVarLen(uint8_t* out, uint32_t value);

inline constexpr int kMidiImageHeader = 22;

class cMidiData {
 public:
  // A quiet reader reports nothing to the report log.
  explicit cMidiData(const char* szFile, bool bQuiet = false);
  virtual ~cMidiData() = default;

  bool LoadFile(const char* szFile);
  // The conversion of file bytes alone (the file name only names it in the
  // report log).
  bool CheckHeader(const uint8_t* pData, size_t nSize);

  bool HasImage() const { return !m_vImage.empty(); }
  const std::vector<uint8_t>& GetImage() const { return m_vImage; }
  const std::string& GetName() const { return m_strName; }
  int GetDivision() const;
  // The piece as a standard MIDI file for a file player: the tracks as they
  // were read, in their order, each with its own events on their ticks and
  // an end event at its end, so that a player that walks its tracks in turn
  // meets the events in the file's own order. Only what a file player's
  // loader may refuse is left out: the meta events no player sounds (tempos
  // kept, a tempo of 0 as the 1 µs our sequencer takes it for), empty system
  // exclusives and F7 escapes, their time carried to the next event kept.
  // Channel messages go as the file holds them. Empty without an image.
  const std::vector<uint8_t>& PlayableCopy() const { return m_vPlayable; }

 protected:
  cMidiData() = default;

  std::vector<uint8_t> m_vImage;  // empty when the file did not load
  std::vector<uint8_t> m_vPlayable;  // see PlayableCopy
  std::string m_strName;

 private:
  struct Event {
    int64_t nTick;
    uint32_t nOffset;  // into m_vBytes: the status byte and the event's bytes
    uint32_t nLength;
  };
  bool Convert(const uint8_t* pData, size_t nSize);
  // Reads the tracks, each without its end event, and the tick where each
  // ends.
  bool ParseTracks(const uint8_t* pData, size_t nSize, std::vector<std::vector<Event>>& vTracks,
                   std::vector<int64_t>& vEnds);
  // Reads one track's `nSize` bytes (its chunk, as far as the file holds it).
  bool ParseTrack(const uint8_t* pData, size_t nSize, std::vector<Event>& vTrack, int64_t& nEndTick);
  void MergeTracks(const std::vector<std::vector<Event>>& vTracks, std::vector<Event>& vMerged);
  void BuildFormat0(const uint8_t* pData, const std::vector<Event>& vMerged);
  void BuildPlayableCopy(const uint8_t* pData, const std::vector<std::vector<Event>>& vTracks,
                         const std::vector<int64_t>& vEnds);
  void Refuse(const char* szFormat);

  std::vector<uint8_t> m_vBytes;  // event bytes while converting
  bool m_bQuiet = false;
};
