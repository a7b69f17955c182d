#pragma once
// Standard MIDI files (formats 0 and 1) read whole and merged into one
// format-0 image: a 22-byte header, then every event in play order with its
// delta time and an explicit status byte. Tracks are walked to their end
// events (declared lengths are not read); every read is bounded by the file,
// and a damaged file leaves no image.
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

 protected:
  cMidiData() = default;

  std::vector<uint8_t> m_vImage;  // empty when the file did not load
  std::string m_strName;

 private:
  struct Event {
    int64_t nTick;
    uint32_t nOffset;  // into m_vBytes: the status byte and the event's bytes
    uint32_t nLength;
  };
  bool Convert(const uint8_t* pData, size_t nSize);
  bool ParseTracks(const uint8_t* pData, size_t nSize, std::vector<std::vector<Event>>& vTracks);
  // Walks one track from `nPos` (left after its end event) within the file's
  // `nSize` bytes.
  bool ParseTrack(const uint8_t* pData, size_t nSize, size_t& nPos, std::vector<Event>& vTrack, int64_t& nEndTick);
  void MergeTracks(const std::vector<std::vector<Event>>& vTracks, std::vector<Event>& vMerged);
  void BuildFormat0(const uint8_t* pData, const std::vector<Event>& vMerged);
  void Refuse(const char* szFormat);

  std::vector<uint8_t> m_vBytes;  // event bytes while converting
  bool m_bQuiet = false;
};
