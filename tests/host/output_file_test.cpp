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
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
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
  ASSERT_TRUE(fixture::WaitChild(child, &status)) << "the child hung";
  ::chmod(ro.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: by name, 2: through /dev/stdout, 4: a new name, 10-11: set-up";
  EXPECT_EQ(Read("ro/a.png"), "bytes");
  EXPECT_EQ(Read("ro/b.png"), "bytes");
  EXPECT_FALSE(std::filesystem::exists(ro + "/c.png"));
}

// Runs `body` in a forked child as the user `uid`, with the group `gid`
// and the supplementary `groups`: its exit status, 100 where it could not
// become the user, -1 where it did not end by itself.
int AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (!fixture::WaitChild(child, &status) || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The names in `folder`.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A save that a new file cannot look like (another user's file, a group the
// user may not give) is written into the file itself, as `cp` over a file
// writes it: it stays whose it is, with its group and permissions, and its
// owner still reads it. Here a member of a group saves the owner's file in
// the group's shared folder (2770), and the user saves their own file of
// root's group. A file the user may not write is refused. Nothing is left
// beside them, not even a killed run's file the member could not open.
TEST_F(Output, ASaveThatANewFileCannotLookLikeKeepsTheFile) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a second user and a shared group";
  constexpr uid_t kMember = 65534, kOwner = 1;
  constexpr gid_t kMemberGroup = 65534, kShared = 4242, kRootGroup = 0;
  const std::string shared = m_dir + "/shared";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chown(shared.c_str(), kOwner, kShared), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool saved;
  } cases[] = {
      {"owners.dat", kOwner, kShared, 0660, true},
      {"roots-group.dat", kMember, kRootGroup, 0660, true},
      {"roots-group-open.dat", kMember, kRootGroup, 0666, true},
      {"read-only.dat", kMember, kShared, 0444, false},
  };
  std::map<std::string, ino_t> inodes;
  for (const auto& c : cases) {
    const std::string path = shared + "/" + c.name;
    std::ofstream(path, std::ios::binary) << "old bytes";
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0) << c.name;
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0) << c.name;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    inodes[c.name] = st.st_ino;
  }
  // A killed run's temporary file the member may not open (the owner's,
  // private) goes by its process number with the member's first save there.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string left = shared + "/.tumblewright-" + std::to_string(gone) + "-0.part";
  std::ofstream(left, std::ios::binary) << "cut short";
  ASSERT_EQ(::chown(left.c_str(), kOwner, kShared), 0);
  ASSERT_EQ(::chmod(left.c_str(), 0600), 0);
  const int failed = AsUser(kMember, kMemberGroup, {kShared}, [&] {
    int bits = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
      if (host::ReplaceFile(shared + "/" + cases[i].name, {{"new bytes", 9}}) != cases[i].saved) bits |= 1 << i;
    return bits;
  });
  ASSERT_NE(failed, 100) << "the child could not become the member";
  EXPECT_EQ(failed, 0) << "bit i: case i saved where it should not be, or not saved";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = shared + "/" + c.name;
    EXPECT_EQ(Read(std::string("shared/") + c.name), c.saved ? "new bytes" : "old bytes");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inodes[c.name]);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
  }
  // The owner, in no group of the file's, reads her save.
  EXPECT_EQ(AsUser(kOwner, kOwner, {}, [&] {
              std::ifstream in(shared + "/owners.dat", std::ios::binary);
              return std::string(std::istreambuf_iterator<char>(in), {}) == "new bytes" ? 0 : 1;
            }),
            0);
  std::set<std::string> want;
  for (const auto& c : cases) want.insert(c.name);
  EXPECT_EQ(Names(shared), want);
}

// Root's save of another user's file keeps its owner and group (the user's
// next save needs the file to be theirs), and so its set-id bits: the file
// is the user's as before, not a set-user-ID file of root's.
TEST_F(Output, RootsSaveKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  const struct {
    const char* name;
    mode_t mode;
  } cases[] = {{"setid.dat", 06755}, {"plain.dat", 0644}, {"private.dat", 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_dir + "/" + c.name;
    std::ofstream(path, std::ios::binary) << "old bytes";
    if (::chown(path.c_str(), kUser, kGroup) != 0)
      GTEST_SKIP() << "files cannot be given to another user here: " << std::strerror(errno);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(host::ReplaceFile(path, {{"new bytes", 9}}));
    EXPECT_EQ(Read(c.name), "new bytes");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before.st_ino);  // replaced by the rename, not written in place
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
  }
}

