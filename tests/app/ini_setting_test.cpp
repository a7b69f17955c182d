/*
 * These tests check the reader of System.ini settings, a text file of key=value lines. Each test
 * writes a small file into a scratch directory, resets the settings from a key table, loads the
 * file over them and compares both the return code and the fields. Because the defaults go in
 * first, a field the file never sets shows its table value. A result of 1 means that the read came
 * to an accepted end, and 0 that it did not.
 */
#include "core/ini_setting.h"

#include <gtest/gtest.h>

#include <climits>

#include "scratch_dir.h"

namespace app_ini_setting_test {

// The key table of a new project.
cVector<cIniKeyRow> Keys() {
  // Row order matters, since a later test edits a row by index. English has a non-zero number here
  // so that a forced zero can be told from a table default.
  return {{"Direct3D", 2, ""},      {"WindowMode", 0, ""},   {"Bpp", 0, ""},    {"VSync", 2, ""},
          {"D3D_FontCache", 0, ""}, {"DD_FontCache", 1, ""}, {"DD_VideoStretch", 0, ""},
          {"ShowFps", 1, ""},       {"FreeStage", 0, ""},    {"English", 7, ""}};
}

class IniTest : public apptest::ScratchDirTest {
 protected:
  // Defaults, then the file; returns LoadSystemIni's result.
  int Load(const std::string& text) {
    WriteText("System.ini", text);
    SetSystemIniDefault(s, keys);
    return LoadSystemIni("System.ini", s, keys);
  }
  // GoogleTest builds a new fixture for each test, so a changed table or setting does not carry
  // over.
  cVector<cIniKeyRow> keys = Keys();
  cIniSetting s;
};

TEST_F(IniTest, DefaultsComeFromTheKeyTableButEnglishIsAlwaysZero) {
  s.English = 5;
  s.FreeStage = "x";
  SetSystemIniDefault(s, keys);
  EXPECT_EQ(s.Direct3D, 2);
  EXPECT_EQ(s.WindowMode, 0);
  EXPECT_EQ(s.Bpp, 0);
  EXPECT_EQ(s.VSync, 2);
  EXPECT_EQ(s.D3D_FontCache, 0);
  EXPECT_EQ(s.DD_FontCache, 1);
  EXPECT_EQ(s.DD_VideoStretch, 0);
  EXPECT_EQ(s.ShowFps, 1);
  EXPECT_EQ(s.FreeStage, "");
  EXPECT_EQ(s.English, 0);
}

TEST_F(IniTest, ExitLineEndsTheFileAndTheRestKeepsDefaults) {
  EXPECT_EQ(Load("Direct3D=0\nWindowMode=1\nExit\nBpp=16\n"), 1);
  EXPECT_EQ(s.Direct3D, 0);
  EXPECT_EQ(s.WindowMode, 1);
  EXPECT_EQ(s.Bpp, 0);  // after Exit: never read
  EXPECT_EQ(s.VSync, 2);
  EXPECT_EQ(s.ShowFps, 1);
}

TEST_F(IniTest, EndOfFileBeforeTheEndLineFails) {
  EXPECT_EQ(Load("Direct3D=0\nWindowMode=1\n"), 0);
  EXPECT_EQ(Load("Direct3D=0\nExit"), 0);  // end of file is tested before each byte
  EXPECT_EQ(Load(""), 0);
  SetSystemIniDefault(s, keys);
  EXPECT_EQ(LoadSystemIni("Missing.ini", s, keys), 0);
}

TEST_F(IniTest, ScannerCases) {
  EXPECT_EQ(Load("Bpp=16/32\nExit\n"), 1);
  EXPECT_EQ(s.Bpp, 16);
  EXPECT_EQ(Load("ShowFps=2 //x\nExit\n"), 1);
  EXPECT_EQ(s.ShowFps, 2);
  EXPECT_EQ(Load("VSync =1\nExit\n"), 1);
  EXPECT_EQ(s.VSync, 1);
  // The blank after the equals sign ends the number before any digit, giving 0 and not the default
  // 2.
  EXPECT_EQ(Load("VSync = 1\nExit\n"), 1);
  EXPECT_EQ(s.VSync, 0);
  EXPECT_EQ(Load("Bpp=16 Direct3D=0\nExit\n"), 1);
  EXPECT_EQ(s.Bpp, 16);
  EXPECT_EQ(s.Direct3D, 0);
  EXPECT_EQ(Load("Bpp=16\nBpp=32\nExit\n"), 1);  // the later line wins
  EXPECT_EQ(s.Bpp, 32);
  EXPECT_EQ(Load("bpp=16\n\tB p p\r=8\nExit\n"), 1);  // case-sensitive; blanks in the key dropped
  EXPECT_EQ(s.Bpp, 8);
  EXPECT_EQ(Load("ShowFps=x\nBpp=99999999999999\nVSync=-99999999999999\nExit\n"), 1);
  EXPECT_EQ(s.ShowFps, 0);
  EXPECT_EQ(s.Bpp, INT_MAX);
  EXPECT_EQ(s.VSync, INT_MIN);
  EXPECT_EQ(Load("Direct3D=1\r\nWindowMode=2\r\nExit\r\n"), 1);
  EXPECT_EQ(s.Direct3D, 1);
  EXPECT_EQ(s.WindowMode, 2);
}

TEST_F(IniTest, NulInAKeyPartEndsTheReadSuccessfully) {
  // The explicit length keeps the bytes after the NUL: 16 written ones plus the literal's own
  // terminator.
  EXPECT_EQ(Load(std::string("Bpp=16\nVSy\0nc=1\n", 17)), 1);
  EXPECT_EQ(s.Bpp, 16);
  EXPECT_EQ(s.VSync, 2);
}

TEST_F(IniTest, FreeStageTakesTwoTo259Bytes) {
  // Load would reset FreeStage first and hide that a one-byte value leaves the old text in place.
  s.FreeStage = "keep";
  WriteText("System.ini", "FreeStage=a\nExit\n");
  EXPECT_EQ(LoadSystemIni("System.ini", s, keys), 1);
  EXPECT_EQ(s.FreeStage, "keep");
  EXPECT_EQ(Load("FreeStage=stg\\a.stg4\r\nExit\r\n"), 1);
  EXPECT_EQ(s.FreeStage, "stg\\a.stg4");  // a CR ends the value
  EXPECT_EQ(Load("FreeStage=" + std::string(259, 'x') + "\nExit\n"), 1);
  EXPECT_EQ(s.FreeStage.size(), 259u);
  EXPECT_EQ(Load("FreeStage=" + std::string(260, 'x') + "\nExit\n"), 1);
  EXPECT_EQ(s.FreeStage, "");
  EXPECT_EQ(Load("FreeStage=" + std::string(5000, 'x') + "\nExit\n"), 1);
  EXPECT_EQ(s.FreeStage, "");
}

TEST_F(IniTest, EmptyKeyRowNeverMatchesALineStartingWithEquals) {
  // Row 7 is ShowFps with default 1, so a match on the first line would turn it into 2.
  keys.At(7).m_strKey = "";
  EXPECT_EQ(Load("=2\n" + std::string(3000, 'K') + "=5\nExit\n"), 1);
  EXPECT_EQ(s.ShowFps, 1);
  EXPECT_EQ(s.Direct3D, 2);
}

TEST_F(IniTest, AtMostTenThousandLinesAreRead) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "x\n";
  EXPECT_EQ(Load(text + "Bpp=16\n"), 1);  // no Exit needed, Bpp never read
  EXPECT_EQ(s.Bpp, 0);
}

}  // namespace app_ini_setting_test
