// The one way files are opened: only regular files, never waiting on a FIFO
// or acting on a device; outputs may also be character devices.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <new>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/proc_self.h"
#include "host/files.h"

namespace host_open_regular_test {

class OpenRegular : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw-open-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    std::ofstream(m_dir + "/file", std::ios::binary) << "abc";
    ASSERT_EQ(mkfifo((m_dir + "/fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(m_dir + "/folder");
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string m_dir;
};

TEST_F(OpenRegular, OnlyRegularFilesAreRead) {
  const struct {
    const char* name;
    host::OpenFailure why;
    bool missing;  // as ReadWholeFile tells it
  } cases[] = {
      {"file", host::OpenFailure::kNone, false},
      {"none", host::OpenFailure::kMissing, true},
      {"fifo", host::OpenFailure::kNotRegular, true},  // no writer: a plain open would wait for ever
      {"folder", host::OpenFailure::kNotRegular, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_dir + "/" + c.name;
    host::OpenFailure why = host::OpenFailure::kFailed;
    const int fd = host::OpenRegularFile(path, &why);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(fd >= 0, c.why == host::OpenFailure::kNone);
    if (fd >= 0) ::close(fd);
    std::vector<uint8_t> bytes;
    bool missing = false;
    EXPECT_EQ(host::ReadWholeFile(path, bytes, 100, missing), c.why == host::OpenFailure::kNone);
    EXPECT_EQ(missing, c.missing);
    std::FILE* f = host::OpenRegularFileStream(path, "rb");
    EXPECT_EQ(f != nullptr, c.why == host::OpenFailure::kNone);
    if (f) std::fclose(f);
  }
  EXPECT_FALSE(host::OpenRegularFileStream("/dev/null", "rb"));
}

// A read whose buffer cannot be had ends in std::bad_alloc with the file
// closed. In a process of its own: the limit is the process's.
TEST_F(OpenRegular, AReadOutOfMemoryClosesTheFile) {
  const std::string big = m_dir + "/big";
  std::ofstream(big, std::ios::binary).close();
  ASSERT_EQ(::truncate(big.c_str(), 64 << 20), 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [&] {
    auto open = [] {
      return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const auto before = open();
    const rlim_t limit = fixture::AddressSpaceBytes() + (16u << 20);
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(4);
    host::PooledBytes bytes;
    bool missing = false;
    try {
      host::ReadWholeFile(big, bytes, 128 << 20, missing);
      ::_exit(3);
    } catch (const std::bad_alloc&) {
    }
    ::_exit(open() == before ? 0 : 2);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenRegular, OutputsAreRegularFilesOrDevices) {
  // "w" empties a regular file; "a" appends.
  std::FILE* f = host::OpenRegularFileStream(m_dir + "/file", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("xy", f);
  std::fclose(f);
  f = host::OpenRegularFileStream(m_dir + "/file", "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("z", f);
  std::fclose(f);
  std::ifstream in(m_dir + "/file", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "xyz");
  // A FIFO is refused without waiting for a reader, a folder too; a device
  // that never waits is taken.
  host::OpenFailure why = host::OpenFailure::kNone;
  EXPECT_EQ(host::OpenRegularFileStream(m_dir + "/fifo", "wb", &why), nullptr);
  EXPECT_EQ(why, host::OpenFailure::kNotRegular);
  EXPECT_EQ(host::OpenRegularFileStream(m_dir + "/folder", "ab", &why), nullptr);
  f = host::OpenRegularFileStream("/dev/null", "wb");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
  // "r+" never creates.
  EXPECT_EQ(host::OpenRegularFileStream(m_dir + "/new", "rb+", &why), nullptr);
  EXPECT_EQ(why, host::OpenFailure::kMissing);
}

// A player started with standard output or error closed: the files it opens
// must not take those numbers, or what is meant for them (a screenshot to
// /dev/stdout, a message) lands in its lock file or a save.
TEST_F(OpenRegular, AClosedStandardStreamIsNeverAFileOfOurs) {
#if defined(__SANITIZE_THREAD__)
  // A forked child ends with the thread sanitizer's report of the threads
  // its parent had not joined yet; the code here runs one thread.
  GTEST_SKIP() << "a forked child of a threaded test process ends in the thread sanitizer's own report";
#endif
  const std::string file = m_dir + "/file";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(1);
    ::close(2);
    host::OpenStandardStreams();
    const int fd = host::OpenRegularFile(file);
    _exit(fd > 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_TRUE(fixture::WaitChild(child, &status)) << "the child hung";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace host_open_regular_test
