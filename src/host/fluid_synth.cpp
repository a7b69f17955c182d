#include "host/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "host/audio_device.h"
#include "host/files.h"
#include "host/message_queue.h"
#include "host/side_job.h"
#include "host/termination_signals.h"
#include "host/wav_file.h"

namespace host {
namespace {

constexpr float kBaseGain = 0.5f;  // FluidSynth's level that leaves headroom for full GM mixes
constexpr int kChunk = kMixChunkFrames;

std::string gSetting;  // guarded by the audio lock
bool gSystemSearch = true;

bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The library's functions we call. The library (and the many it brings: its
// sound-file readers, drivers and object system) is opened on the first need
// of a synth, not when the program starts: a run that plays no MIDI music,
// or plays it only later, starts without loading any of it.
#define TW_FLUID_FUNCTIONS(X)                                                                                   \
  X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_getstr_default)   \
  X(fluid_settings_setnum) X(fluid_settings_setstr) X(fluid_settings_setint) X(new_fluid_synth)               \
  X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_set_gain) X(fluid_synth_system_reset)             \
  X(fluid_synth_all_notes_off) X(fluid_synth_noteoff) X(fluid_synth_noteon) X(fluid_synth_key_pressure)       \
  X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend)   \
  X(fluid_synth_sysex) X(fluid_synth_write_float) X(new_fluid_player) X(delete_fluid_player)                  \
  X(fluid_player_add_mem) X(fluid_player_set_loop) X(fluid_player_play) X(fluid_player_stop)                  \
  X(fluid_player_get_status)

struct FluidApi {
#define TW_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  TW_FLUID_FUNCTIONS(TW_FLUID_POINTER)
#undef TW_FLUID_POINTER
  // The OpenMP runtime's team size setting, when the library brings one.
  void (*omp_set_num_threads)(int) = nullptr;
  // A SoundFont loader reading through our own file functions, so that a
  // load can be stopped between two reads; a library without them loads the
  // plain way.
  decltype(&::new_fluid_defsfloader) new_fluid_defsfloader = nullptr;
  decltype(&::fluid_sfloader_set_callbacks) fluid_sfloader_set_callbacks = nullptr;
  decltype(&::fluid_synth_add_sfloader) fluid_synth_add_sfloader = nullptr;
};

// The library to open: the one named by TW_FLUIDSYNTH_LIBRARY (a library
// elsewhere on the machine, or a test's stand-in), else the system's.
std::string LibraryName() {
  const char* env = std::getenv("TW_FLUIDSYNTH_LIBRARY");
  return env && *env ? std::string(env) : std::string(TW_FLUIDSYNTH_SONAME);
}

// Why the library cannot be used: the loader's own reason, which names the
// file. Written once, by the first call of Fluid(), read after it.
std::string gLibraryProblem;

// The library's functions, the library opened on the first call (and kept for
// the rest of the run); null when it cannot be opened or lacks one of them
// (gLibraryProblem then says why).
const FluidApi* Fluid() {
  static const FluidApi* api = []() -> const FluidApi* {
    const std::string name = LibraryName();
    void* lib = nullptr;
    {
      // Its start-up may ask SDL about audio drivers, as its settings do.
      std::lock_guard<std::mutex> setup(SdlAudioSetupMutex());
      lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!lib) {
        const char* error = dlerror();
        gLibraryProblem = "the synthesiser library " + name + " cannot be loaded: " + (error ? error : "no reason given");
      }
    }
    if (!lib) return nullptr;
    auto* a = new FluidApi;
    std::string missing;
#define TW_FLUID_LOOKUP(name)                                            \
  a->name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  if (!a->name && missing.empty()) missing = #name;
    TW_FLUID_FUNCTIONS(TW_FLUID_LOOKUP)
#undef TW_FLUID_LOOKUP
    // Searched in the library and what it loaded, not in the program.
    a->omp_set_num_threads = reinterpret_cast<void (*)(int)>(dlsym(lib, "omp_set_num_threads"));
    a->new_fluid_defsfloader =
        reinterpret_cast<decltype(&::new_fluid_defsfloader)>(dlsym(lib, "new_fluid_defsfloader"));
    a->fluid_sfloader_set_callbacks =
        reinterpret_cast<decltype(&::fluid_sfloader_set_callbacks)>(dlsym(lib, "fluid_sfloader_set_callbacks"));
    a->fluid_synth_add_sfloader =
        reinterpret_cast<decltype(&::fluid_synth_add_sfloader)>(dlsym(lib, "fluid_synth_add_sfloader"));
    if (missing.empty()) return a;
    gLibraryProblem = "the synthesiser library " + name + " lacks the function " + missing;
    delete a;
    return nullptr;
  }();
  return api;
}