// Tags and permissions of an access ACL's entries.
constexpr uint16_t kUserObj = 0x01, kNamedUser = 0x02, kGroupObj = 0x04, kNamedGroup = 0x08, kMask = 0x10,
                   kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;
struct AclEntry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id = kNoId;
};

// An ACL in its extended attribute form: a version, then each entry
// {tag, perm, id}, little-endian.
std::string AclBytes(std::initializer_list<AclEntry> entries, uint32_t version = 2) {
  std::string bytes;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(version, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return bytes;
}

// An extended attribute of `path`, or "" where it has none.
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// A save keeps the file's access ACL and its user attributes, by rename.
// Without its ACL a file's group bits would be the ACL's mask, and the
// owning group could write what only a named user could. A file without an
// ACL gets none, not even one its folder gives new files.
TEST_F(Output, ASaveKeepsItsAclAndAttributes) {
  constexpr uid_t kNobody = 65534;
  const std::string d = m_dir + "/";
  // user::rw- user:nobody:rw- group::r-- mask::rw- other::r-- (ls: -rw-rw-r--+)
  const std::string acl = AclBytes({{kUserObj, 6}, {kNamedUser, 6, kNobody}, {kGroupObj, 4}, {kMask, 6}, {kOther, 4}});
  std::ofstream(d + "shared.dat", std::ios::binary) << "old bytes";
  if (::setxattr((d + "shared.dat").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system under " << m_dir << " keeps no ACL: " << std::strerror(errno);
  if (::setxattr((d + "shared.dat").c_str(), "user.origin", "camera", 6, 0) != 0)
    GTEST_SKIP() << "the file system under " << m_dir << " keeps no user attributes: " << std::strerror(errno);
  // New files in this folder get user:nobody:rwx and a group that may write.
  const std::string inherited =
      AclBytes({{kUserObj, 7}, {kNamedUser, 7, kNobody}, {kGroupObj, 7}, {kNamedGroup, 7, kNobody}, {kMask, 7},
                {kOther, 5}});
  ASSERT_EQ(::mkdir((d + "inherits").c_str(), 0755), 0);
  ASSERT_EQ(::setxattr((d + "inherits").c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0),
            0)
      << std::strerror(errno);
  std::ofstream(d + "inherits/plain.dat", std::ios::binary) << "old bytes";
  ASSERT_EQ(::removexattr((d + "inherits/plain.dat").c_str(), "system.posix_acl_access"), 0);
  ASSERT_EQ(::chmod((d + "inherits/plain.dat").c_str(), 0644), 0);

  const struct {
    std::string name;
    mode_t mode;         // after, as before
    std::string acl;     // after, as before ("" for none)
    std::string origin;  // the user attribute after, as before
  } cases[] = {
      {"shared.dat", 0664, acl, "camera"},
      {"inherits/plain.dat", 0644, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = d + c.name;
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(Attribute(path, "system.posix_acl_access"), c.acl);
    ASSERT_TRUE(host::ReplaceFile(path, {{"new bytes", 9}}));
    EXPECT_EQ(Read(c.name), "new bytes");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before.st_ino);  // replaced by the rename
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), c.acl);
    EXPECT_EQ(Attribute(path, "user.origin"), c.origin);
  }
}

// A user's own save keeps its set-id bits (a write clears them) and its
// user attributes under the strictest umask the user may have (0277 would
// make a new file 0400, on which no attribute can be set), by rename.
TEST_F(Output, ASaveKeepsItsBitsAndAttributesUnderAStrictUmask) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  // Root's writes clear no set-id bits: the save is made by a user.
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  const std::string mine = m_dir + "/mine";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
  ASSERT_EQ(::chown(mine.c_str(), user, group), 0);
  const struct {
    const char* name;
    mode_t mode;
    const char* origin;  // a user attribute, or null
  } cases[] = {
      {"setid.dat", 06755, nullptr},
      {"setgid.dat", 02640, nullptr},
      {"tagged.dat", 0644, "camera"},
      {"private-tagged.dat", 0600, "camera"},
  };
  std::map<std::string, ino_t> inodes;
  for (const auto& c : cases) {
    const std::string path = mine + "/" + c.name;
    std::ofstream(path, std::ios::binary) << "old bytes";
    ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.origin && ::setxattr(path.c_str(), "user.origin", c.origin, std::strlen(c.origin), 0) != 0)
      GTEST_SKIP() << "the file system under " << m_dir << " keeps no user attributes: " << std::strerror(errno);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    inodes[c.name] = st.st_ino;
  }
  const int failed = AsUser(user, group, {}, [&] {
    ::umask(0277);
    int bits = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
      if (!host::ReplaceFile(mine + "/" + cases[i].name, {{"new bytes", 9}})) bits |= 1 << i;
    return bits;
  });
  ASSERT_NE(failed, 100) << "the child could not become the user";
  EXPECT_EQ(failed, 0) << "bit i: case i not saved";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = mine + "/" + c.name;
    EXPECT_EQ(Read(std::string("mine/") + c.name), "new bytes");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, inodes[c.name]);  // replaced by the rename
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(Attribute(path, "user.origin"), c.origin ? c.origin : "");
  }
}

