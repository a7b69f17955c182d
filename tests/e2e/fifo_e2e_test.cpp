// Names that are not regular files. A FIFO in place of a file the player
// reads would make a plain open wait for a writer for ever: the player takes
// it as the file it cannot use, with that file's usual message, and ends in
// order. A FIFO given on the command line may be meant (a reader or writer
// comes later), so the player waits there, and a termination request ends
// that wait in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/minimal_project.h"
#include "host/wav_file.h"
#include "player_process.h"

namespace e2e_fifo_e2e_test {

using e2e::CopySample;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

bool IsFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void PutFifo(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

bool HaveSampleGame() { return std::filesystem::exists(std::string(TW_BUILD_DIR) + "/sample-game/data/System.dat"); }

// Each run would wait for ever before; a hang guard, generous for a slow
// machine, but short of the five minutes a run that shows frames is given.
constexpr std::chrono::seconds kGuard(120);

TEST(FifoE2E, AFifoInPlaceOfAFileIsRefusedAsThatFile) {
  struct Case {
    const char* fifo;  // host path in the project
    bool sample;       // the sample game (stages, music, saves) or the minimal project
    std::vector<std::string> args;
    const char* input;    // an input script, or null
    const char* answers;  // the file dialog's answers, or null
    const char* said;     // in the report log or on standard error; empty: nothing to look for
    int status;
  } cases[] = {
      // Read at start-up; a FIFO is no file, as a missing one.
      {"user_data/Option.dat", false, {}, nullptr, nullptr, "", 0},
      {"user_data/Window.dat", false, {}, nullptr, nullptr, "", 0},
      {"user_data/KeyConfig.dat", false, {}, nullptr, nullptr, "", 0},
      {"System.ini", false, {}, nullptr, nullptr, "System.ini の読み込みに失敗しました！", 0},
      {"data/System.dat", false, {}, nullptr, nullptr, "data/System.dat の読み込みに失敗…", 1},
      {"bmp/Title.bmp", false, {}, nullptr, nullptr, "bmp/Title.bmp の読み込みに失敗！", 1},
      {"Report_Game.txt", false, {}, nullptr, nullptr, "cannot create the report log", 1},
      // The title's music (read whether or not anyone hears it).
      {"bgm/Title.ogg", true, {}, nullptr, nullptr, "", 0},
      // A stage named at start is there but cannot be read: the stage
      // loader's message, as for a folder under its name.
      {"data/stg4/w01-1.stg4_816", true, {"data/stg4/w01-1.stg4_816"}, nullptr, nullptr,
       "ステージファイル data/stg4/w01-1.stg4_816 の読み込みに失敗しました！", 1},
      // The title's list of saves (Continue), read when it opens.
      {"user_data/story/Story01.dat", true, {}, "20 down\n21\n24 b1\n25\n", nullptr, "", 0},
      // The stage's ranking, read as a stage chosen by file starts.
      {"user_data/free/goal.rkg", true, {}, "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n",
       "type goal.stg4_816\nkey enter\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    if (c.sample && !HaveSampleGame()) continue;
    TempDir dir;
    if (c.sample) CopySample(dir);
    else fixture::WriteMinimalProject(dir.path());
    PutFifo(dir / c.fifo);
    std::vector<std::string> args = {"--headless", "--frames", c.input ? "45" : "3"};
    if (c.input) {
      std::ofstream(dir / "input.txt") << c.input;
      args.insert(args.end(), {"--input", dir / "input.txt"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env;
    if (c.answers) {
      std::ofstream(dir / "answers") << c.answers;
      env.push_back("TW_DIALOG_SCRIPT=" + (dir / "answers"));
    }
    PlayerProcess p(dir.path(), args, env);
    EXPECT_EQ(p.Wait(kGuard), c.status) << p.Stderr();
    // (Never read through a FIFO here: the test would wait for a writer.)
    const std::string log = dir / "Report_Game.txt";
    const std::string said = (IsFifo(log) ? std::string() : ReadFile(log)) + p.Stderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find("ERROR: AddressSanitizer"), std::string::npos);
    // Nothing was written over it, nor set aside.
    EXPECT_TRUE(IsFifo(dir / c.fifo));
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(c.fifo) + ".set-aside")));
  }
}

// The input script may be a FIFO whose writer comes later: it is read before
// anything starts, and the player says that it waits for the writer, as it
// says for an output's reader. The writer's script is then read (here one
// that is no script: refused with its line, status 2); a termination request
// while the player waits ends the run in order, naming each output it was
// asked for and did not make, then by the signal.
TEST(FifoE2E, AnInputFifoWaitsForItsWriterAndSaysSo) {
  for (const bool writerComes : {true, false}) {
    SCOPED_TRACE(writerComes ? "a writer comes" : "a termination request comes");
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    PutFifo(dir / "pipe");
    const std::vector<std::string> outputs = {dir / "shot.png", dir / "at.png", dir / "rec.wav"};
    PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--input", dir / "pipe", "--screenshot", outputs[0],
                                 "--screenshot-at", "2", outputs[1], "--audio-out", outputs[2]});
    const std::string said = "tumblewright: waiting for a writer of " + (dir / "pipe") + "\n";
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (p.Stderr().find(said) == std::string::npos && p.Running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(p.Running()) << p.Stderr();
    ASSERT_NE(p.Stderr().find(said), std::string::npos) << p.Stderr();
    if (writerComes) {
      std::ofstream(dir / "pipe") << "# the script\nsoon left\n";
      EXPECT_EQ(p.Wait(kGuard), 2) << p.Stderr();
      EXPECT_NE(p.Stderr().find((dir / "pipe") + ": line 2: a line starts with its frame number"), std::string::npos)
          << p.Stderr();
    } else {
      p.Signal(SIGTERM);
      EXPECT_EQ(p.Wait(kGuard), 128 + SIGTERM) << p.Stderr();
      for (const std::string& file : outputs) {
        EXPECT_NE(p.Stderr().find(file + ": not written: the run was asked to end before it started"),
                  std::string::npos)
            << p.Stderr();
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
      }
    }
    // Said once, however long the wait.
    const std::string err = p.Stderr();
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    EXPECT_EQ(err.find("ERROR: AddressSanitizer"), std::string::npos) << err;
  }
}

// The test's end of an output FIFO: opened before the player starts, so the
// player finds its reader there at once; the pipe holds one page, so that
// every output (a picture, a recording) is larger than the pipe.
class PipeReader {
 public:
  explicit PipeReader(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0) ::fcntl(m_fd, F_SETPIPE_SZ, 4096);
  }
  ~PipeReader() { Close(); }
  bool Open() const { return m_fd >= 0; }
  int Waiting() const {
    int n = 0;
    return m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &n) == 0 ? n : 0;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  // Reads what is there, up to `most` bytes; false at the end of what any
  // writer wrote.
  bool Drain(std::string& into, size_t most = 65536) {
    char buf[65536];
    const ssize_t n = ::read(m_fd, buf, std::min(most, sizeof buf));
    if (n > 0) into.append(buf, static_cast<size_t>(n));
    return n != 0;
  }

