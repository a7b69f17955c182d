#include "audio/midi_stream.h"

#include <algorithm>
#include <climits>

#include "core/log.h"
#include "audio/music_lock.h"
#include "host/audio_device.h"
#include "host/audio_mixer.h"
#include "host/fluid_synth.h"
#include "ja_text.h"

cMidiStream::cMidiStream(const char* szFile, bool bQuiet) : cMidiData(szFile, bQuiet) {
  if (HasImage()) {
    m_nEnd = m_vImage.size();
    m_nDivision = GetDivision();
  }
}

// The manager silences and detaches a stream before deleting it; the sink may
// be gone by the time a stream outlives it.
cMidiStream::~cMidiStream() = default;

void cMidiStream::Open(host::MidiSink* pSink) {
  host::AudioLock lock(host::AudioMutex());
  if (!HasImage()) return;
  m_pSink = pSink;
  if (m_pSink) m_pSink->ResetSynth();
  m_nState = kStopped;
  Rewind();
}

int64_t cMidiStream::SampleOfTick(int64_t nTick) const {
  const __int128 ticks = nTick - m_nSegTick;
  if (m_nDivision & 0x8000) {  // frames per second and ticks per frame; tempo plays no part
    const int fps = 256 - (m_nDivision >> 8);
    const int tpf = m_nDivision & 0xFF;
    return m_nSegSample + static_cast<int64_t>(ticks * host::kMixRate / (fps * tpf));
  }
  // From the last tempo change, never from the previous event, so rounding
  // never accumulates.
  const __int128 num = ticks * m_nTempo * host::kMixRate;
  const __int128 den = static_cast<__int128>(m_nDivision) * 1000000;
  return m_nSegSample + static_cast<int64_t>(num / den);
}

void cMidiStream::ReadDelta() {
  uint32_t delta = 0;
  const int n = m_nPos < m_nEnd ? ReadVarLen(m_vImage.data() + m_nPos, m_nEnd - m_nPos, delta) : 0;
  m_nPos += static_cast<size_t>(n);
  m_nTick += delta;
  m_nNextSample = SampleOfTick(m_nTick);
}

void cMidiStream::Rewind() {
  m_nPos = kMidiImageHeader;
  m_nTick = 0;
  m_nSegTick = 0;
  m_nSegSample = 0;
  m_nTempo = 500000;
  m_nSample = 0;
  ReadDelta();
}

bool cMidiStream::Dispatch(host::MidiSink& sink) {
  const uint8_t* img = m_vImage.data();
  if (m_nPos >= m_nEnd) return true;
  const uint8_t status = img[m_nPos];
  size_t p = m_nPos + 1;
  auto left = [&]() { return m_nEnd > p ? m_nEnd - p : 0; };
  bool end = false;
  if (status < 0xF0) {
    const size_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (left() < n) return true;
    sink.ShortMessage(status, img[p], n == 2 ? img[p + 1] : 0);
    p += n;
  } else if (status == 0xF0 || status == 0xF7) {
    uint32_t len = 0;
    const int ll = ReadVarLen(img + p, left(), len);
    if (ll == 0) return true;
    p += static_cast<size_t>(ll);
    if (left() < len) return true;
    // A sysex goes whole, without its framing; F7 escapes carry raw bytes
    // that are no complete message, and are not sent.
    if (status == 0xF0) sink.Sysex(img + p, static_cast<int>(len > 0 && img[p + len - 1] == 0xF7 ? len - 1 : len));
    p += len;
  } else {
    if (left() < 1) return true;
    const uint8_t type = img[p++];
    uint32_t len = 0;
    const int ll = ReadVarLen(img + p, left(), len);
    if (ll == 0) return true;
    p += static_cast<size_t>(ll);
    if (left() < len) return true;
    if (type == 0x51 && len == 3) {
      m_nSegSample = SampleOfTick(m_nTick);
      m_nSegTick = m_nTick;
      m_nTempo = (img[p] << 16) | (img[p + 1] << 8) | img[p + 2];
      if (m_nTempo == 0) m_nTempo = 1;
    } else if (type == 0x2F) {
      end = true;
    }
    p += len;
  }
  m_nPos = p;
  if (!end) ReadDelta();
  return end;
}

