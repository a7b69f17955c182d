// The data checker on a whole project: the database and System.dat load with
// the player's classes and are written back byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "db_parts.h"
#include "records/palette_data.h"
#include "records/world_map.h"
#include "sys_parts.h"

namespace records_database_datacheck_test {

using namespace dbtest;

int RunDataCheck(const std::string& args) {
  std::string tool = std::string(TW_BUILD_DIR) + "/datacheck";
  int rc = std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(DatabaseDataCheck, ProjectFilesResaveByteIdentical) {
  if (!std::filesystem::exists(std::string(TW_BUILD_DIR) + "/datacheck")) GTEST_SKIP() << "datacheck not built";
  TempProject p;
  auto files = DatabaseFiles();
  std::string args = "--project " + p.Root();
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    p.Write(DbFile(i), files[static_cast<size_t>(i)]);
    names.push_back(DbFile(i));
  }
  p.Write("data/System.dat", File(816, SysBody(816, SysLists())));
  cPaletteData palette;  // the project step after the system data needs one
  ASSERT_EQ(palette.SaveToFile("data\\CommonPalette.cplt4"), 1);
  cWorldMapData worldMap;  // and the world map, as the player's start-up
  ASSERT_EQ(worldMap.SaveToFile("data\\WorldMap.dat"), 1);
  names.push_back("data/System.dat");
  for (const auto& n : names) args += " " + p.Root() + "/" + n;
  std::filesystem::create_directories(p.Root() + "/out");
  EXPECT_EQ(RunDataCheck(args + " --resave " + p.Root() + "/out"), 0);
  for (const auto& n : names) {
    std::string base = std::filesystem::path(n).filename().string();
    EXPECT_TRUE(p.Read("out/" + base) == p.Read(n)) << n;
  }

  // A damaged database file fails the project step.
  p.Write(DbFile(3), {0x30, 0x03, 0x00, 0x00, 0x05});
  EXPECT_EQ(RunDataCheck("--project " + p.Root() + " " + p.Root() + "/data/System.dat"), 1);
}

}  // namespace records_database_datacheck_test