void SetProblem(SynthProblem* problem, bool noSoundFont, const std::string& text) {
  if (!problem) return;
  problem->noSoundFont = noSoundFont;
  problem->text = text;
}

void QuietLogs(const FluidApi& f) {
  static std::once_flag once;
  // Failures reach us as results; the library's own chatter stays off stderr.
  std::call_once(once, [&f] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      f.fluid_set_log_function(level, nullptr, nullptr);
  });
}

// FluidSynth reads a SoundFont's samples in an OpenMP team as wide as the
// machine; afterwards its idle workers spin, taking processor time from the
// frames for nothing. The team size is a setting of the thread that starts
// the team, and our code has no OpenMP of its own: loading on one thread
// keeps the library's pool from ever forming. A FluidSynth built without
// OpenMP brings no such runtime.
void LoadOnThisThreadAlone(const FluidApi& f) {
  if (f.omp_set_num_threads) f.omp_set_num_threads(1);
}

// Loading a large SoundFont takes seconds, and no call of the library stops
// it once begun: our own loader reads the file in pieces and fails the read
// once the load is to stop (a termination request, or the end of the
// process), so that no wait for a synth outlasts the run.
std::atomic<bool> gStopLoads{false};

bool LoadsStopping() { return gStopLoads.load(std::memory_order_relaxed) || TerminationSeen(); }

constexpr size_t kReadPiece = 1u << 20;

// The synth tries its loaders in turn, its own plain one after ours: the
// name ours is given ends in '/', which no other loader can open (the file
// is a regular file, never a folder), so that a load stopped by ours is not
// begun again by the next one. Our open takes the '/' off again.
std::string OwnLoaderName(const std::string& path) { return path + "/"; }

void* OwnLoaderOpen(const char* name) {
  std::string path = name ? name : "";
  if (path.empty() || path.back() != '/' || LoadsStopping()) return nullptr;
  path.pop_back();
  return OpenRegularFileStream(path, "rb");
}

int OwnLoaderRead(void* buf, fluid_long_long_t count, void* handle) {
  auto* out = static_cast<char*>(buf);
  while (count > 0) {
    if (LoadsStopping()) return FLUID_FAILED;
    const size_t n = static_cast<size_t>(std::min<fluid_long_long_t>(count, kReadPiece));
    if (std::fread(out, 1, n, static_cast<std::FILE*>(handle)) != n) return FLUID_FAILED;
    out += n;
    count -= static_cast<fluid_long_long_t>(n);
  }
  return FLUID_OK;
}

int OwnLoaderSeek(void* handle, fluid_long_long_t offset, int origin) {
  return ::fseeko(static_cast<std::FILE*>(handle), static_cast<off_t>(offset), origin) == 0 ? FLUID_OK
                                                                                            : FLUID_FAILED;
}

fluid_long_long_t OwnLoaderTell(void* handle) { return ::ftello(static_cast<std::FILE*>(handle)); }

int OwnLoaderClose(void* handle) {
  return std::fclose(static_cast<std::FILE*>(handle)) == 0 ? FLUID_OK : FLUID_FAILED;
}

