// Files a run is asked to write, and saves: what may be one, a wait on a
// FIFO that the end of the run gives up, what a write changes besides the
// bytes, and the temporary files a write leaves when it is killed.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/output_file.h"
#include "host/replacement.h"
#include "host/wav_file.h"

namespace host_output_file_test {

bool Ending() { return true; }
bool NotEnding() { return false; }

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw-output-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    ASSERT_EQ(mkfifo((m_dir + "/fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(m_dir + "/folder");
    std::ofstream(m_dir + "/old", std::ios::binary) << "a longer file than what replaces it";
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string Read(const std::string& name) const {
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string m_dir;
};

TEST_F(Output, WhatMayBeWritten) {
  const struct {
    std::string name;
    host::OutputStatus status;
    const char* error;  // part of the words, after the name
    host::EndingCheck ending = Ending;
  } cases[] = {
      {m_dir + "/new", host::OutputStatus::kDone, ""},
      {m_dir + "/old", host::OutputStatus::kDone, ""},  // emptied first
      {"/dev/null", host::OutputStatus::kDone, ""},
      {m_dir + "/folder", host::OutputStatus::kFailed, "not a file, a pipe or a character device"},
      {m_dir + "/no/such/new", host::OutputStatus::kFailed, "No such file or directory"},
      // No reader comes and the run is ending: the wait is given up.
      {m_dir + "/fifo", host::OutputStatus::kAbandoned, "no reader came before the run ended"},
      // No reader comes while the run goes on: given up all the same, after
      // a few seconds.
      {m_dir + "/fifo", host::OutputStatus::kStalled, "no reader came within", NotEnding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const host::OutputOutcome got = host::WriteOutputFile(c.name, "bytes", 5, c.ending);
    EXPECT_EQ(got.status, c.status);
    // The words name the file first.
    if (c.status != host::OutputStatus::kDone) {
      EXPECT_EQ(got.error.rfind(c.name + ": ", 0), 0u) << got.error;
    }
    EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    struct stat st;
    if (c.status == host::OutputStatus::kDone && ::stat(c.name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::ifstream in(c.name, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes");
    }
  }
}

// A recording finishes its header where the file can go back; on a device
// nothing is written out of place.
TEST_F(Output, ARecordingFinishesItsHeaderWhereItCan) {
  for (const std::string& name : {m_dir + "/out.wav", std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    host::WavWriter w(NotEnding);
    ASSERT_EQ(w.Open(name, 44100, 2), host::OutputStatus::kDone) << w.Error();
    const int16_t samples[8] = {1, -1, 2, -2, 3, -3, 4, -4};
    EXPECT_EQ(w.Write(samples, 4), host::OutputStatus::kDone);
    EXPECT_EQ(w.Close(), host::OutputStatus::kDone) << w.Error();
  }
  host::WavPcm pcm;
  ASSERT_EQ(host::ReadWavFile(m_dir + "/out.wav", pcm), host::WavError::kNone);
  EXPECT_EQ(pcm.data.size(), 16u);
  EXPECT_EQ(std::filesystem::file_size(m_dir + "/out.wav"), 44u + 16u);
}

// An existing file is replaced by a rename only where nothing but its bytes
// changes for anyone; otherwise it is written through its name, as shell
// redirection writes it. A dangling link names the file to create.
TEST_F(Output, AWriteChangesOnlyTheBytes) {
  const std::string d = m_dir + "/";
  std::ofstream(d + "linked", std::ios::binary) << "old bytes";
  ASSERT_EQ(::link((d + "linked").c_str(), (d + "other-name").c_str()), 0);
  ASSERT_EQ(::symlink("made-by-link", (d + "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("old", (d + "to-old").c_str()), 0);
  std::ofstream(d + "theirs", std::ios::binary) << "old bytes";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((d + "theirs").c_str(), 65534, 65534), 0);
  }
  std::ofstream(d + "open", std::ios::binary) << "old bytes";
  const int held = ::open((d + "open").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);

  const struct {
    std::string written;  // the name given
    std::string changed;  // the file that must hold the bytes after
    std::string also;     // another name that must show them too, or ""
    std::string link;     // a name that must still be a link, or ""
    bool inPlace;         // the same file after, with its owner
  } cases[] = {
      {d + "linked", "linked", "other-name", "", true},
      {d + "dangling", "made-by-link", "", "dangling", false},
      {d + "to-old", "old", "", "to-old", false},
      {d + "theirs", "theirs", "", "", root},  // without root, the user's own
      {"/proc/self/fd/" + std::to_string(held), "open", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    struct stat before = {};
    ::stat((d + c.changed).c_str(), &before);
    const host::OutputOutcome got = host::WriteOutputFile(c.written, "bytes", 5, NotEnding);
    ASSERT_EQ(got.status, host::OutputStatus::kDone) << got.error;
    EXPECT_EQ(Read(c.changed), "bytes");
    if (!c.also.empty()) {
      EXPECT_EQ(Read(c.also), "bytes");
    }
    struct stat st;
    if (!c.link.empty()) {
      EXPECT_TRUE(::lstat((d + c.link).c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    }
    ASSERT_EQ(::stat((d + c.changed).c_str(), &st), 0);
    if (c.inPlace) {
      EXPECT_EQ(st.st_ino, before.st_ino);
      EXPECT_EQ(st.st_uid, before.st_uid);
    }
  }
  struct stat st;
  ASSERT_EQ(::fstat(held, &st), 0);
  EXPECT_EQ(st.st_size, 5);  // the descriptor's file, not a new one under its name
  ::close(held);
  if (root) {
    ASSERT_EQ(::stat((d + "theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
  }
  // Nothing left beside them.
  for (const auto& e : std::filesystem::directory_iterator(m_dir))
    EXPECT_NE(e.path().filename().string().rfind(".tumblewright-", 0), 0u) << e.path();
}

// A save replaces its file by a rename whatever else the file carries (a
// save cut short is the worst loss), and keeps what the user set on it: its
// permissions and group, and a symbolic link that keeps it elsewhere (a
// synced folder), which stays while the file it names is replaced. A
// dangling link names the file to create. A file with a second hard link is
// split from it: the other name keeps the old bytes.
TEST_F(Output, ASaveKeepsWhatTheUserSetOnIt) {
  const std::string d = m_dir + "/";
  constexpr gid_t kNoGroup = static_cast<gid_t>(-1);
  // A group the user may give a file, other than the one a new file gets.
  gid_t other = kNoGroup;
  if (::geteuid() == 0) {
    other = 65534;
  } else {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
      if (groups[i] != ::getegid()) other = groups[i];
  }
  ASSERT_TRUE(std::filesystem::create_directories(d + "synced/deep"));
  auto make = [&](const std::string& name, mode_t mode, gid_t group) {
    std::ofstream(d + name, std::ios::binary) << "old bytes";
    if (group != kNoGroup) {
      ASSERT_EQ(::chown((d + name).c_str(), static_cast<uid_t>(-1), group), 0);
    }
    ASSERT_EQ(::chmod((d + name).c_str(), mode), 0);
  };
  auto link = [&](const std::string& to, const std::string& name) {
    ASSERT_EQ(::symlink(to.c_str(), (d + name).c_str()), 0) << name;
  };
  make("private.dat", 0600, kNoGroup);
  make("synced/rel.dat", 0600, kNoGroup);
  link("synced/rel.dat", "rel.dat");
  make("synced/abs.dat", 0640, kNoGroup);
  link(d + "synced/abs.dat", "abs.dat");
  make("synced/deep/chain.dat", 0600, kNoGroup);
  link("synced/hop", "chain.dat");
  link("deep/chain.dat", "synced/hop");  // relative to the folder of the link
  link("synced/new.dat", "dangling.dat");
  if (other != kNoGroup) make("grouped.dat", 02640, other);
  make("linked.dat", 0644, kNoGroup);
  ASSERT_EQ(::link((d + "linked.dat").c_str(), (d + "other-name.dat").c_str()), 0);

  const struct {
    std::string saved;               // the name given
    std::string changed;             // the file that must hold the new bytes
    mode_t mode;                     // its permissions after, or 0 for a new file's
    gid_t group;                     // its group after, or kNoGroup
    std::vector<std::string> links;  // names that must still be links to it
    std::string old;                 // a name that must keep the old bytes, or ""
  } cases[] = {
      {"private.dat", "private.dat", 0600, kNoGroup, {}, ""},
      {"rel.dat", "synced/rel.dat", 0600, kNoGroup, {"rel.dat"}, ""},
      {"abs.dat", "synced/abs.dat", 0640, kNoGroup, {"abs.dat"}, ""},
      {"chain.dat", "synced/deep/chain.dat", 0600, kNoGroup, {"chain.dat", "synced/hop"}, ""},
      {"dangling.dat", "synced/new.dat", 0, kNoGroup, {"dangling.dat"}, ""},
      {"grouped.dat", "grouped.dat", 02640, other, {}, ""},
      {"linked.dat", "linked.dat", 0644, kNoGroup, {}, "other-name.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    if (c.group == kNoGroup && c.saved == "grouped.dat") continue;  // no second group to give
    ASSERT_TRUE(host::ReplaceFile(d + c.saved, {{"new bytes", 9}}));
    EXPECT_EQ(Read(c.changed), "new bytes");
    struct stat st;
    ASSERT_EQ(::lstat((d + c.changed).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (c.mode != 0) {
      EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
    }
    if (c.group != kNoGroup) {
      EXPECT_EQ(st.st_gid, c.group);
    }
    for (const std::string& l : c.links) {
      struct stat ls, through;
      EXPECT_TRUE(::lstat((d + l).c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) << l;
      EXPECT_TRUE(::stat((d + l).c_str(), &through) == 0 && through.st_ino == st.st_ino) << l;
    }
    if (!c.old.empty()) {
      EXPECT_EQ(Read(c.old), "old bytes");
    }
  }
  // Nothing left beside them.
  for (const std::string& folder : {m_dir, d + "synced", d + "synced/deep"})
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_NE(e.path().filename().string().rfind(".tumblewright-", 0), 0u) << e.path();
}

// A user's own file in a folder the user may not write (here root's, the
// user a forked child that gave up root) is written, by its name and
// through /dev/stdout; a new name there is refused, blamed on the folder.
TEST_F(Output, AUsersFileInAFolderTheUserCannotWrite) {
#if defined(__SANITIZE_THREAD__)
  // A forked child ends with the thread sanitizer's report of the threads
  // its parent had not joined yet; the code here runs one thread.
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  constexpr uid_t kUser = 65534;
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? kUser : ::geteuid();
  const std::string ro = m_dir + "/ro";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_TRUE(std::filesystem::create_directory(ro));
  for (const char* name : {"a.png", "b.png"}) {
    const std::string path = ro + "/" + name;
    std::ofstream(path, std::ios::binary) << "old bytes";
    ASSERT_EQ(::chown(path.c_str(), user, static_cast<gid_t>(-1)), 0);
  }
  // Root's folder (755) for a child that gives up root; without root, a
  // folder of the user's that the user made read-only.
  ASSERT_EQ(::chmod(ro.c_str(), root ? 0755 : 0555), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgid(kUser) != 0 || ::setuid(kUser) != 0)) ::_exit(10);
    ::prctl(PR_SET_DUMPABLE, 1);  // as any process of the user's: its /proc entries its own
    int failed = 0;
    if (host::WriteOutputFile(ro + "/a.png", "bytes", 5, NotEnding).status != host::OutputStatus::kDone) failed |= 1;
    const int fd = ::open((ro + "/b.png").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);  // the shell's "> ro/b.png"
    if (fd < 0 || ::dup2(fd, 1) != 1) ::_exit(11);
    if (host::WriteOutputFile("/dev/stdout", "bytes", 5, NotEnding).status != host::OutputStatus::kDone) failed |= 2;
    const host::OutputOutcome fresh = host::WriteOutputFile(ro + "/c.png", "bytes", 5, NotEnding);
    if (fresh.status != host::OutputStatus::kFailed || fresh.error != ro + "/c.png: Permission denied") failed |= 4;
    ::_exit(failed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(ro.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: by name, 2: through /dev/stdout, 4: a new name, 10-11: set-up";
  EXPECT_EQ(Read("ro/a.png"), "bytes");
  EXPECT_EQ(Read("ro/b.png"), "bytes");
  EXPECT_FALSE(std::filesystem::exists(ro + "/c.png"));
}

// A save the user may not write is refused, as writing it would be. One
// whose group the user may not give (root's, the user a forked child that
// gave up root) is saved all the same, by rename, with its permissions but
// the set-group-ID bit, which would lend the user's group the file's rights.
TEST_F(Output, ASaveTheUserMayNotWriteOrGiveItsGroup) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  constexpr uid_t kUser = 65534;
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? kUser : ::geteuid();
  const std::string mine = m_dir + "/mine";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_TRUE(std::filesystem::create_directory(mine));
  ASSERT_EQ(::chown(mine.c_str(), user, static_cast<gid_t>(-1)), 0);
  for (const char* name : {"read-only.dat", "roots-group.dat"}) {
    std::ofstream(mine + "/" + name, std::ios::binary) << "old bytes";
    ASSERT_EQ(::chown((mine + "/" + name).c_str(), user, root ? 0 : static_cast<gid_t>(-1)), 0);
  }
  ASSERT_EQ(::chmod((mine + "/read-only.dat").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((mine + "/roots-group.dat").c_str(), 02664), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0)) ::_exit(10);
    int failed = 0;
    if (host::ReplaceFile(mine + "/read-only.dat", {{"new bytes", 9}})) failed |= 1;
    if (root && !host::ReplaceFile(mine + "/roots-group.dat", {{"new bytes", 9}})) failed |= 2;
    ::_exit(failed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read-only file saved, 2: the file of root's group not saved, 10: set-up";
  EXPECT_EQ(Read("mine/read-only.dat"), "old bytes");
  if (root) {
    EXPECT_EQ(Read("mine/roots-group.dat"), "new bytes");
    struct stat st;
    ASSERT_EQ(::stat((mine + "/roots-group.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kUser);
    EXPECT_EQ(st.st_mode & 07777, 0664u) << std::oct << (st.st_mode & 07777);
  }
  for (const auto& e : std::filesystem::directory_iterator(mine))
    EXPECT_NE(e.path().filename().string().rfind(".tumblewright-", 0), 0u) << e.path();
}

// What a file carries besides its bytes (an extended attribute, an ACL,
// which is one) stays with it: a file that has any is written in place, as
// a rename would put a new file without them under its name.
TEST_F(Output, AFileKeepsItsExtendedAttributes) {
  const std::string shot = m_dir + "/shot.png";
  std::ofstream(shot, std::ios::binary) << "old bytes";
  if (::setxattr(shot.c_str(), "user.origin", "camera", 6, 0) != 0)
    GTEST_SKIP() << "the file system under " << m_dir << " keeps no user attributes: " << std::strerror(errno);
  struct stat before;
  ASSERT_EQ(::stat(shot.c_str(), &before), 0);
  const host::OutputOutcome got = host::WriteOutputFile(shot, "bytes", 5, NotEnding);
  ASSERT_EQ(got.status, host::OutputStatus::kDone) << got.error;
  EXPECT_EQ(Read("shot.png"), "bytes");
  char value[16] = {};
  EXPECT_EQ(::getxattr(shot.c_str(), "user.origin", value, sizeof value), 6) << std::strerror(errno);
  EXPECT_EQ(std::string(value), "camera");
  struct stat after;
  ASSERT_EQ(::stat(shot.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// A file mounted over the name (mount --bind) cannot be renamed over: it is
// written in place, as shell redirection writes it, whether the mount is
// seen before the write (an output) or only when the rename fails (a save).
// In a child with a mount namespace of its own.
TEST_F(Output, AMountedFileIsWrittenInPlace) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  constexpr int kNoMount = 77;
  const std::string d = m_dir + "/";
  for (const char* name : {"host.png", "out.png", "host.dat", "save.dat"})
    std::ofstream(d + name, std::ios::binary) << "old bytes";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount((d + "host.png").c_str(), (d + "out.png").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount((d + "host.dat").c_str(), (d + "save.dat").c_str(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(kNoMount);
    int failed = 0;
    if (host::WriteOutputFile(d + "out.png", "bytes", 5, NotEnding).status != host::OutputStatus::kDone) failed |= 1;
    const char save[] = "saved";
    if (!host::ReplaceFile(d + "save.dat", {{save, 5}})) failed |= 2;
    ::_exit(failed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoMount) GTEST_SKIP() << "no mount namespace may be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the output, 2: the save";
  EXPECT_EQ(Read("host.png"), "bytes");
  EXPECT_EQ(Read("host.dat"), "saved");
  for (const auto& e : std::filesystem::directory_iterator(m_dir))
    EXPECT_NE(e.path().filename().string().rfind(".tumblewright-", 0), 0u) << e.path();
}

// With standard output closed at start, a stand-in of the program's own
// stands on its number: it takes no write (EPIPE), as the closed stream
// would, and an output to it would be lost, whatever name leads there: the
// stream is known by what it is, not by its spelling nor by /proc's process
// numbers, which in a PID namespace that keeps its parent's /proc are not
// the process's own. /dev/null named as itself is written.
std::string WrongAboutAClosedStandardOutput(const std::string& dir) {
  std::string wrong;
  if (::write(1, "x", 1) != -1 || errno != EPIPE) wrong += "the stream took a write; ";
  // The process's own folder, by the number /proc knows it by.
  char number[32] = "";
  const ssize_t n = ::readlink("/proc/self", number, sizeof number - 1);
  const std::string self = "/proc/" + std::string(number, n > 0 ? static_cast<size_t>(n) : 0) + "/fd/1";
  for (const std::string& name : {std::string("/dev/stdout"), std::string("/dev/fd/1"), std::string("/proc/self/fd/1"),
                                  std::string("//dev/stdout"), std::string("/dev/./stdout"),
                                  std::string("/proc/thread-self/fd/1"), self, dir + "/to-stdout", dir + "/to-link"}) {
    const host::OutputOutcome got = host::WriteOutputFile(name, "bytes", 5, NotEnding);
    if (got.status != host::OutputStatus::kFailed || got.error != name + ": standard output is closed")
      wrong += name + " not refused (" + got.error + "); ";
  }
  // Open streams and the device itself are written.
  for (const char* name : {"/dev/stderr", "/dev/null"})
    if (host::WriteOutputFile(name, "", 0, NotEnding).status != host::OutputStatus::kDone)
      wrong += std::string(name) + " refused; ";
  return wrong;
}

TEST_F(Output, AStreamClosedAtStartIsNoOutput) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  constexpr const char* kNoNamespace = "no PID namespace";
  ASSERT_EQ(::symlink("/dev/stdout", (m_dir + "/to-stdout").c_str()), 0);
  ASSERT_EQ(::symlink("to-stdout", (m_dir + "/to-link").c_str()), 0);
  for (const bool ownNamespace : {false, true}) {
    SCOPED_TRACE(ownNamespace ? "the first process of a PID namespace, with its parent's /proc" : "a process");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      // The first child made after the unshare is PID 1 of a new namespace;
      // /proc stays the one this process sees.
      pid_t inner = 0;
      if (ownNamespace) {
        if (::unshare(CLONE_NEWPID) != 0) {
          if (::write(report[1], kNoNamespace, std::strlen(kNoNamespace)) < 0) ::_exit(2);
          ::_exit(0);
        }
        inner = ::fork();
        if (inner < 0) ::_exit(3);
      }
      if (inner == 0) {
        ::signal(SIGPIPE, SIG_IGN);  // as the player ignores it: a failed write
        ::close(1);
        host::OpenStandardStreams();
        const std::string wrong = WrongAboutAClosedStandardOutput(m_dir);
        if (::write(report[1], wrong.data(), wrong.size()) != static_cast<ssize_t>(wrong.size())) ::_exit(2);
        ::_exit(0);
      }
      int status = 0;
      ::_exit(::waitpid(inner, &status, 0) == inner && WIFEXITED(status) ? WEXITSTATUS(status) : 4);
    }
    ::close(report[1]);
    std::string wrong;
    char buf[512];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) wrong.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (wrong == kNoNamespace) GTEST_SKIP() << "no PID namespace can be made here";
    EXPECT_EQ(wrong, "");
  }
}

// The kernel's rule for links (fs.protected_symlinks), which the outputs keep
// by hand: in a sticky folder that anyone may write, only the user's own
// links and the folder owner's lead anywhere.
TEST(LinkRule, FollowedAsTheKernelFollows) {
  constexpr uid_t kUser = 1000, kOther = 1001, kRoot = 0;
  constexpr mode_t kTmp = S_IFDIR | 01777, kSticky = S_IFDIR | 01775, kOpen = S_IFDIR | 0777;
  const struct {
    mode_t folder;
    uid_t folderOwner, linkOwner, user;
    bool guarded, follows;
  } cases[] = {
      {kTmp, kRoot, kOther, kUser, true, false},  // another user's link in /tmp
      {kTmp, kRoot, kOther, kRoot, true, false},  // even for root
      {kTmp, kRoot, kUser, kUser, true, true},    // the user's own
      {kTmp, kRoot, kRoot, kUser, true, true},    // the folder owner's
      {kTmp, kOther, kOther, kUser, true, true},  // a shared folder's owner's link
      {kSticky, kRoot, kOther, kUser, true, true},  // sticky, but not anyone's to write
      {kOpen, kRoot, kOther, kUser, true, true},    // anyone's to write, not sticky
      {kTmp, kRoot, kOther, kUser, false, true},    // the setting off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.folder << std::dec << " of " << c.folderOwner << ", link of "
                                      << c.linkOwner << ", user " << c.user << (c.guarded ? ", protected" : ""));
    EXPECT_EQ(host::KernelFollowsLink(c.folder, c.folderOwner, c.linkOwner, c.user, c.guarded), c.follows);
  }
}

// A link in a sticky folder that anyone may write (/tmp), made by another
// user, leads a write only where the kernel would follow it (where links are
// protected, never: otherwise anyone could lead root's screenshot over a
// file of their choice). Links are followed by hand, so the kernel's answer
// for the same name is what is expected.
TEST_F(Output, ALinkOfAnotherUserInASharedFolderIsFollowedOnlyAsTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make another user's link";
  const std::string shared = m_dir + "/shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string victim = m_dir + "/victim";
  std::ofstream(victim, std::ios::binary) << "old bytes";
  const std::string link = shared + "/shot.png";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const int probe = ::open(link.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const bool kernelFollows = probe >= 0;
  if (probe >= 0) ::close(probe);
  const host::OutputOutcome got = host::WriteOutputFile(link, "bytes", 5, NotEnding);
  if (kernelFollows) {
    EXPECT_EQ(got.status, host::OutputStatus::kDone) << got.error;
    EXPECT_EQ(Read("victim"), "bytes");
  } else {
    EXPECT_EQ(got.status, host::OutputStatus::kFailed);
    EXPECT_NE(got.error.find("Permission denied"), std::string::npos) << got.error;
    EXPECT_EQ(Read("victim"), "old bytes");
  }
  // A save follows links by the same rule, and leaves the link where it is.
  EXPECT_EQ(host::ReplaceFile(link, {{"saved", 5}}), kernelFollows);
  EXPECT_EQ(Read("victim"), kernelFollows ? "saved" : "old bytes");
  struct stat st;
  EXPECT_TRUE(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

// The serial the next temporary file of this process takes: learnt from one
// made and dropped.
unsigned NextTempSerial(const std::string& folder) {
  std::string temp;
  const int fd = host::CreateTempBeside(folder + "/probe", temp);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  if (fd >= 0) ::close(fd);
  ::unlink(temp.c_str());
  const size_t dash = temp.rfind('-');
  return static_cast<unsigned>(std::stoul(temp.substr(dash + 1))) + 1;
}

// The name of a temporary file of this process, as a killed run of the same
// number would have left it.
std::string OwnTempName(const std::string& folder, unsigned serial) {
  return folder + "/.tumblewright-" + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".part";
}

// In a container every run of the player is PID 1, so a run killed there
// leaves files named with the next run's own number, as many as runs were
// killed. At start, before the run has made any of its own, the sweep takes
// them (but one whose lock is held), and an output is written beside them.
TEST_F(Output, TheStartSweepTakesLeftoversOfTheRunsOwnNumber) {
  const unsigned next = NextTempSerial(m_dir);
  std::vector<std::string> left;
  for (unsigned i = 0; i < 20; ++i) {
    left.push_back(OwnTempName(m_dir, next + i));
    std::ofstream(left.back(), std::ios::binary) << "cut short";
  }
  const std::string held = OwnTempName(m_dir, next + 100);
  std::ofstream(held, std::ios::binary) << "being written";
  const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  host::RemoveStaleOutputTempFiles(m_dir + "/shot.png", host::OwnTempFiles::kLeftovers);
  for (const std::string& f : left) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::exists(held));
  ::close(writer);
  const host::OutputOutcome got = host::WriteOutputFile(m_dir + "/shot.png", "bytes", 5, NotEnding);
  ASSERT_EQ(got.status, host::OutputStatus::kDone) << got.error;
  EXPECT_EQ(Read("shot.png"), "bytes");
}

// Names taken by leftovers that no sweep could take (another user's, or on
// a file system without locks) are stepped past, however many gathered.
TEST_F(Output, ATemporaryFileStepsPastTakenNames) {
  const unsigned next = NextTempSerial(m_dir);
  std::set<std::string> taken;
  for (unsigned i = 0; i < 40; ++i) {
    taken.insert(OwnTempName(m_dir, next + i));
    std::ofstream(OwnTempName(m_dir, next + i), std::ios::binary) << "cut short";
  }
  std::string temp;
  const int fd = host::CreateTempBeside(m_dir + "/shot.png", temp);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ::close(fd);
  EXPECT_EQ(taken.count(temp), 0u) << temp;
  EXPECT_EQ(std::filesystem::file_size(temp), 0u);
  for (const std::string& f : taken) EXPECT_EQ(Read(f.substr(m_dir.size() + 1)), "cut short") << f;
  ::unlink(temp.c_str());
}

}  // namespace host_output_file_test