// In a user namespace (`unshare -U -r` by a user) an ACL that names a user
// the namespace cannot map cannot be set on a new file: the save is written
// into the file, which keeps its ACL, and the user it denies still cannot
// read it.
TEST_F(Output, ASaveKeepsADenialTheNamespaceCannotMap) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a user to make the namespace and one to deny";
  constexpr uid_t kUser = 65534, kDenied = 1236;
  constexpr int kNoNamespace = 77;
  const std::string mine = m_dir + "/mine";
  const std::string path = mine + "/denied.dat";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
  ASSERT_EQ(::chown(mine.c_str(), kUser, kUser), 0);
  std::ofstream(path, std::ios::binary) << "old bytes";
  ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0);
  // user::rw- user:1236:--- group::r-- mask::r-- other::r-- (ls: -rw-r--r--+)
  const std::string acl = AclBytes({{kUserObj, 6}, {kNamedUser, 0, kDenied}, {kGroupObj, 4}, {kMask, 4}, {kOther, 4}});
  if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system under " << m_dir << " keeps no ACL: " << std::strerror(errno);
  const int saved = AsUser(kUser, kUser, {}, [&] {
    ::prctl(PR_SET_DUMPABLE, 1);  // as any process of the user's: its /proc entries its own
    if (::unshare(CLONE_NEWUSER) != 0) return kNoNamespace;
    auto put = [](const char* file, const char* text) {
      std::ofstream out(file);
      out << text;
      out.flush();
      return static_cast<bool>(out);
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 65534 1") ||
        !put("/proc/self/gid_map", "0 65534 1"))
      return kNoNamespace;
    return host::ReplaceFile(path, {{"new bytes", 9}}) ? 0 : 1;
  });
  ASSERT_NE(saved, 100) << "the child could not become the user";
  if (saved == kNoNamespace) GTEST_SKIP() << "no user namespace may be made here by a user";
  ASSERT_EQ(saved, 0);
  EXPECT_EQ(Read("mine/denied.dat"), "new bytes");
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(AsUser(kDenied, kDenied, {}, [&] { return ::open(path.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }),
            0);
  EXPECT_EQ(Names(mine), std::set<std::string>{"denied.dat"});
}

// An in-place save killed before its new bytes were whole leaves the old
// ones beside the file, under a name that tells its writer and the file's
// inode; the next sweep of the folder puts them back and removes them. A
// backup outlived by its file, or by the file it was made of (replaced
// since by a rename), is removed; one whose writer runs or holds its lock
// (a save in progress) stays, and so does its file.
TEST_F(Output, TheNextSweepPutsBackWhatAKilledSaveKept) {
  const std::string me = std::to_string(::getpid());
  auto inode = [&](const std::string& name) {
    struct stat st;
    EXPECT_EQ(::stat((m_dir + "/" + name).c_str(), &st), 0) << name;
    return std::to_string(st.st_ino);
  };
  auto backup = [&](const std::string& file, const std::string& pid, const std::string& ino) {
    const std::string name = "." + file + ".tumblewright-" + pid + "-" + ino + ".old";
    std::ofstream(m_dir + "/" + name, std::ios::binary) << "old bytes";
    return name;
  };
  const struct {
    const char* file;   // "" for one that is gone
    const char* pid;    // the writer's, "" for this process's (the start sweep's leftovers)
    bool sameInode;     // the backup was made of the file under the name now
    bool held;          // its lock held
    const char* now;    // the file's bytes before the sweep
    const char* after;  // and after
    bool backupStays;
  } cases[] = {
      {"cut.dat", "", true, false, "new by", "old bytes", false},
      {"replaced.dat", "", false, false, "new bytes", "new bytes", false},
      {"", "", true, false, "", "", false},
      {"locked.dat", "", true, true, "new by", "new by", true},
      {"writing.dat", "1", true, false, "new by", "new by", true},  // a process that runs
  };
  std::vector<std::string> backups;
  std::vector<int> holders;
  for (const auto& c : cases) {
    const std::string file = *c.file ? c.file : "gone.dat";
    std::ofstream(m_dir + "/" + file, std::ios::binary) << c.now;
    const std::string ino = c.sameInode ? inode(file) : "1";
    if (!*c.file) ::unlink((m_dir + "/" + file).c_str());
    backups.push_back(backup(file, *c.pid ? c.pid : me, ino));
    if (c.held) {
      holders.push_back(::open((m_dir + "/" + backups.back()).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(holders.back(), LOCK_EX), 0);
    }
  }
  EXPECT_TRUE(host::IsPlayerTempName(backups[0]));
  host::RemoveStaleTempFiles(m_dir, host::TempNames::kOutputs, host::OwnTempFiles::kLeftovers);
  for (int fd : holders) ::close(fd);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(*c.file ? c.file : "a file that is gone");
    if (*c.file) {
      EXPECT_EQ(Read(c.file), c.after);
    } else {
      EXPECT_FALSE(std::filesystem::exists(m_dir + "/gone.dat"));
    }
    EXPECT_EQ(std::filesystem::exists(m_dir + "/" + backups[i]), c.backupStays);
  }
}

