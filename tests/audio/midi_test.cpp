// The standard MIDI file reader and the sequencer, against a recording sink.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/midi_stream.h"
#include "audio_test_util.h"
#include "host/fluid_synth.h"

namespace audio_midi_test {

using namespace audiotest;

struct Recorder : host::MidiSink {
  struct Ev {
    int64_t at;
    std::string what;
    bool operator==(const Ev&) const = default;
  };
  int64_t now = 0;
  std::vector<Ev> events;
  void ShortMessage(uint8_t s, uint8_t a, uint8_t b) override {
    char t[32];
    std::snprintf(t, sizeof(t), "%02X %02X %02X", s, a, b);
    events.push_back({now, t});
  }
  void Sysex(const uint8_t* d, int n) override {
    std::string t = "sysex";
    for (int i = 0; i < n; ++i) t += " " + std::to_string(d[i]);
    events.push_back({now, t});
  }
  void AllNotesOff() override { events.push_back({now, "off"}); }
  void ResetSynth() override { events.push_back({now, "reset"}); }
};
std::ostream& operator<<(std::ostream& o, const Recorder::Ev& e) { return o << e.at << ":" << e.what; }

// Steps the stream as the synthesiser would, `chunk` frames at most per call,
// until `frames` have passed.
void Advance(cMidiStream& s, Recorder& r, int64_t frames, int chunk = 1000) {
  const int64_t end = r.now + frames;
  while (r.now < end) {
    const int n = s.Step(static_cast<int>(std::min<int64_t>(chunk, end - r.now)), r);
    ASSERT_GE(n, 1);
    r.now += n;
  }
}

class MidiTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    dir.StartLog();
  }
  // A stream of the file bytes, connected to the recorder.
  std::unique_ptr<cMidiStream> Load(const Bytes& smf) {
    dir.Write("m.mid", smf);
    auto s = std::make_unique<cMidiStream>("m.mid");
    s->Open(&rec);
    rec.events.clear();
    return s;
  }
  ScratchDir dir;
  Recorder rec;
};