// Adds our loader to `synth` (which then owns it): false when the library
// has no such loader, and the plain name is loaded.
bool AddOwnLoader(const FluidApi& f, fluid_settings_t* settings, fluid_synth_t* synth) {
  if (!f.new_fluid_defsfloader || !f.fluid_sfloader_set_callbacks || !f.fluid_synth_add_sfloader) return false;
  fluid_sfloader_t* loader = f.new_fluid_defsfloader(settings);
  if (!loader) return false;
  const bool own = f.fluid_sfloader_set_callbacks(loader, OwnLoaderOpen, OwnLoaderRead, OwnLoaderSeek,
                                                  OwnLoaderTell, OwnLoaderClose) == FLUID_OK;
  // Held and freed by the synth either way; without our functions it is one
  // more plain loader, and the plain name is loaded.
  f.fluid_synth_add_sfloader(synth, loader);
  return own;
}

}  // namespace

struct FluidSynthOut::Impl {
  const FluidApi* f = nullptr;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  std::vector<uint8_t> file;  // the file player's MIDI data
  float level = 1.0f;
  float left[kChunk];
  float right[kChunk];
};

void SetSoundFontSystemSearch(bool enabled) {
  AudioLock lock(AudioMutex());
  gSystemSearch = enabled;
}

void SetSoundFontSetting(const std::string& hostPath) {
  AudioLock lock(AudioMutex());
  gSetting = hostPath;
}

std::vector<std::string> SoundFontCandidates() {
  std::vector<std::string> list;
  auto add = [&](const std::string& p) {
    if (IsFile(p) && std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
  };
  bool system = true;
  {
    AudioLock lock(AudioMutex());
    if (!gSetting.empty()) {
      add(gSetting);
    } else if (const char* env = std::getenv("TW_SOUNDFONT")) {
      add(env);
    }
    system = gSystemSearch;
  }
  std::vector<std::string> local;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".sf2" && e.is_regular_file(ec)) local.push_back(e.path().string());
  }
  std::sort(local.begin(), local.end());
  for (const auto& p : local) add(p);
  if (!system) return list;
  if (const FluidApi* f = Fluid()) {
    QuietLogs(*f);
    std::lock_guard<std::mutex> setup(SdlAudioSetupMutex());
    if (fluid_settings_t* s = f->new_fluid_settings()) {
      char* def = nullptr;
      if (f->fluid_settings_getstr_default(s, "synth.default-soundfont", &def) == FLUID_OK && def) add(def);
      f->delete_fluid_settings(s);
    }
  }
  for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                        "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2",
                        "/usr/share/soundfonts/FluidR3_GM.sf2"})
    add(p);
  return list;
}

std::unique_ptr<FluidSynthOut> FluidSynthOut::Create(SynthProblem* problem) {
  SetProblem(problem, false, std::string());
  const FluidApi* f = Fluid();
  if (!f) {
    SetProblem(problem, false, gLibraryProblem);
    return nullptr;
  }
  QuietLogs(*f);
  const std::vector<std::string> candidates = SoundFontCandidates();
  if (candidates.empty()) {
    SetProblem(problem, true, "no SoundFont found");
    return nullptr;
  }
  const std::string library = "the synthesiser library " + LibraryName();
  std::unique_ptr<FluidSynthOut> out(new FluidSynthOut);
  out->m_impl = std::make_unique<Impl>();
  Impl& m = *out->m_impl;
  m.f = f;
  {
    std::lock_guard<std::mutex> setup(SdlAudioSetupMutex());
    m.settings = f->new_fluid_settings();
  }
  if (!m.settings) {
    SetProblem(problem, false, library + " made no settings (new_fluid_settings failed)");
    return nullptr;
  }
  f->fluid_settings_setnum(m.settings, "synth.sample-rate", kMixRate);
  f->fluid_settings_setnum(m.settings, "synth.gain", kBaseGain);
  // The file player advances with our rendering calls only, never by a timer.
  f->fluid_settings_setstr(m.settings, "player.timing-source", "sample");
  m.synth = f->new_fluid_synth(m.settings);
  if (!m.synth) {
    SetProblem(problem, false, library + " made no synthesiser (new_fluid_synth failed)");
    return nullptr;
  }
  LoadOnThisThreadAlone(*f);
  const bool own = AddOwnLoader(*f, m.settings, m.synth);
  for (const std::string& sf : candidates) {
    if (f->fluid_synth_sfload(m.synth, (own ? OwnLoaderName(sf) : sf).c_str(), 1) != FLUID_FAILED) {
      out->m_soundFont = sf;
      break;
    }
    if (LoadsStopping()) {
      SetProblem(problem, false, "the load of the SoundFont " + sf + " was stopped: the run ends");
      return nullptr;
    }
  }
  if (out->m_soundFont.empty()) {
    std::string tried;
    for (const std::string& sf : candidates) tried += (tried.empty() ? "" : ", ") + sf;
    SetProblem(problem, false, library + " loaded none of the SoundFonts " + tried);
    return nullptr;
  }
  GetMixer().AddSource(out.get());
  return out;
}