 private:
  int m_fd = -1;
};

// A minimal project in `dir` with a FIFO "pipe" beside it, and the headless
// run's arguments: "PIPE" stands for the FIFO, "FILE" for a regular file there.
std::vector<std::string> ProjectWithFifo(const TempDir& dir, const std::vector<std::string>& given) {
  fixture::WriteMinimalProject(dir.path());
  PutFifo(dir / "pipe");
  std::vector<std::string> args = {"--headless"};
  for (const std::string& a : given) args.push_back(a == "PIPE" ? dir / "pipe" : a == "FILE" ? dir / "file" : a);
  return args;
}

// Until `done` says so, the run ends, or the guard runs out.
template <class Done>
bool WaitFor(PlayerProcess& p, Done done) {
  const auto until = std::chrono::steady_clock::now() + kGuard;
  while (!done()) {
    if (!p.Running() || std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Every output option, to a FIFO whose reader never comes, never reads or
// goes away after the first bytes. No wait holds the run for ever: a
// termination request ends it in order (the file said to be unwritten) and
// then by the signal, a reader that went away is a failed write (status 1,
// said, and never the signal's status). Without a request, a reader that takes nothing
// for seconds gets the output given up, said, and the game plays on to its
// last frame: a failed output (status 1).
TEST(FifoE2E, AnOutputPipeNeverHoldsTheRun) {
  enum Reader { kNoReader, kStalled, kGoesAway };
  constexpr int kSignalled = 128 + SIGTERM;  // as the caller sees a run ended by SIGTERM
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "PIPE" stands for the FIFO
    Reader reader;
    int status;
    const char* said;
    bool byItself = false;  // no termination request: the run ends at its frame limit
  } cases[] = {
      // The last frame at the end, written by the window thread.
      {"--screenshot, no reader", {"--frames", "3", "--screenshot", "PIPE"}, kNoReader, kSignalled,
       "not written: no reader came"},
      {"--screenshot, stalled", {"--frames", "3", "--screenshot", "PIPE"}, kStalled, kSignalled, "left unfinished"},
      {"--screenshot, gone", {"--frames", "3", "--screenshot", "PIPE"}, kGoesAway, 1, "the reader went away"},
      // A frame during the run, written by the game thread, which the
      // shutdown joins.
      {"--screenshot-at, no reader", {"--frames", "100000", "--screenshot-at", "2", "PIPE"}, kNoReader, kSignalled,
       "not written: no reader came"},
      {"--screenshot-at, stalled", {"--frames", "100000", "--screenshot-at", "2", "PIPE"}, kStalled, kSignalled,
       "left unfinished"},
      {"--screenshot-at, gone", {"--frames", "6", "--screenshot-at", "2", "PIPE"}, kGoesAway, 1,
       "the reader went away"},
      // The recording: opened before the project loads, written every frame
      // by the game thread while other threads play sounds.
      {"--audio-out, no reader", {"--frames", "3", "--audio-out", "PIPE"}, kNoReader, kSignalled,
       "not written: no reader came"},
      {"--audio-out, stalled", {"--frames", "100000", "--audio-out", "PIPE"}, kStalled, kSignalled, "left unfinished"},
      {"--audio-out, gone", {"--frames", "30", "--audio-out", "PIPE"}, kGoesAway, 1, "the reader went away"},
      // Nobody asks the run to end.
      {"--screenshot, no reader, by itself", {"--frames", "30", "--screenshot", "PIPE"}, kNoReader, 1,
       "not written: no reader came", true},
      {"--screenshot-at, no reader, by itself", {"--frames", "30", "--screenshot-at", "2", "PIPE"}, kNoReader, 1,
       "not written: no reader came", true},
      {"--audio-out, stalled, by itself", {"--frames", "30", "--audio-out", "PIPE"}, kStalled, 1, "left unfinished",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string fifo = dir / "pipe";
    const std::vector<std::string> args = ProjectWithFifo(dir, c.args);
    PipeReader reader(c.reader == kNoReader ? std::string() : fifo);
    ASSERT_EQ(reader.Open(), c.reader != kNoReader);
    PlayerProcess p(dir.path(), args);
    const bool recording = c.args[2] == "--audio-out";
    if (c.byItself) {
      EXPECT_EQ(p.Wait(kGuard), c.status) << p.Stderr();
      EXPECT_NE(p.Stderr().find(fifo + ": " + c.said), std::string::npos) << p.Stderr();
      EXPECT_EQ(p.Frames(), std::stol(c.args[1])) << p.Stderr();
      continue;
    }
    if (c.reader == kNoReader) {
      ASSERT_TRUE(WaitFor(p, [&] { return p.Stderr().find("waiting for a reader of " + fifo) != std::string::npos; }))
          << p.Stderr();
    } else if (!recording) {
      // Bytes in the pipe: the picture is being written, and it is larger
      // than the pipe.
      ASSERT_TRUE(WaitFor(p, [&] { return reader.Waiting() > 0; })) << p.Stderr();
    } else {
      // The first frame's samples are in the pipe; the next frame's cannot
      // fit, so the game thread's next write waits on the pipe.
      ASSERT_TRUE(WaitFor(p, [&] { return p.Frames() >= 1; })) << p.Stderr();
      if (c.reader == kStalled) {
        // Held there: the presented frames stop growing. A fixed sleep could
        // end before a slow machine got there, and the run would end whole.
        long seen = -1;
        ASSERT_TRUE(WaitFor(p, [&] {
          const long now = p.Frames();
          const bool held = now == seen;
          seen = now;
          if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(600));
          return held;
        })) << p.Stderr();
      }
    }
    if (c.reader == kGoesAway) reader.Close();
    else p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(kGuard), c.status) << p.Stderr();
    EXPECT_NE(p.Stderr().find(fifo + ": " + c.said), std::string::npos) << p.Stderr();
    EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
  }
}

// A reader that reads gets the whole output, as a file would hold it.
TEST(FifoE2E, APipeOutputIsTheWholeFile) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "PIPE" the FIFO, "FILE" a regular file of the same output
    size_t size;                    // the output's size when it is known before; 0 when not
  } cases[] = {
      {"--screenshot", {"--frames", "3", "--screenshot", "PIPE", "--screenshot-at", "3", "FILE"}, 0},
      {"--screenshot-at", {"--frames", "4", "--screenshot-at", "2", "PIPE", "--screenshot-at", "2", "FILE"}, 0},
      // A header and one game frame (1/60 s at 44100 Hz) of 16-bit stereo per
      // frame shown.
      {"--audio-out", {"--frames", "30", "--audio-out", "PIPE"}, 44 + 30 * 735 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string fifo = dir / "pipe";
    const std::vector<std::string> args = ProjectWithFifo(dir, c.args);
    PipeReader reader(fifo);
    ASSERT_TRUE(reader.Open());
    std::string got;
    std::atomic<bool> ended{false};
    std::thread reading([&] {
      // Before the player opens its end there is no writer and a read finds
      // nothing: the end of the output is the end of the run.
      while (reader.Drain(got) || !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    PlayerProcess p(dir.path(), args);
    const int status = p.Wait(kGuard);
    ended = true;
    reading.join();
    EXPECT_EQ(status, 0) << p.Stderr();
    if (c.size) {
      // A pipe cannot be gone back into to finish the header, so it says
      // "to the end", and a reader takes the whole recording from it.
      EXPECT_EQ(got.size(), c.size);
      host::WavPcm pcm;
      ASSERT_EQ(host::ParseWav(reinterpret_cast<const uint8_t*>(got.data()), got.size(), pcm), host::WavError::kNone);
      EXPECT_EQ(pcm.channels, 2);
      EXPECT_EQ(pcm.rate, 44100);
      EXPECT_EQ(pcm.bits, 16);
      EXPECT_EQ(pcm.data.size(), c.size - 44);
      EXPECT_EQ(got.substr(4, 4), "\xFF\xFF\xFF\xFF");
      EXPECT_EQ(got.substr(40, 4), "\xFF\xFF\xFF\xFF");
    } else {
      EXPECT_GT(got.size(), 8u);
      EXPECT_EQ(got, ReadFile(dir / "file"));
    }
  }
}

// A reader that takes 40 bytes every tenth of a second through a one-page
// pipe. The pipe frees room only once a whole page has been read, so the
// recording's writes find no room for about seven seconds at a time while the
// reader goes on reading: it still gets the whole recording, and the run ends
// well. (Three frames take it about 22 seconds.)
TEST(FifoE2E, AReaderThatKeepsReadingSlowlyGetsTheWholeRecording) {
  constexpr int kFrames = 3;
  constexpr size_t kSize = 44 + kFrames * 735 * 4;  // the header and 16-bit stereo frames of 1/60 s at 44100 Hz
  TempDir dir;
  const std::string fifo = dir / "pipe";
  const std::vector<std::string> args = ProjectWithFifo(dir, {"--frames", std::to_string(kFrames), "--audio-out", "PIPE"});
  PipeReader reader(fifo);
  ASSERT_TRUE(reader.Open());
  std::string got;
  std::atomic<bool> ended{false};
  std::thread reading([&] {
    while (reader.Drain(got, 40) || !ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  PlayerProcess p(dir.path(), args);
  const int status = p.Wait(kGuard);
  ended = true;
  reading.join();
  EXPECT_EQ(status, 0) << p.Stderr();
  EXPECT_EQ(p.Stderr().find(fifo + ":"), std::string::npos) << p.Stderr();
  EXPECT_EQ(got.size(), kSize);
  host::WavPcm pcm;
  ASSERT_EQ(host::ParseWav(reinterpret_cast<const uint8_t*>(got.data()), got.size(), pcm), host::WavError::kNone);
  EXPECT_EQ(pcm.data.size(), kSize - 44);
}

// A reader that takes one byte every half second through a one-page pipe
// keeps the recording's stall rule satisfied for ever (each byte taken is
// progress), but not a run asked to end: one termination request gives the
// recording up about a second later, and the run ends in order, saying so,
// then by the signal.
TEST(FifoE2E, ATerminationEndsARunWhoseReaderTrickles) {
  TempDir dir;
  const std::string fifo = dir / "pipe";
  const std::vector<std::string> args = ProjectWithFifo(dir, {"--frames", "100000", "--audio-out", "PIPE"});
  PipeReader reader(fifo);
  ASSERT_TRUE(reader.Open());
  std::atomic<size_t> taken{0};
  std::atomic<bool> ended{false};
  std::thread reading([&] {
    std::string got;
    // Once the run is over, what is left in the pipe is taken at once.
    while (reader.Drain(got, ended ? 65536 : 1) || !ended) {
      taken = got.size();
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  PlayerProcess p(dir.path(), args);
  // Held in a write: the presented frames stop growing while the reader reads.
  long seen = -1;
  const bool held = WaitFor(p, [&] {
    const long now = p.Frames();
    const bool same = now >= 1 && now == seen;
    seen = now;
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return same;
  });
  if (held) {
    // A few bytes taken since, so that the reader is seen to read.
    const size_t before = taken;
    WaitFor(p, [&] { return taken >= before + 3; });
    const auto signalled = std::chrono::steady_clock::now();
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(kGuard), 128 + SIGTERM) << p.Stderr();
    // About a second asked for: a bound well short of the 5 s stall rule, so
    // that neither the trickle nor that rule could have ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3)) << p.Stderr();
  } else {
    ADD_FAILURE() << "the recording never waited on the pipe\n" << p.Stderr();
  }
  ended = true;
  reading.join();
  EXPECT_NE(p.Stderr().find(fifo + ": left unfinished: the run ended"), std::string::npos) << p.Stderr();
  EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
}

// Two outputs waiting when the run is asked to end, one after the other: the
// recording, held by a reader that never reads, then the last screenshot,
// to a FIFO that no reader opens. The request's one second bounds both
// together: each counting its own second from when it first saw the request
// would end the run two seconds after it.
TEST(FifoE2E, ATerminationEndsEveryWaitingOutputWithinASecond) {
  TempDir dir;
  const std::string recording = dir / "pipe", shot = dir / "shot";
  const std::vector<std::string> args =
      ProjectWithFifo(dir, {"--frames", "100000", "--audio-out", "PIPE", "--screenshot", shot});
  PutFifo(shot);
  PipeReader reader(recording);
  ASSERT_TRUE(reader.Open());
  PlayerProcess p(dir.path(), args);
  // Held in a write: the presented frames stop growing.
  long seen = -1;
  ASSERT_TRUE(WaitFor(p, [&] {
    const long now = p.Frames();
    const bool held = now >= 1 && now == seen;
    seen = now;
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return held;
  })) << p.Stderr();
  const auto signalled = std::chrono::steady_clock::now();
  p.Signal(SIGTERM);
  // Timed to the words of the last output given up, the screenshot, which
  // waits after the recording: what follows them (the release of the run, a
  // sanitizer's own end) is no wait on an output, and on a busy machine it
  // can take more than the half second left.
  const std::string last = shot + ": not written: no reader came before the run ended";
  WaitFor(p, [&] { return p.Stderr().find(last) != std::string::npos; });
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(1500)) << p.Stderr();
  EXPECT_EQ(p.Wait(kGuard), 128 + SIGTERM) << p.Stderr();
  EXPECT_NE(p.Stderr().find(recording + ": left unfinished: the run ended"), std::string::npos) << p.Stderr();
  EXPECT_NE(p.Stderr().find(last), std::string::npos) << p.Stderr();
  EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
}

}  // namespace e2e_fifo_e2e_test
