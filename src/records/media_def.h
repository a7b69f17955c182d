#pragma once
// The media database: pictures (Picture.dat), sounds (Sound.dat) and music
// (Bgm.dat). Entry 0 of the sound and music lists is the none entry.
#include <cstdint>
#include <string>

#include "records/record.h"

class cPictureDef : public cRecord {
 public:
  cPictureDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;

  std::string m_strName;
  int32_t m_nAttr = 0;
  std::string m_strFile;
};

class cSoundDef : public cRecord {
 public:
  cSoundDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;

  std::string m_strName;
  std::string m_strFile;  // the WAV file
  int32_t m_nAttr = 0;
};

class cBgmDef : public cRecord {
 public:
  cBgmDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;

  std::string m_strName;
  int32_t m_nAttr = 0;
  std::string m_strFile;   // MIDI or OGG, chosen by the extension
  int32_t m_nVolume = 100;  // percent
};

// Database sound n (n >= 1) is sound number n + 16, after the 17 system sounds.
constexpr int kSystemSoundCount = 17;
inline int DataSoundNumber(int n) { return n + kSystemSoundCount - 1; }