FluidSynthOut::~FluidSynthOut() {
  AudioLock lock(AudioMutex());
  GetMixer().RemoveSource(this);
  if (!m_impl) return;
  DeletePlayer();
  if (m_impl->synth) m_impl->f->delete_fluid_synth(m_impl->synth);
  if (m_impl->settings) m_impl->f->delete_fluid_settings(m_impl->settings);
}

void FluidSynthOut::SetClock(MidiClock* clock) {
  AudioLock lock(AudioMutex());
  m_clock = clock;
}

void FluidSynthOut::SetLevel(float level) {
  AudioLock lock(AudioMutex());
  m_impl->level = std::max(level, 0.0f);
  m_impl->f->fluid_synth_set_gain(m_impl->synth, kBaseGain * m_impl->level);
}

void FluidSynthOut::DeletePlayer() {
  if (!m_impl->player) return;
  m_impl->f->fluid_player_stop(m_impl->player);
  m_impl->f->delete_fluid_player(m_impl->player);
  m_impl->player = nullptr;
}

bool FluidSynthOut::PlayFile(std::vector<uint8_t> bytes, bool loop, std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  const std::string library = "the synthesiser library " + LibraryName();
  AudioLock lock(AudioMutex());
  DeletePlayer();
  m_impl->f->fluid_synth_system_reset(m_impl->synth);
  // A looping piece keeps its controllers across the loop point.
  m_impl->f->fluid_settings_setint(m_impl->settings, "player.reset-synth", loop ? 0 : 1);
  m_impl->player = m_impl->f->new_fluid_player(m_impl->synth);
  if (!m_impl->player) return fail(library + " made no file player (new_fluid_player failed)");
  m_impl->file = std::move(bytes);
  if (m_impl->f->fluid_player_add_mem(m_impl->player, m_impl->file.data(), m_impl->file.size()) != FLUID_OK) {
    DeletePlayer();
    return fail(library + " refused the song (fluid_player_add_mem failed)");
  }
  m_impl->f->fluid_player_set_loop(m_impl->player, loop ? -1 : 1);
  if (m_impl->f->fluid_player_play(m_impl->player) != FLUID_OK) {
    DeletePlayer();
    return fail(library + " did not start the song (fluid_player_play failed)");
  }
  return true;
}

void FluidSynthOut::StopFile(bool pause) {
  AudioLock lock(AudioMutex());
  if (!m_impl->player) return;
  if (pause) {
    m_impl->f->fluid_player_stop(m_impl->player);
  } else {
    DeletePlayer();
  }
  m_impl->f->fluid_synth_all_notes_off(m_impl->synth, -1);
}

bool FluidSynthOut::FilePlaying() const {
  AudioLock lock(AudioMutex());
  return m_impl->player && m_impl->f->fluid_player_get_status(m_impl->player) == FLUID_PLAYER_PLAYING;
}

void FluidSynthOut::ShortMessage(uint8_t status, uint8_t d1, uint8_t d2) {
  const FluidApi& f = *m_impl->f;
  fluid_synth_t* s = m_impl->synth;
  const int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: f.fluid_synth_noteoff(s, ch, d1 & 0x7F); break;
    case 0x90: f.fluid_synth_noteon(s, ch, d1 & 0x7F, d2 & 0x7F); break;
    case 0xA0: f.fluid_synth_key_pressure(s, ch, d1 & 0x7F, d2 & 0x7F); break;
    case 0xB0: f.fluid_synth_cc(s, ch, d1 & 0x7F, d2 & 0x7F); break;
    case 0xC0: f.fluid_synth_program_change(s, ch, d1 & 0x7F); break;
    case 0xD0: f.fluid_synth_channel_pressure(s, ch, d1 & 0x7F); break;
    case 0xE0: f.fluid_synth_pitch_bend(s, ch, (d1 & 0x7F) | ((d2 & 0x7F) << 7)); break;
    default: break;
  }
}

