// Files a run is asked to write: what may be one, and a wait on a FIFO that
// the end of the run gives up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/output_file.h"
#include "host/wav_file.h"

namespace {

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

}  // namespace
