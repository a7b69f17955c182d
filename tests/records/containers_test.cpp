// Checked containers: the report line, the close request and the element returned.
#include "core/containers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/log.h"
#include "host/close_request.h"

namespace records_containers_test {

class CheckedContainers : public ::testing::Test {
 protected:
  std::string dir, report, trace;
  void SetUp() override {
    char tmpl[] = "/tmp/tw-cont-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    report = dir + "/Report_Game.txt";
    trace = dir + "/EC_Game.txt";
    ASSERT_EQ(InitReportLog(report.c_str()), 1);
    InitTraceLog(0, trace.c_str());  // the trace log is off for a normal run
  }
  void TearDown() override {
    InitReportLog("");
    std::filesystem::remove_all(dir);
  }
  std::string Report() const {
    std::ifstream f(report, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
};

TEST_F(CheckedContainers, VectorBadIndexReportsClosesAndYieldsFirst) {
  cVector<int> v = {10, 20, 30};
  int closes = host::CloseRequestCount();
  EXPECT_EQ(v.At(2), 30);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(host::CloseRequestCount(), closes);

  int& e = v.At(3);
  EXPECT_EQ(&e, &v[0]);
  EXPECT_EQ(v.At(-1), 10);
  EXPECT_EQ(Report(), "err V[3] ( 3 , 4 )\r\nerr V[-1] ( 3 , 4 )\r\n");
  EXPECT_EQ(host::CloseRequestCount(), closes + 2);
  EXPECT_FALSE(std::filesystem::exists(trace));
}

TEST_F(CheckedContainers, EmptyVectorThrowsAfterReporting) {
  cVector<int> v;
  int closes = host::CloseRequestCount();
  v.Fill(5);  // nothing to fill, nothing to report
  EXPECT_EQ(Report(), "");
  try {
    v.At(0);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
  }
  EXPECT_EQ(Report(), "err V[0] ( 0 , 4 )\r\n");
  EXPECT_EQ(host::CloseRequestCount(), closes + 1);

  cVector<int8_t> b(3);
  b.Fill(-1);
  EXPECT_EQ(b.At(2), -1);
}

TEST_F(CheckedContainers, ListBadIndexYieldsZeroedSpare) {
  cList<int> l = {1, 2};
  int closes = host::CloseRequestCount();
  EXPECT_EQ(l.At(1), 2);
  int& d1 = l.At(2);
  EXPECT_EQ(d1, 0);
  d1 = 55;  // a write into the spare element does not reach the next bad index
  int& d2 = l.At(-1);
  EXPECT_EQ(&d1, &d2);
  EXPECT_EQ(d2, 0);
  cList<int> empty;
  EXPECT_EQ(&empty.At(-1), &d1);  // negative is bad on an empty list too
  EXPECT_EQ(Report(), "err L[2] ( 2 , 4 )\r\nerr L[-1] ( 2 , 4 )\r\nerr L[-1] ( 0 , 4 )\r\n");
  EXPECT_EQ(host::CloseRequestCount(), closes + 3);
}

}  // namespace records_containers_test
