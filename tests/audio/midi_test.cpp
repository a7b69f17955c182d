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

// Steps the stream as the synthesiser does, in rendered chunks of `chunk`
// frames, each begun with BeginChunk and stepped until it is rendered, until
// `frames` have passed.
void Advance(cMidiStream& s, Recorder& r, int64_t frames, int chunk = 1000) {
  const int64_t end = r.now + frames;
  while (r.now < end) {
    s.BeginChunk();
    const int64_t chunkEnd = std::min<int64_t>(end, r.now + chunk);
    while (r.now < chunkEnd) {
      const int left = static_cast<int>(chunkEnd - r.now);
      const int n = s.Step(left, r);
      ASSERT_GE(n, 1);
      ASSERT_LE(n, left);
      r.now += n;
    }
  }
}

// The messages each rendered chunk of `chunk` frames sent, for `chunks`
// chunks.
std::vector<std::vector<Recorder::Ev>> ByChunk(cMidiStream& s, Recorder& r, int chunks, int chunk) {
  std::vector<std::vector<Recorder::Ev>> out;
  for (int c = 0; c < chunks; ++c) {
    r.events.clear();
    Advance(s, r, chunk, chunk);
    out.push_back(r.events);
  }
  return out;
}

// A format-0 track from events each given as delta ticks and bytes, closed
// by an end event `endDelta` ticks after the last.
Bytes Track(const std::vector<std::pair<uint32_t, Bytes>>& events, uint32_t endDelta = 0) {
  Bytes t;
  auto delta = [&t](uint32_t d) {
    uint8_t v[4];
    t.insert(t.end(), v, v + WriteVarLen(v, d));
  };
  for (const auto& [d, bytes] : events) {
    delta(d);
    t.insert(t.end(), bytes.begin(), bytes.end());
  }
  delta(endDelta);
  t.insert(t.end(), {0xFF, 0x2F, 0x00});
  return t;
}

const Bytes kTempo1us = {0xFF, 0x51, 0x03, 0x00, 0x00, 0x01};  // a quarter note lasts 1 µs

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

// 50,000 notes, each after a tempo change to 1 µs a quarter note, one tick
// apart: at 96 ticks a quarter the whole piece lasts about half a
// millisecond (23 samples), and from the first chunk on every event is due.
// Each chunk sends the bound, 1024 events (512 tempo changes and 512 notes),
// and carries the rest over: the notes come in order, none lost, and the
// piece ends in the 98th chunk (97 × 512 notes, then the last 336 with the
// end event).
TEST_F(MidiTest, APieceTooDenseForTheAudioSendsTheBoundEachChunkAndPlaysOnLate) {
  ASSERT_EQ(host::kMidiEventsPerChunk, 1024) << "the counts below are worked out for this bound";
  constexpr int kNotes = 50000;
  std::vector<std::pair<uint32_t, Bytes>> events;
  for (int i = 0; i < kNotes; ++i) {
    events.push_back({i == 0 ? 0u : 1u, kTempo1us});
    events.push_back({0, {0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(1 + i / 128 % 127)}});
  }
  auto s = Load(MakeSmf(0, 96, {Track(events)}));
  ASSERT_TRUE(s->HasImage());
  s->Play(0);
  const auto chunks = ByChunk(*s, rec, 100, 512);
  int note = 0;
  for (size_t c = 0; c < chunks.size(); ++c) {
    SCOPED_TRACE("chunk " + std::to_string(c));
    const size_t expectNotes = c < 97 ? 512 : c == 97 ? 336 : 0;
    const size_t expectEnd = c == 97 ? 1 : 0;
    ASSERT_EQ(chunks[c].size(), expectNotes + expectEnd);
    for (size_t k = 0; k < expectNotes; ++k, ++note) {
      char want[16];
      std::snprintf(want, sizeof want, "90 %02X %02X", note % 128, 1 + note / 128 % 127);
      ASSERT_EQ(chunks[c][k].what, want);
    }
    if (expectEnd) {
      EXPECT_EQ(chunks[c].back().what, "off");
    }
  }
  EXPECT_EQ(note, kNotes);
  EXPECT_EQ(s->GetState(), cMidiStream::kStopped);
}

