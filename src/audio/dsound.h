#pragma once
// The sound effects: WAV files loaded once into mixer voices, several copies
// of each so that a sound can overlap itself; playing restarts the next copy
// in turn. Free functions over one global state, as the game calls them.
// Every function takes the audio lock, so the window thread (requested
// sounds), the game thread (the menu cursor, the option volume) and the mixer
// callback never race.
#include <string>
#include <vector>

#include "host/wav_file.h"
#include "core/containers.h"

// One sound name record, filled by start-up.
struct DSSOUNDINFO {
  std::string strFile;  // game path of the WAV file
  int nCopies = 0;      // at least 1
  int nVolume = 0;      // hundredths of a decibel, 0 = full
  int nFlag = 0;
};

// One sound entry; all zero until created, and again after any failure, so
// that an entry that did not load never plays.
struct DSSOUNDDATA {
  std::string strName;
  std::vector<int> vBuffers;  // mixer voices: copy 0 from the file, the rest duplicates
  int nCount = 0;
  int nNext = 0;
};

// The sound table by sound number (0-16 the system sounds, database sound k
// at k + 16) and the name records start-up fills.
extern cVector<DSSOUNDDATA> SoundBuf;
extern cVector<DSSOUNDINFO> SoundNames;

// Starts the output (the mixer's device, or the headless pump). The format
// asked for is the primary format of the original; the mixer keeps its own
// and converts every sound to it at load. A machine without sound gets the
// silent frame pump, so start-up goes on. Before DS_Init and after DS_Release
// every other DS_ function is a no-op that reports success.
bool DS_Init(const void* hWnd, int nRate, int nBits, int nChannels);
void DS_Release();
bool DS_Running();

// Reads and converts the files of the name records on a worker, so that the
// table's load (DS_LoadSoundTable, which waits for it) finds them done. Only
// the table's load takes them; what it does not take is dropped with it.
void DS_PrepareSoundTable(const cVector<DSSOUNDINFO>& vNames);
// Waits for a preparation under way and drops what it made.
void DS_DropPreparedSounds();
int DS_LoadSoundTable(cVector<DSSOUNDDATA>& vSounds, cVector<DSSOUNDINFO>& vNames, int nVolume);
bool DS_CreateSound(DSSOUNDDATA& sound, const char* szFile, int nCopies, int nVolume);
bool DS_CreateBufferFromFile(int* pBuffer, const char* szFile);
bool DS_LoadWaveFile(const char* szFile, host::WavPcm& data);
bool DS_DuplicateBuffer(int* pOut, int nSource);
void DS_Play(DSSOUNDDATA& sound, int nFlags);
int DS_SetVolume(DSSOUNDDATA& sound, int nCopy, int nVolume, int bRelative);
int DS_GetVolume(DSSOUNDDATA& sound, int nCopy);
void DS_ReleaseSound(DSSOUNDDATA& sound);

// The window thread's answer to a sound request by number (WM_USER+5): entry
// n of SoundBuf, with the checked index of the table. False when n was out of
// the table (reported, and entry 0 played).
bool PlaySoundNumber(int n);

// The sound volume steps of the options (hundredths of a decibel), used when
// the sounds are created and when the option scene changes the volume.
inline constexpr int SoundVolumeTable[11] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
inline constexpr int kDefaultSoundVolumeStep = 7;

// DS_Play's flag that makes a copy loop.
inline constexpr int DSBPLAY_LOOPING = 1;