int cMidiStream::NextEventCost() const {
  const uint8_t* img = m_vImage.data();
  if (m_nPos >= m_nEnd || img[m_nPos] != 0xF0) return 1;
  uint32_t len = 0;
  const size_t p = m_nPos + 1;
  const int ll = ReadVarLen(img + p, m_nEnd - p, len);
  if (ll == 0 || m_nEnd - p - static_cast<size_t>(ll) < len) return 1;
  return host::SysexResetsSynth(img + p + ll, len) ? host::kMidiResetCost : 1;
}

void cMidiStream::BeginChunk() {
  m_nChunkEvents = host::kMidiEventsPerChunk;
  m_bChunkLooped = false;
}

int cMidiStream::Step(int maxFrames, host::MidiSink& sink) {
  if (m_nState != kPlaying || maxFrames <= 0) return maxFrames;
  while (m_nNextSample <= m_nSample) {
    // The events still due wait for the next chunk, and the piece's time
    // waits with them: it plays late, never holding the audio.
    const int cost = NextEventCost();
    if (m_nChunkEvents < cost) return maxFrames;
    m_nChunkEvents -= cost;
    if (!Dispatch(sink)) continue;
    // The end event.
    if (!m_bLoop) {
      sink.AllNotesOff();
      m_nState = kStopped;
      Rewind();
      return maxFrames;
    }
    sink.AllNotesOff();
    Rewind();
    // A piece shorter than a chunk comes round at most once a chunk; the
    // next chunk starts it from its beginning, in time.
    if (m_bChunkLooped) return maxFrames;
    m_bChunkLooped = true;
  }
  const int64_t until = m_nNextSample - m_nSample;
  const int n = until < maxFrames ? static_cast<int>(until) : maxFrames;
  m_nSample += n;
  return n;
}

namespace {
struct SilentSink : host::MidiSink {
  void ShortMessage(uint8_t, uint8_t, uint8_t) override {}
  void Sysex(const uint8_t*, int) override {}
  void AllNotesOff() override {}
  void ResetSynth() override {}
};
}  // namespace

bool cMidiStream::ComesFasterThan(int nEvents, int64_t nFrames, bool bLoop) {
  if (!HasImage()) return false;
  // The samples of the last nEvents + 1 events: too many when the oldest of
  // them lies within nFrames of the newest.
  std::vector<int64_t> last(static_cast<size_t>(std::max(nEvents, 0)) + 1);
  size_t count = 0;
  auto crowded = [&](int64_t at) {
    last[count % last.size()] = at;
    ++count;
    return count >= last.size() && at - last[count % last.size()] < nFrames;
  };
  // A looping piece's first events come again right after its end.
  std::vector<int64_t> head;
  SilentSink silent;
  Rewind();
  bool fast = false;
  int64_t at = 0;
  do {
    at = m_nNextSample;
    // A reset counts as the events it costs.
    for (int c = NextEventCost(); c > 0 && !fast; --c) {
      fast = crowded(at);
      if (bLoop && at < nFrames && head.size() < last.size()) head.push_back(at);
    }
  } while (!fast && !Dispatch(silent));
  Rewind();
  if (fast || !bLoop) return fast;
  const int64_t length = at;  // the end event's sample
  if (length < nFrames) return true;
  for (int64_t h : head)
    if (crowded(length + h)) return true;
  return false;
}

void cMidiStream::Attached(host::MidiSink& sink) {
  host::AudioLock lock(host::AudioMutex());
  m_pSink = &sink;
}