// A player killed while it saved a file in place, after this run swept the
// folder, leaves the file's old bytes beside it: this run's own save of the
// file in place (a member's save of the owner's file) puts them back first
// and then saves, so that no later sweep puts the older bytes over its save.
TEST_F(Output, AnInPlaceSaveTakesABackupLeftSinceTheSweep) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a second user and a shared group";
  constexpr uid_t kMember = 65534, kOwner = 1;
  constexpr gid_t kMemberGroup = 65534, kShared = 4242;
  const std::string shared = m_dir + "/shared";
  const std::string path = shared + "/owners.dat";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(shared.c_str(), 02770), 0);
  ASSERT_EQ(::chown(shared.c_str(), kOwner, kShared), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
  std::ofstream(path, std::ios::binary) << "cut";
  ASSERT_EQ(::chown(path.c_str(), kOwner, kShared), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string backup = shared + "/.owners.dat.tumblewright-" + std::to_string(gone) + "-" +
                             std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".old";
  const int failed = AsUser(kMember, kMemberGroup, {kShared}, [&] {
    host::RemoveStaleTempFiles(shared, host::TempNames::kSaves, host::OwnTempFiles::kLeftovers);
    std::ofstream(backup, std::ios::binary) << "old bytes";
    return host::ReplaceFile(path, {{"new bytes", 9}}) ? 0 : 1;
  });
  ASSERT_NE(failed, 100) << "the child could not become the member";
  EXPECT_EQ(failed, 0) << "the member's save failed";
  EXPECT_FALSE(std::filesystem::exists(backup));
  host::RemoveStaleTempFiles(shared, host::TempNames::kSaves, host::OwnTempFiles::kLeftovers);
  EXPECT_EQ(Read("shared/owners.dat"), "new bytes");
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
  ASSERT_TRUE(fixture::WaitChild(child, &status)) << "the child hung";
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
    ASSERT_TRUE(fixture::WaitChild(child, &status)) << "the child hung";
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

// A folder so crowded with leftovers that no temporary name is free: the
// output fails in words that say what is taken and where.
TEST_F(Output, AFolderWithNoFreeTemporaryName) {
  constexpr unsigned kTaken = 1u << 16;
  const std::string crowded = m_dir + "/crowded";
  ASSERT_EQ(::mkdir(crowded.c_str(), 0755), 0);
  const unsigned next = NextTempSerial(crowded);
  for (unsigned i = 0; i < kTaken; ++i) {
    const int fd = ::open(OwnTempName(crowded, next + i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
  }
  const host::OutputOutcome got = host::WriteOutputFile(crowded + "/shot.png", "bytes", 5, NotEnding);
  EXPECT_EQ(got.status, host::OutputStatus::kFailed);
  EXPECT_EQ(got.error, crowded + "/shot.png: no temporary file can be made in " + crowded +
                           ": every name tried there (.tumblewright-" + std::to_string(::getpid()) +
                           "-N.part) is taken");
  EXPECT_FALSE(std::filesystem::exists(crowded + "/shot.png"));
}

}  // namespace host_output_file_test
