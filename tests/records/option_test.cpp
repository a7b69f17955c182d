// Option data: the default file, round trips, and the clamps at use.
#include <gtest/gtest.h>

#include "records/option_data.h"
#include "user_file_env.h"

namespace records_option_test {

using fixture::ByteBuilder;

// Checks the option record by saving and loading a real file, then by reading its clamped
// accessors in memory. The file tests share the path in kOptionPath and compare whole bytes or
// single fields after a load. The clamp tests need no file, since range limits apply when a value
// is used and the stored field is left alone.
class OptionTest : public fixture::UserFileTest {};

TEST_F(OptionTest, DefaultFileBytes) {
  cOptionData opt;
  ASSERT_EQ(opt.SaveToFile(kOptionPath), 1);
  // The explicit length 36 is needed because the literal holds NULs; without it the string would
  // end after the first two bytes. It covers eight 4-byte words plus "aaa" and its NUL.
  const std::string expected("\x30\x03\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x07\x00\x00\x00"
                             "\x00\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00\x61\x61\x61\x00",
                             36);
  EXPECT_TRUE(Read("user_data/Option.dat") == expected);
}

TEST_F(OptionTest, MissingFileKeepsTheDefaults) {
  cOptionData opt;
  EXPECT_EQ(opt.LoadFromFile(kOptionPath), 0);
  EXPECT_EQ(opt.m_bMusic, 1);
  EXPECT_EQ(opt.VolumeIndex(), 7);
  EXPECT_EQ(opt.VolumeDb(), -150);
  EXPECT_EQ(opt.m_strName, "aaa");
}

TEST_F(OptionTest, RoundTripAndDamage) {
  cOptionData opt;
  opt.m_nPaletteVariant = 5;
  opt.m_bMusic = 0;
  opt.m_nVolume = 10;
  opt.m_nRankMode = 3;
  opt.m_strName = "\x83\x5C\x41";  // a double-byte character whose trail byte is 0x5C
  ASSERT_EQ(opt.SaveToFile(kOptionPath), 1);
  cOptionData back;
  ASSERT_EQ(back.LoadFromFile(kOptionPath), 1);
  EXPECT_EQ(back.m_nPaletteVariant, 5);
  EXPECT_EQ(back.m_bMusic, 0);
  EXPECT_EQ(back.m_nVolume, 10);
  EXPECT_EQ(back.m_nRankMode, 3);
  EXPECT_EQ(back.m_strName, opt.m_strName);

  // Truncated files fail and keep what was there.
  const std::string bytes = Read("user_data/Option.dat");
  // The cuts fall inside the version word, after the first field, and just before the name's final
  // NUL. Volume 4 differs from both the default 7 and the file's 10, so a reset or a partial load
  // would show.
  for (size_t n : {size_t{2}, size_t{12}, bytes.size() - 1}) {
    ByteBuilder b;
    b.Bytes(bytes.substr(0, n));
    Write("user_data/Option.dat", b);
    cOptionData kept;
    kept.m_nVolume = 4;
    EXPECT_EQ(kept.LoadFromFile(kOptionPath), 0) << n;
    EXPECT_EQ(kept.m_nVolume, 4);
    EXPECT_EQ(kept.m_strName, "aaa");
  }
}

TEST(OptionClamp, TableIndexesStayInRange) {
  struct Case {
    int stored, volume, palette, rank;
  };
  // A stored 40 shows the three upper limits: 10, 23 and 3.
  for (const Case& c : {Case{-5, 0, 0, 0}, Case{3, 3, 3, 3}, Case{11, 10, 11, 3}, Case{40, 10, 23, 3}}) {
    cOptionData opt;
    opt.m_nVolume = opt.m_nPaletteVariant = opt.m_nRankMode = c.stored;
    EXPECT_EQ(opt.VolumeIndex(), c.volume) << c.stored;
    EXPECT_EQ(opt.PaletteVariant(), c.palette) << c.stored;
    EXPECT_EQ(opt.RankMode(), c.rank) << c.stored;
    EXPECT_EQ(opt.m_nVolume, c.stored);  // the stored value stays
  }
  cOptionData opt;
  opt.m_nVolume = 0;
  EXPECT_EQ(opt.VolumeDb(), -10000);
  // The ranking entry asks for a name in modes 0 and 2 only (a stored 7 acts as 3).
  for (int mode : {0, 1, 2, 3, 7, -1}) {
    opt.m_nRankMode = mode;
    EXPECT_EQ(opt.UsesStoredRankName(), mode == 1 || mode == 3 || mode == 7) << mode;
  }
}

}  // namespace records_option_test