TEST(VarLen, WritesAndReadsAtMostFourBytes) {
  struct Case {
    uint32_t v;
    Bytes b;
  } cases[] = {{0, {0x00}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {0x3FFF, {0xFF, 0x7F}},
               {0x200000, {0x81, 0x80, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const Case& c : cases) {
    uint8_t out[4];
    ASSERT_EQ(WriteVarLen(out, c.v), static_cast<int>(c.b.size()));
    EXPECT_EQ(Bytes(out, out + c.b.size()), c.b);
    uint32_t back = 1;
    EXPECT_EQ(ReadVarLen(c.b.data(), c.b.size(), back), static_cast<int>(c.b.size()));
    EXPECT_EQ(back, c.v);
  }
  uint8_t out[4];
  EXPECT_EQ(WriteVarLen(out, 0x10000000), 0);
  const Bytes tooLong = {0x80, 0x80, 0x80, 0x80, 0x00};
  uint32_t v = 0;
  EXPECT_EQ(ReadVarLen(tooLong.data(), tooLong.size(), v), 0);
  EXPECT_EQ(ReadVarLen(tooLong.data(), 2, v), 0) << "bytes run out";
}

TEST_F(MidiTest, FormatOneBecomesTheExactFormatZeroImage) {
  auto s = Load(MakeSmf(1, 96,
                        {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00},
                         {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
  const Bytes expect = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60,
                        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x13, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                        0x20, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(s->GetImage(), expect);
  EXPECT_EQ(dir.Log(), "");
}

TEST_F(MidiTest, MergeKeepsTrackOrderCarriesMetaDeltasAndEndsAtTheLongestTrack) {
  // Track 0: a lyric at 50, a note at 60, ends at 268. Track 1: a note at 0
  // and at 60, ends at 100. Track 2 ends at 10 without its end event.
  auto s = Load(MakeSmf(1, 96,
                        {{0x32, 0xFF, 0x05, 0x02, 'l', 'a', 0x0A, 0x90, 0x40, 0x01, 0x81, 0x50, 0xFF, 0x2F, 0x00},
                         {0x00, 0x91, 0x41, 0x02, 0x3C, 0x41, 0x00, 0x28, 0xFF, 0x2F, 0x00},
                         {0x0A, 0xC2, 0x05}}));
  ASSERT_TRUE(s->HasImage());
  const Bytes body(s->GetImage().begin() + kMidiImageHeader, s->GetImage().end());
  const Bytes expect = {0x00, 0x91, 0x41, 0x02,                  // 0 track 1
                        0x0A, 0xC2, 0x05,                        // 10 track 2
                        0x28, 0xFF, 0x05, 0x02, 'l', 'a',        // 50 the lyric stays in the image
                        0x0A, 0x90, 0x40, 0x01, 0x00, 0x91, 0x41, 0x00,  // 60 track 0 before track 1
                        0x81, 0x50, 0xFF, 0x2F, 0x00};           // 268: one end event
  EXPECT_EQ(body, expect);
  // The lyric shifts nothing: at 96 ticks a quarter, 60 ticks = 13781 samples.
  s->Play(0);
  Advance(*s, rec, 20000);
  ASSERT_EQ(rec.events.size(), 4u);
  EXPECT_EQ(rec.events[2], (Recorder::Ev{13781, "90 40 01"}));
  EXPECT_EQ(rec.events[3], (Recorder::Ev{13781, "91 41 00"}));
}

TEST_F(MidiTest, EventsLandOnTheirSamplesThroughTempoChanges) {
  // 96 ticks a quarter. Tempo 500000 until tick 96, then 250000.
  auto s = Load(MakeSmf(0, 96,
                        {{0x00, 0x90, 0x3C, 0x64,                          // 0
                          0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,        // 96: tempo 250000
                          0x00, 0x80, 0x3C, 0x00,                          // 96
                          0x60, 0x90, 0x3E, 0x64,                          // 192
                          0x01, 0xB0, 0x07, 0x64,                          // 193
                          0x00, 0xFF, 0x2F, 0x00}}));
  s->Play(0);
  Advance(*s, rec, 40000, 777);
  const std::vector<Recorder::Ev> expect = {{0, "90 3C 64"},      {22050, "80 3C 00"}, {33075, "90 3E 64"},
                                            {33189, "B0 07 64"},  {33189, "off"}};
  EXPECT_EQ(rec.events, expect);
  EXPECT_EQ(s->GetState(), cMidiStream::kStopped) << "a piece that does not loop stops at its end";
}

TEST_F(MidiTest, RunningStatusRepeatsThePreviousStatusEvenASysexOrMetaOne) {
  auto s = Load(MakeSmf(0, 96,
                        {{0x00, 0xC1, 0x05, 0x00, 0x06,                  // program change and its running status
                          0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // GM on
                          0x00, 0x02, 0x41, 0x42,                        // repeats F0: a sysex of two bytes
                          0x00, 0xFF, 0x01, 0x01, 'x',                   // a text event
                          0x00, 0x06, 0x01, 'y',                         // repeats FF: a marker
                          0x00, 0x90, 0x3C, 0x64,
                          0x00, 0xF7, 0x02, 0x01, 0x02,                  // an escape is not sent
                          0x00, 0xFF, 0x2F, 0x00}}));
  ASSERT_TRUE(s->HasImage());
  const Bytes body(s->GetImage().begin() + kMidiImageHeader, s->GetImage().end());
  const Bytes expect = {0x00, 0xC1, 0x05, 0x00, 0xC1, 0x06,
                        0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
                        0x00, 0xF0, 0x02, 0x41, 0x42,
                        0x00, 0xFF, 0x01, 0x01, 'x',
                        0x00, 0xFF, 0x06, 0x01, 'y',
                        0x00, 0x90, 0x3C, 0x64,
                        0x00, 0xF7, 0x02, 0x01, 0x02,
                        0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(body, expect);
  s->Play(0);
  Advance(*s, rec, 100);
  const std::vector<Recorder::Ev> sent = {{0, "C1 05 00"},          {0, "C1 06 00"}, {0, "sysex 126 127 9 1"},
                                          {0, "sysex 65 66"},       {0, "90 3C 64"}, {0, "off"}};
  EXPECT_EQ(rec.events, sent);
}

TEST_F(MidiTest, LoopsRestartAtTheEndEventAndPauseHoldsThePlace) {
  // A note at 0 and 48; the longest track ends at 192 (one second).
  auto s = Load(MakeSmf(1, 96, {{0x81, 0x40, 0xFF, 0x2F, 0x00},
                                {0x00, 0x90, 0x3C, 0x64, 0x30, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
  s->Play(1);
  Advance(*s, rec, 44100 + 11025 + 1, 4096);
  std::vector<Recorder::Ev> expect = {{0, "90 3C 64"},     {11025, "90 3C 00"}, {44100, "off"},
                                      {44100, "90 3C 64"}, {55125, "90 3C 00"}};
  EXPECT_EQ(rec.events, expect);

  rec.events.clear();
  s->Stop(1);  // pause at 55126 - 44100 = 11026 samples into the piece
  EXPECT_EQ(s->GetState(), cMidiStream::kPaused);
  Advance(*s, rec, 50000);  // nothing moves while paused
  s->Play(1);
  Advance(*s, rec, 44100 - 11026 + 1);
  expect = {{55126, "off"}, {105126 + 44100 - 11026, "off"}, {105126 + 44100 - 11026, "90 3C 64"}};
  EXPECT_EQ(rec.events, expect);

  rec.events.clear();
  s->Stop(0);  // rewinds
  EXPECT_EQ(s->GetState(), cMidiStream::kStopped);
  s->Play(0);
  Advance(*s, rec, 1);
  EXPECT_EQ(rec.events.back().what, "90 3C 64");
}

TEST_F(MidiTest, APieceOfNoLengthLoopsWithoutHanging) {
  auto s = Load(MakeSmf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}}));
  s->Play(1);
  Advance(*s, rec, 3000, 1000);
  EXPECT_LE(rec.events.size(), 12u);
}

TEST_F(MidiTest, DamagedOrForeignFilesAreRefusedWithTheSystemsLines) {
  const std::string n4 = "Midi m.mid Init 標準MIDIでない(4)\r\n";
  const std::string n6 = "Midi m.mid Init 標準MIDIでない(6)\r\n";
  const Bytes ok = {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};
  Bytes noMThd = MakeSmf(0, 96, {ok});
  noMThd[0] = 'X';
  Bytes noMTrk = MakeSmf(0, 96, {ok});
  noMTrk[14] = 'X';
  Bytes len7 = MakeSmf(0, 96, {ok});
  len7[7] = 7;
  Bytes truncated = MakeSmf(0, 96, {ok});
  truncated.resize(truncated.size() - 3);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string log;
  } cases[] = {
      {"no MThd", noMThd, n4},
      {"no MTrk at 14", noMTrk, n4},
      {"header length 7", len7, n6},
      {"division 0", MakeSmf(0, 0, {ok}), n6},
      {"format 2", MakeSmf(2, 96, {ok}), "Midi m.mid Init 対応フォーマットが2でない\r\n"},
      {"format 3", MakeSmf(3, 96, {ok}), "Midi m.mid Init 対応フォーマットが0または1でない\r\n"},
      {"short header", Bytes{'M', 'T', 'h', 'd', 0, 0}, n6},
      {"running status at the start", MakeSmf(0, 96, {{0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"system common byte", MakeSmf(0, 96, {{0x00, 0xF2, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"real-time byte", MakeSmf(0, 96, {{0x00, 0xF8, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"five-byte delta", MakeSmf(0, 96, {{0x80, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"sysex past the track", MakeSmf(0, 96, {{0x00, 0xF0, 0x7F, 0x01}}), n4},
      {"meta past the track", MakeSmf(0, 96, {{0x00, 0xFF, 0x01, 0x40, 'a'}}), n4},
      {"note cut by the file end", truncated, n4},
      {"fewer tracks than said", MakeSmf(1, 96, {ok}, 3), n4},
      {"no tracks", MakeSmf(0, 96, {}, 0), n4},
  };
  for (const Case& c : cases) {
    dir.StartLog();
    auto s = Load(c.bytes);
    EXPECT_FALSE(s->HasImage()) << c.what;
    EXPECT_EQ(dir.Log(), c.log) << c.what;
    s->Play(1);  // does nothing, sends nothing
    EXPECT_EQ(s->Step(100, rec), 100);
    EXPECT_TRUE(rec.events.empty()) << c.what;
  }
  dir.StartLog();
  cMidiStream missing("none.mid");
  EXPECT_FALSE(missing.HasImage());
  EXPECT_EQ(dir.Log(), "Midi none.mid Create ファイルが開けません\r\n");
}

TEST_F(MidiTest, TracksAreWalkedToTheirEndEventsWhateverTheirLengthsSay) {
  // Track 0 declares 2 bytes and track 1 declares 200: neither is read. The
  // second track's events begin after track 0's end event and the next
  // eight-byte header, and the last track may end with the file.
  Bytes smf = MakeSmf(1, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}, {0x10, 0x91, 0x3E, 0x64}});
  smf[21] = 2;
  smf[14 + 8 + 8 + 7] = 200;
  auto s = Load(smf);
  ASSERT_TRUE(s->HasImage());
  const Bytes body(s->GetImage().begin() + kMidiImageHeader, s->GetImage().end());
  EXPECT_EQ(body, (Bytes{0x00, 0x90, 0x3C, 0x64, 0x10, 0x91, 0x3E, 0x64, 0x00, 0xFF, 0x2F, 0x00}));
  // Bytes after an end event are the next track header, whatever they hold.
  Bytes foreign = MakeSmf(1, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}, {0x05, 0x92, 0x40, 0x01}});
  std::copy_n("XFIH", 4, foreign.begin() + 30);
  s = Load(foreign);
  ASSERT_TRUE(s->HasImage());
  EXPECT_EQ(Bytes(s->GetImage().begin() + kMidiImageHeader, s->GetImage().end()),
            (Bytes{0x00, 0x90, 0x3C, 0x64, 0x05, 0x92, 0x40, 0x01, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST_F(MidiTest, ManagerRefusesOtherExtensionsAndKeepsAFileWithoutImage) {
  host::SetSoundFontSetting("/usr/share/sounds/sf2/TimGM6mb.sf2");
  if (!host::SequencerSynth()) GTEST_SKIP() << "no SoundFont installed";
  dir.Write("bgm/a.MID", MakeSmf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}}));
  dir.Write("bgm/bad.mid", Bytes{'M', 'T', 'h', 'd'});
  cMidiMgr mgr;
  mgr.SetSlots(1);
  MIDIINFO upper{"bgm\\a.MID", 0, 100};
  EXPECT_EQ(mgr.Play(0, &upper, 1), 0);
  EXPECT_EQ(mgr.Get(0), nullptr);
  MIDIINFO bad{"bgm\\bad.mid", 0, 100};
  EXPECT_EQ(mgr.Play(0, &bad, 1), 0);
  ASSERT_NE(mgr.Get(0), nullptr) << "the stream without image stays in its slot";
  EXPECT_FALSE(mgr.Get(0)->HasImage());
  MIDIINFO lower{"bgm\\a.mid", 0, 100};  // finds a.MID on disk
  EXPECT_EQ(mgr.Play(0, &lower, 1), 1);
  EXPECT_EQ(mgr.Get(0)->GetState(), cMidiStream::kPlaying);
  EXPECT_EQ(mgr.Play(1, &lower, 1), 0) << "no such slot";
  mgr.Clear();
  host::ReleaseSequencerSynth();
}

TEST_F(MidiTest, AShortPieceSoundsThroughTheSmallSoundFont) {
  const std::string sf = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!std::filesystem::exists(sf)) GTEST_SKIP() << "no SoundFont installed";
  host::SetSoundFontSetting(sf);
  // Piano C4 for a quarter note, then a rest to the end.
  dir.Write("bgm/t.mid", MakeSmf(0, 96,
                                 {{0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x7F, 0x60, 0x80, 0x3C, 0x00,
                                   0x60, 0xFF, 0x2F, 0x00}}));
  cMidiMgr mgr;
  mgr.SetSlots(1);
  MIDIINFO row{"bgm\\t.mid", 0, 100};
  ASSERT_EQ(mgr.Play(0, &row, 0), 1);
  ASSERT_NE(host::SequencerSynth(), nullptr);
  EXPECT_EQ(host::SequencerSynth()->SoundFont(), sf);
  EXPECT_GT(Peak(Render(host::kMixRate / 4)), 500) << "the note sounds";
  Render(host::kMixRate);
  EXPECT_EQ(mgr.Get(0)->GetState(), cMidiStream::kStopped);
  mgr.Clear();
  host::ReleaseSequencerSynth();
  host::SetSoundFontSetting("");
}

}  // namespace audio_midi_test