// 200,000 controller messages at tick 0 and the end there too: a looping
// piece of no length. Every chunk sends the bound, 1024 events, the end
// event among them; the piece comes round once its pass is sent, and its
// messages follow each other without a gap or a repeat across the loop.
TEST_F(MidiTest, ALoopingPieceOfNoLengthSendsTheBoundEachChunk) {
  ASSERT_EQ(host::kMidiEventsPerChunk, 1024) << "the counts below are worked out for this bound";
  constexpr int kMessages = 200000;
  auto message = [](int i) {  // a distinct message for each i below 2^18
    return Bytes{static_cast<uint8_t>(0xB0 | (i >> 14)), static_cast<uint8_t>(i >> 7 & 0x7F),
                 static_cast<uint8_t>(i & 0x7F)};
  };
  std::vector<std::pair<uint32_t, Bytes>> events;
  for (int i = 0; i < kMessages; ++i) events.push_back({0, message(i)});
  auto s = Load(MakeSmf(0, 96, {Track(events)}));
  ASSERT_TRUE(s->HasImage());
  s->Play(1);
  // 400 chunks send 409,600 events: two passes of 200,001 and 9,598 more.
  const auto chunks = ByChunk(*s, rec, 400, 512);
  int sent = 0, ends = 0;
  for (size_t c = 0; c < chunks.size(); ++c) {
    SCOPED_TRACE("chunk " + std::to_string(c));
    ASSERT_EQ(chunks[c].size(), 1024u);
    for (const auto& e : chunks[c]) {
      if (e.what == "off") {
        ASSERT_EQ(sent % kMessages, 0) << "the end comes after the whole pass";
        ++ends;
        continue;
      }
      const Bytes m = message(sent % kMessages);
      char want[16];
      std::snprintf(want, sizeof want, "%02X %02X %02X", m[0], m[1], m[2]);
      ASSERT_EQ(e.what, want);
      ++sent;
    }
  }
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(sent, 409598);
  EXPECT_EQ(s->GetState(), cMidiStream::kPlaying);
}

// Dense but ordinary music keeps every event on its sample: 900 messages at
// tick 0 (a piece's setup), then four controllers every tick at 960 ticks a
// quarter, some 7,700 events a second; the first chunk of 512 samples holds
// 900 + 4 × 22 = 988 events, within the bound. Tick t lies at sample
// floor(t × 500000 × 44100 / 960,000,000) = floor(t × 2205 / 96).
TEST_F(MidiTest, DenseButOrdinaryMusicLandsEveryEventOnItsSample) {
  constexpr int kSetup = 900, kTicks = 4000;
  std::vector<std::pair<uint32_t, Bytes>> events;
  std::vector<Recorder::Ev> expect;
  auto message = [](int ch, int a, int b) {
    char t[16];
    std::snprintf(t, sizeof t, "%02X %02X %02X", 0xB0 | ch, a, b);
    return std::string(t);
  };
  for (int i = 0; i < kSetup; ++i) {
    events.push_back({0, {0xBF, static_cast<uint8_t>(i % 120), static_cast<uint8_t>(i / 120)}});
    expect.push_back({0, message(15, i % 120, i / 120)});
  }
  for (int t = 1; t <= kTicks; ++t) {
    for (int ch = 0; ch < 4; ++ch) {
      events.push_back({ch == 0 ? 1u : 0u, {static_cast<uint8_t>(0xB0 | ch), 11, static_cast<uint8_t>(t % 128)}});
      expect.push_back({static_cast<int64_t>(t) * 2205 / 96, message(ch, 11, t % 128)});
    }
  }
  expect.push_back({static_cast<int64_t>(kTicks) * 2205 / 96, "off"});
  Bytes smf = MakeSmf(0, 960, {Track(events)});
  auto s = Load(smf);
  ASSERT_TRUE(s->HasImage());
  s->Play(0);
  Advance(*s, rec, static_cast<int64_t>(kTicks) * 2205 / 96 + 1, 512);
  ASSERT_EQ(rec.events.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i) ASSERT_EQ(rec.events[i], expect[i]) << "event " << i;
  EXPECT_EQ(s->GetState(), cMidiStream::kStopped);
}