void cMidiStream::Play(int bLoop) {
  host::AudioLock lock(host::AudioMutex());
  if (!HasImage()) return;
  m_bLoop = bLoop;
  if (m_nState == kPlaying) return;
  m_nState = kPlaying;
}

void cMidiStream::Stop(int bPause) {
  host::AudioLock lock(host::AudioMutex());
  if (!HasImage()) return;
  if (!bPause) {
    if (m_pSink) m_pSink->AllNotesOff();
    m_nState = kStopped;
    Rewind();
  } else if (m_nState == kPlaying) {
    if (m_pSink) m_pSink->AllNotesOff();
    m_nState = kPaused;
  }
}

cMidiMgr::~cMidiMgr() { Clear(); }

void cMidiMgr::DeleteStreams() {
  host::AudioLock lock(host::AudioMutex());
  for (auto& s : m_vpStream) {
    if (!s) continue;
    // The synthesiser must let go of the stream before it goes.
    host::DisconnectSequencerClock(s.get());
    s.reset();
  }
}

void cMidiMgr::SetSlots(int n) {
  MusicLock lock(MusicMutex());
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) < m_vpStream.size()) {
    DeleteStreams();
  }
  m_vpStream.resize(static_cast<size_t>(n));
}

void cMidiMgr::Clear() {
  MusicLock lock(MusicMutex());
  DeleteStreams();
  m_vpStream.clear();
}

void cMidiMgr::ReportNoSoundFont() {
  if (m_bReportedNoSoundFont) return;
  m_bReportedNoSoundFont = true;
  // Only a machine without a SoundFont is told to install one; a library
  // that fails is named with its reason.
  const host::SynthProblem problem = host::LastSequencerSynthProblem();
  if (problem.noSoundFont || problem.text.empty())
    ReportLog("%s", ja::MidiNoSoundFont);
  else
    ReportLog("Midi : %s; MIDI is not played", problem.text.c_str());
}

bool cMidiMgr::LostItsSynth(int nSlot) {
  MusicLock lock(MusicMutex());
  cMidiStream* s = Get(nSlot);
  if (!s || !host::SequencerClockOrphaned(s)) return false;
  ReportNoSoundFont();
  DeleteStreams();
  return true;
}

cMidiStream* cMidiMgr::Get(int nSlot) const {
  if (nSlot < 0 || static_cast<size_t>(nSlot) >= m_vpStream.size()) return nullptr;
  return m_vpStream[static_cast<size_t>(nSlot)].get();
}

void cMidiMgr::StopAll(int bPause) {
  MusicLock lock(MusicMutex());
  for (auto& s : m_vpStream) {
    if (s) s->Stop(bPause);
  }
}

int cMidiMgr::Play(int nSlot, const MIDIINFO* pRow, int bLoop) {
  MusicLock lock(MusicMutex());
  StopAll(1);
  DeleteStreams();
  if (!pRow || nSlot < 0 || static_cast<size_t>(nSlot) >= m_vpStream.size()) return 0;
  if (GetFileExt(pRow->strFile) != "mid") return 0;
  auto& slot = m_vpStream[static_cast<size_t>(nSlot)];
  slot = std::make_unique<cMidiStream>(pRow->strFile.c_str());
  if (!slot->HasImage()) return 0;
  slot->Open(nullptr);
  // Music nobody can hear counts as playing without a synthesiser: no
  // SoundFont is loaded for it. Audible music never waits for the SoundFont
  // that the manager's opening started to load: the stream starts from its
  // beginning once it is there.
  if (host::MusicAudible()) {
    host::SequencerConnection c = host::ConnectSequencerClock(slot.get());
    if (c == host::SequencerConnection::kNoSynth && host::SequencerSynth())
      c = host::ConnectSequencerClock(slot.get());
    if (c == host::SequencerConnection::kNoSynth) {
      ReportNoSoundFont();
      DeleteStreams();
      return 0;
    }
  }
  slot->Play(bLoop);
  return 1;
}