void FluidSynthOut::Sysex(const uint8_t* data, int length) {
  if (length > 0)
    m_impl->f->fluid_synth_sysex(m_impl->synth, reinterpret_cast<const char*>(data), length, nullptr, nullptr, nullptr,
                                 0);
}

void FluidSynthOut::AllNotesOff() { m_impl->f->fluid_synth_all_notes_off(m_impl->synth, -1); }

void FluidSynthOut::ResetSynth() { m_impl->f->fluid_synth_system_reset(m_impl->synth); }

void FluidSynthOut::Mix(float* mix, int frames) {
  Impl& m = *m_impl;
  int done = 0;
  while (done < frames) {
    const int chunkEnd = done + std::min(frames - done, kChunk);
    if (m_clock) m_clock->BeginChunk();
    while (done < chunkEnd) {
      int n = chunkEnd - done;
      if (m_clock) n = std::clamp(m_clock->Step(n, *this), 1, n);
      m.f->fluid_synth_write_float(m.synth, n, m.left, 0, 1, m.right, 0, 1);
      float* out = mix + done * 2;
      for (int i = 0; i < n; ++i) {
        out[i * 2] += m.left[i] * 32768.0f;
        out[i * 2 + 1] += m.right[i] * 32768.0f;
      }
      done += n;
    }
  }
}

namespace {
// Guarded by the audio lock; never destroyed by a static destructor, since the
// music manager's own static destructor may still reach for it.
FluidSynthOut* gSequencerSynth = nullptr;
bool gPreparing = false;               // audio lock: a preparation runs
MidiClock* gPendingClock = nullptr;    // audio lock: waits for that preparation
MidiClock* gOrphanedClock = nullptr;   // audio lock: waited for one that found no SoundFont
SynthProblem gLastProblem;             // audio lock: why the last attempt made no synth

std::condition_variable_any gPreparedCv;  // with the audio lock: a preparation ended

std::mutex gHoldMutex;
std::condition_variable gHoldCv;
bool gHold = false;

// The synth made ahead of its first use, on a worker of its own: loading a
// SoundFont takes tens of milliseconds, which no frame should wait for. At
// the process's end a load under way is stopped rather than waited for.
struct Preparation {
  SideJob job;
  ~Preparation() {
    gStopLoads.store(true, std::memory_order_relaxed);
    job.Join();
  }
};

SideJob& ThePreparation() {
  static Preparation p;
  return p.job;
}

// Under the audio lock.
void Connect(FluidSynthOut& synth, MidiClock* clock) {
  synth.ResetSynth();
  clock->Attached(synth);
  synth.SetClock(clock);
}

// The preparation's work: waits while a test holds it, makes the synth, and
// connects the clock that a request left waiting for it.
void MakeSequencerSynthAhead() {
  {
    std::unique_lock<std::mutex> hold(gHoldMutex);
    gHoldCv.wait(hold, [] { return !gHold; });
  }
  std::unique_ptr<FluidSynthOut> made;
  SynthProblem problem;
  try {
    made = FluidSynthOut::Create(&problem);
  } catch (...) {
    // Out of memory while loading: the next request tries again.
  }
  AudioLock audio(AudioMutex());
  if (!made) gLastProblem = problem;
  if (!gSequencerSynth) gSequencerSynth = made.release();
  gPreparing = false;
  if (gPendingClock) {
    if (gSequencerSynth)
      Connect(*gSequencerSynth, gPendingClock);
    else
      gOrphanedClock = gPendingClock;
    gPendingClock = nullptr;
  }
  gPreparedCv.notify_all();
}

}  // namespace