// A looping piece shorter than a chunk: a note at 0 and the end 100 samples
// later (441 ticks a quarter at the default half second: a tick is 50
// samples). It comes round once in each chunk of 512: its note at the
// chunk's start and 100 samples on, and the next chunk starts it again.
TEST_F(MidiTest, ALoopingPieceShorterThanAChunkComesRoundOnceAChunk) {
  auto s = Load(MakeSmf(0, 441, {Track({{0, {0x90, 0x3C, 0x64}}}, 2)}));
  s->Play(1);
  const auto chunks = ByChunk(*s, rec, 3, 512);
  for (int c = 0; c < 3; ++c) {
    const int64_t at = 512 * c;
    const std::vector<Recorder::Ev> expect = {
        {at, "90 3C 64"}, {at + 100, "off"}, {at + 100, "90 3C 64"}, {at + 200, "off"}};
    EXPECT_EQ(chunks[static_cast<size_t>(c)], expect) << "chunk " << c;
  }
}

// The system exclusives that reset the synthesiser, whatever their device
// number, and some that do not.
TEST(MidiReset, ResetsAreKnownByTheirMessage) {
  const struct {
    Bytes sysex;  // without its F0
    bool resets;
  } cases[] = {
      {{0x7E, 0x7F, 0x09, 0x01, 0xF7}, true},                          // GM system on
      {{0x7E, 0x10, 0x09, 0x03, 0xF7}, true},                          // GM2 on, device 16
      {{0x7E, 0x7F, 0x09, 0x02, 0xF7}, true},                          // GM off
      {{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, true},  // GS reset
      {{0x41, 0x11, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}, true},  // GS mode set
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, true},        // XG system on
      {{0x43, 0x12, 0x4C, 0x00, 0x00, 0x7F, 0x00, 0xF7}, true},        // XG parameter reset
      {{0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x04, 0x0B, 0xF7}, false},  // GS reverb
      {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, false},             // master volume
      {{0x7E, 0x7F, 0x09}, false},                                    // cut short
      {{}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::SysexResetsSynth(c.sysex.data(), c.sysex.size()), c.resets) << ::testing::PrintToString(c.sysex);
}

// 100,000 GM-on messages at tick 0 of a looping piece one beat long. Each
// resets the synthesiser and counts for kMidiResetCost events: a chunk sends
// 1024 / 64 = 16 of them, no more, for as long as the flood lasts.
TEST_F(MidiTest, AFloodOfResetsSendsNoMoreThanTheBoundsWorthAChunk) {
  ASSERT_EQ(host::kMidiEventsPerChunk, 1024) << "the counts below are worked out for this bound";
  ASSERT_EQ(host::kMidiResetCost, 64);
  const Bytes gmOn = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  std::vector<std::pair<uint32_t, Bytes>> events(100000, {0, gmOn});
  auto s = Load(MakeSmf(0, 96, {Track(events, 96)}));
  ASSERT_TRUE(s->HasImage());
  s->Play(1);
  const auto chunks = ByChunk(*s, rec, 44100 / 512 + 1, 512);  // a second of audio
  for (size_t c = 0; c < chunks.size(); ++c) {
    ASSERT_EQ(chunks[c].size(), 16u) << "chunk " << c;
    for (const auto& e : chunks[c]) ASSERT_EQ(e.what, "sysex 126 127 9 1");
  }
  // The gate of the file player counts them alike: 15 resets and a note
  // within a window of 1024 events are no more than it takes, 16 and a note
  // are.
  const Bytes note = {0x90, 0x3C, 0x64};
  for (int resets : {15, 16}) {
    std::vector<std::pair<uint32_t, Bytes>> few(static_cast<size_t>(resets), {0, gmOn});
    few.push_back({0, note});
    auto t = Load(MakeSmf(0, 96, {Track(few, 960)}));
    EXPECT_EQ(t->ComesFasterThan(host::kMidiEventsPerChunk, 1000, false), resets == 16) << resets << " resets";
  }
}

// Whether more than 3 events fall within 1000 samples. At 96 ticks a quarter
// and the default half second, tick t lies at sample floor(t × 229.6875).
TEST_F(MidiTest, ThePiecesPaceIsJudgedOverAnyWindowAndAcrossTheLoopPoint) {
  const Bytes note = {0x90, 0x3C, 0x64};
  struct Case {
    const char* what;
    Bytes track;
    bool once, looping;  // the answers when played once and when looping
  } cases[] = {
      // Samples 0, 229, 459, 689.
      {"four notes a tick apart", Track({{0, note}, {1, note}, {1, note}, {1, note}}, 97), true, true},
      // Samples 0, 689, 1378, 2067, the end at 22968: no four within 1000;
      // looping, the end and the first two notes again at 22968 and 23657.
      {"four notes three ticks apart", Track({{0, note}, {3, note}, {3, note}, {3, note}}, 91), false, false},
      // The end at 1607; looping, the first note comes again there, and
      // 1378, 1607, 1607 and 2066 lie within 1000.
      {"crowded across the loop point", Track({{0, note}, {2, note}, {2, note}, {2, note}}, 1), false, true},
      {"of no length", Track({{0, note}}, 0), false, true},
      // The end at 918: a looping piece comes round within 1000 samples.
      {"shorter than the window", Track({{0, note}}, 4), false, true},
      // At 1 µs a quarter, ticks 1000, 2000 and 3000 lie at samples 0, 0
      // and 1, with the tempo change and the end: five events.
      {"at 1 µs a quarter", Track({{0, kTempo1us}, {1000, note}, {1000, note}, {1000, note}}, 0), true, true},
      {"the same at its own tempo", Track({{0, note}, {1000, note}, {1000, note}}, 0), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Load(MakeSmf(0, 96, {c.track}));
    ASSERT_TRUE(s->HasImage());
    EXPECT_EQ(s->ComesFasterThan(3, 1000, false), c.once);
    EXPECT_EQ(s->ComesFasterThan(3, 1000, true), c.looping);
    // Left rewound: it plays from its start.
    rec.now = 0;
    s->Play(0);
    Advance(*s, rec, 1);
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front(), (Recorder::Ev{0, "90 3C 64"}));
  }
}

TEST_F(MidiTest, DamagedOrForeignFilesAreRefusedWithTheSystemsLines) {
  const std::string n4 = "Midi m.mid Init 標準MIDIでない(4)\r\n";
  const std::string n6 = "Midi m.mid Init 標準MIDIでない(6)\r\n";
  const Bytes ok = {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};
  Bytes noMThd = MakeSmf(0, 96, {ok});
  noMThd[0] = 'X';
  Bytes noMTrk = MakeSmf(0, 96, {ok});
  noMTrk[14] = 'X';
  Bytes len5 = MakeSmf(0, 96, {ok});
  len5[7] = 5;
  // A header longer than it says: no track where the header ends, and the
  // chunk read there runs past the file.
  Bytes len7 = MakeSmf(0, 96, {ok});
  len7[7] = 7;
  Bytes headerPastTheFile = MakeSmf(0, 96, {});
  headerPastTheFile[7] = 7;
  struct Case {
    const char* what;
    Bytes bytes;
    std::string log;
  } cases[] = {
      {"no MThd", noMThd, n4},
      {"no track chunk, only another kind", noMTrk, n4},
      {"header length 5", len5, n6},
      {"header length 7 over a header of 6", len7, n4},
      {"header running past the file", headerPastTheFile, n6},
      {"division 0", MakeSmf(0, 0, {ok}), n6},
      {"format 3", MakeSmf(3, 96, {ok}), "Midi m.mid Init 対応フォーマットが0または1でない\r\n"},
      {"short header", Bytes{'M', 'T', 'h', 'd', 0, 0}, n6},
      {"running status at the start", MakeSmf(0, 96, {{0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"system common byte", MakeSmf(0, 96, {{0x00, 0xF2, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"real-time byte", MakeSmf(0, 96, {{0x00, 0xF8, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"five-byte delta", MakeSmf(0, 96, {{0x80, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"five-byte sysex length", MakeSmf(0, 96, {{0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"damage in the second track", MakeSmf(1, 96, {ok, {0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}}), n4},
      {"no tracks", MakeSmf(0, 96, {}, 0), n4},
      {"a track said and none there", MakeSmf(0, 96, {}, 1), n4},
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

// Standard MIDI file chunks: a type, a 32-bit length and that many bytes.
Bytes Chunk(const char* type, const Bytes& body, int64_t declared = -1) {
  Bytes b(type, type + 4);
  const uint32_t n = static_cast<uint32_t>(declared >= 0 ? declared : static_cast<int64_t>(body.size()));
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The file is read by its chunks: whatever a track's declared length holds
// after its end event, and chunks of other types, are passed over; a track
// without its end event ends where its chunk ends. Each variant plays the
// clean piece's image.
TEST_F(MidiTest, TracksAreReadByTheirChunks) {
  const Bytes t0 = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes t1 = {0x30, 0x91, 0x40, 0x50, 0x30, 0x81, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x60};
  const Bytes clean = Cat({header, Chunk("MTrk", t0), Chunk("MTrk", t1)});
  Bytes longHeader = Cat({Chunk("MThd", {0, 1, 0, 2, 0, 0x60, 0xAB, 0xCD}), Chunk("MTrk", t0), Chunk("MTrk", t1)});
  Bytes t0Tail = t0;
  t0Tail.insert(t0Tail.end(), {0x00, 0x90, 0x3E, 0x64});  // after the end: never played
  const Bytes t1NoEnd(t1.begin(), t1.end() - 4);
  const Bytes format2 = [&] {
    Bytes b = clean;
    b[9] = 2;  // played as the tracks of format 1 are: together
    return b;
  }();
  const struct {
    const char* what;
    Bytes file;
  } variants[] = {
      {"bytes after the first track's end event", Cat({header, Chunk("MTrk", t0Tail), Chunk("MTrk", t1)})},
      {"four bytes after the second track's end event",
       Cat({header, Chunk("MTrk", t0), Chunk("MTrk", Cat({t1, {1, 2, 3, 4}}))})},
      {"a chunk of another type between the tracks",
       Cat({header, Chunk("MTrk", t0), Chunk("XFIH", {0x00, 0xFF, 0x2F, 0x00, 0x90}), Chunk("MTrk", t1)})},
      {"a chunk of another type first", Cat({header, Chunk("MTrX", {1, 2, 3}), Chunk("MTrk", t0), Chunk("MTrk", t1)})},
      {"a longer header", longHeader},
      {"the second track without its end event", Cat({header, Chunk("MTrk", t0), Chunk("MTrk", t1NoEnd)})},
      {"a third track the header does not count", Cat({clean, Chunk("MTrk", {0x00, 0x92, 0x30, 0x30})})},
      {"format 2", format2},
  };
  auto reference = Load(clean);
  ASSERT_TRUE(reference->HasImage());
  const Bytes image = reference->GetImage();
  for (const auto& v : variants) {
    SCOPED_TRACE(v.what);
    dir.StartLog();
    auto s = Load(v.file);
    ASSERT_TRUE(s->HasImage());
    EXPECT_EQ(s->GetImage(), image);
    EXPECT_EQ(dir.Log(), "");
  }
}

// A file cut short, as a partly copied file is: each track gives the whole
// events its chunk holds within the file, the tracks the file holds no
// chunk of are missing, and a file without a track chunk is refused. Cut
// anywhere, no file holds the reader or the sequencer.
TEST_F(MidiTest, AFileCutShortGivesTheWholeEventsThatAreThere) {
  const Bytes t0 = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes t1 = {0x30, 0x91, 0x40, 0x50, 0x00, 0xF0, 0x02, 0x41, 0xF7, 0x00, 0xFF, 0x01, 0x01, 'x',
                    0x30, 0x81, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes full = MakeSmf(1, 96, {t0, t1});
  const size_t track1 = 14 + 8 + t0.size() + 8;  // where the second track's events begin
  struct Case {
    size_t cut;
    Bytes body;  // the image after its header
  } cases[] = {
      {14 + 8 + 3, {0x00, 0xFF, 0x2F, 0x00}},  // inside the first note: a track of nothing
      {14 + 8 + 5, {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}},  // a delta without its event
      {track1 - 4, {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
      {track1 + 4, {0x00, 0x90, 0x3C, 0x64, 0x30, 0x91, 0x40, 0x50, 0x30, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
      {track1 + 7,  // inside the sysex
       {0x00, 0x90, 0x3C, 0x64, 0x30, 0x91, 0x40, 0x50, 0x30, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
      {track1 + 12,  // inside the text event
       {0x00, 0x90, 0x3C, 0x64, 0x30, 0x91, 0x40, 0x50, 0x00, 0xF0, 0x02, 0x41, 0xF7, 0x30, 0x80, 0x3C, 0x00, 0x00,
        0xFF, 0x2F, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cut at " + std::to_string(c.cut));
    dir.StartLog();
    auto s = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.cut)));
    ASSERT_TRUE(s->HasImage());
    EXPECT_EQ(Bytes(s->GetImage().begin() + kMidiImageHeader, s->GetImage().end()), c.body);
    EXPECT_EQ(dir.Log(), "");
  }
  for (size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    auto s = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(s->HasImage(), cut >= 14 + 8) << "a track chunk's header is all it takes";
    s->Play(1);
    Advance(*s, rec, 44100, 512);
  }
}

// What the file player is handed: the tracks as our reader read them, in
// their order, each with its own events and its own end, so that a player
// that walks its tracks in turn meets the events in the file's order. Only
// what its loader may refuse goes (the meta events no player sounds, F7
// escapes, empty system exclusives, their time carried to the next event
// kept; a tempo of 0 becomes the 1 µs our sequencer plays it at); statuses
// are written out; bytes after an end event, chunks of other types and a
// cut event are not there; channel messages keep their bytes.
TEST_F(MidiTest, TheFilePlayersCopyKeepsTheTracksAsRead) {
  const Bytes first = {0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,        // a time signature
                       0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,   // tempo 0
                       0x10, 0xFF, 0x03, 0x02, 'n', 'm',           // a name at 16
                       0x08, 0xF7, 0x01, 0x42,                     // an escape at 24
                       0x08, 0xF0, 0x00,                           // an empty sysex at 32
                       0x08, 0x90, 0xBC, 0xE4,                     // a note with high bits at 40
                       0x10, 0xC0, 0x85,                           // 56
                       0x00, 0xF0, 0x02, 0x41, 0xF7,               // 56
                       0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // 56
                       0x20, 0xFF, 0x2F, 0x00};                    // 88
  const Bytes second = {0x00, 0x91, 0x40, 0x50, 0x10, 0x40, 0x00,  // running status
                        0x00, 0xFF, 0x2F, 0x00, 'x', 'y'};         // bytes after the end
  Bytes file = MakeSmf(1, 96, {first, second}, 3);
  const Bytes foreign = {'X', 'F', 'I', 'H', 0, 0, 0, 4, 0x00, 0x90, 0x30, 0x64};
  file.insert(file.end(), foreign.begin(), foreign.end());
  const Bytes cut = {'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00, 0x92, 0x30, 0x40, 0x20, 0x92};  // cut inside a note
  file.insert(file.end(), cut.begin(), cut.end());
  auto s = Load(file);
  ASSERT_TRUE(s->HasImage());
  const Bytes expect = MakeSmf(1, 96,
                               {{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x01,
                                 0x28, 0x90, 0xBC, 0xE4,
                                 0x10, 0xC0, 0x85,
                                 0x00, 0xF0, 0x02, 0x41, 0xF7,
                                 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                 0x20, 0xFF, 0x2F, 0x00},
                                {0x00, 0x91, 0x40, 0x50, 0x10, 0x91, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00},
                                {0x00, 0x92, 0x30, 0x40, 0x00, 0xFF, 0x2F, 0x00}});
  EXPECT_EQ(s->PlayableCopy(), expect);
  // A clean file with explicit statuses comes back as it is, whatever its
  // format: a format-1 piece whose second track changes the program just
  // after the third track's note on the same channel keeps that order
  // within the player's rendering block, and a format-2 piece its patterns.
  const std::vector<Bytes> tracks = {
      {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x60, 0xFF, 0x51, 0x03, 0x05, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00},
      {0x01, 0xC0, 0x10, 0x00, 0xB0, 0x07, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00},
      {0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x40, 0x64, 0x83, 0x5F, 0x80, 0x3C, 0x00, 0x01, 0x80, 0x40, 0x00, 0x00,
       0xFF, 0x2F, 0x00}};
  for (int format : {0, 1, 2}) {
    SCOPED_TRACE("format " + std::to_string(format));
    const Bytes plain = format == 0 ? MakeSmf(0, 480, {tracks[2]}) : MakeSmf(format, 480, tracks);
    EXPECT_EQ(Load(plain)->PlayableCopy(), plain);
  }
  // Nothing without an image.
  EXPECT_TRUE(Load(MakeSmf(1, 96, {{0x00, 0x3C}}))->PlayableCopy().empty());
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