void PrepareSequencerSynth() {
  {
    AudioLock lock(AudioMutex());
    if (gSequencerSynth || gPreparing) return;
    gPreparing = true;
  }
  ThePreparation().Join();  // one that ended without a synth, not yet collected
  bool started = false;
  try {
    started = ThePreparation().Start(MakeSequencerSynthAhead);
  } catch (...) {
    // No thread to be had: the first request loads the synth itself.
  }
  if (!started) {
    AudioLock lock(AudioMutex());
    gPreparing = false;
  }
}

FluidSynthOut* SequencerSynth(SynthProblem* problem) {
  SetProblem(problem, false, std::string());
  // A request that comes sooner than the preparation's end takes its result
  // instead of loading a second one.
  ThePreparation().Join();
  {
    AudioLock lock(AudioMutex());
    if (gSequencerSynth) return gSequencerSynth;
  }
  // Loading a SoundFont takes a while: the callback must not wait for it.
  SynthProblem why;
  std::unique_ptr<FluidSynthOut> made = FluidSynthOut::Create(&why);
  if (problem) *problem = why;
  AudioLock lock(AudioMutex());
  if (!made) gLastProblem = why;
  if (!gSequencerSynth) gSequencerSynth = made.release();
  return gSequencerSynth;
}

SynthProblem LastSequencerSynthProblem() {
  AudioLock lock(AudioMutex());
  return gLastProblem;
}

FluidSynthOut* SequencerSynthIfMade() {
  AudioLock lock(AudioMutex());
  return gSequencerSynth;
}

SequencerConnection ConnectSequencerClock(MidiClock* clock) {
  AudioLock lock(AudioMutex());
  if (gOrphanedClock == clock) gOrphanedClock = nullptr;
  if (gSequencerSynth) {
    if (gPendingClock == clock) gPendingClock = nullptr;
    Connect(*gSequencerSynth, clock);
    return SequencerConnection::kConnected;
  }
  if (gPreparing) {
    gPendingClock = clock;
    return SequencerConnection::kPending;
  }
  return SequencerConnection::kNoSynth;
}

void DisconnectSequencerClock(MidiClock* clock) {
  AudioLock lock(AudioMutex());
  if (gSequencerSynth && gSequencerSynth->Clock() == clock) {
    gSequencerSynth->AllNotesOff();
    gSequencerSynth->SetClock(nullptr);
  }
  if (gPendingClock == clock) gPendingClock = nullptr;
  if (gOrphanedClock == clock) gOrphanedClock = nullptr;
}

bool SequencerClockOrphaned(const MidiClock* clock) {
  AudioLock lock(AudioMutex());
  return clock && gOrphanedClock == clock;
}

void WaitForSequencerSynthPreparation() {
  {
    std::unique_lock<std::recursive_mutex> lock(AudioMutex());
    // The run's end comes first: a termination request (which also stops
    // the load) or this thread's quit ends the wait within a moment.
    while (gPreparing) {
      if (TerminationSeen() || CurrentThreadQuitRequested()) return;
      gPreparedCv.wait_for(lock, std::chrono::milliseconds(20));
    }
  }
  ThePreparation().Join();  // it has ended: only its thread is collected
}

void StopSequencerSynthPreparation() {
  gStopLoads.store(true, std::memory_order_relaxed);
  ThePreparation().Join();
}

void HoldSequencerSynthPreparation(bool hold) {
  {
    std::lock_guard<std::mutex> lock(gHoldMutex);
    gHold = hold;
  }
  gHoldCv.notify_all();
}

void ReleaseSequencerSynth() {
  ThePreparation().Join();
  AudioLock lock(AudioMutex());
  delete gSequencerSynth;
  gSequencerSynth = nullptr;
  gPendingClock = nullptr;
  gOrphanedClock = nullptr;
}

}  // namespace host

// FluidSynth loads a SoundFont's samples with OpenMP. Its runtime is not
// built for ThreadSanitizer, which then reports its own thread pool's
// hand-overs as races; the reports are about that library alone.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libgomp.so.1\n"; }
