#include "app/app_init.h"
#include "app/app_options.h"


#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/boot_data.h"
#include "core/ini_setting.h"
#include "app/key_state.h"
#include "core/log.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "core/path.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "app/sysreport.h"
#include "core/test_play_flag.h"
#include "core/text.h"
#include "app/window_data.h"
#include "audio/bgm.h"
#include "audio/dsound.h"
#include "draw/anim_seq_db.h"
#include "draw/dd_context.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_font.h"
#include "draw/dd_services.h"
#include "draw/dd_device.h"
#include "draw/dd_create.h"
#include "draw/dd_palette.h"
#include "draw/dd_present.h"
#include "draw/dd_surface.h"
#include "host/clock.h"
#include "host/close_request.h"
#include "host/cp932.h"
#include "host/files.h"
#include "host/font_face.h"
#include "host/random.h"
#include "host/side_job.h"
#include "host/window.h"
#include "ja_text.h"
#include "records/database.h"
#include "records/labels.h"
#include "records/option_data.h"
#include "records/project_load.h"
#include "records/project_paths.h"
#include "records/save_data.h"
#include "records/stage_file.h"
#include "records/system_data.h"
#include "records/user_file.h"
#include "records/world_map.h"

cLoadEnv ProjectEnv;
cPaletteData CommonPalette;
AppInitHooks gAppInitHooks;

namespace {

// The stage path as the user wrote it on the command line (CP932), shown
// when it cannot be found; empty when the stage came from System.ini.
std::string gStageArgShown;

// A stage named at start that is not there is logged, and also said in an
// error box naming the path as the user wrote it: the title that follows
// would otherwise look as if the path had been ignored. The run goes on at
// the title. `logged` is as a person reads it (a game path with '/').
void TellStageMissing(const std::string& logged) {
  ReportLogTrace(ja::StartStageMissing, logged.c_str());
  ErrBoxf(ja::StartStageMissing, (gStageArgShown.empty() ? logged : gStageArgShown).c_str());
}

}  // namespace

bool ChooseRenderer() {
  if (IniSetting.Direct3D < 2) return true;
  cBootData boot;
  if (LoadUserFile(boot, DataPathTable[kPathBoot])) BootData = boot;
  if (!BootData.bNoAsk && gAppInitHooks.startDialog && !gAppInitHooks.startDialog()) return false;
  IniSetting.Direct3D = BootData.nDirect3D == 1 ? 1 : 0;
  return true;
}

namespace {

// Window.dat is written where the run ends in a window (not minimised): the
// client area's position and size, and whether it was maximised.
void SaveWindowPosition() {
  host::Window* w = MainWindow();
  if (!w) return;
  int x = 0, y = 0, width = 0, height = 0;
  w->GetPosition(&x, &y);
  w->GetClientSize(&width, &height);
  WindowData.Set(x, y, width, height, w->IsMaximized() ? 1 : 0);
  SaveUserFile(WindowData, kWindowDataPath);
}

void ShowMainWindow(host::Window* w, int showCode, bool fullScreen) {
  if (!w) return;
  if (fullScreen) w->SetFullscreen(true);
  w->Show(showCode == kShowMaximize);
}

// The palette image's colours and the transparent colour. False after the
// trace line of the step that failed and the error box that names the image,
// as every system picture that cannot be read is named.
bool LoadPaletteAndTransparentColour(int bpp) {
  const char* paletteImage = SurfaceDefs[0].strFile.c_str();
  if (!DDLoadPaletteFromFile(PalEntry, paletteImage)) {
    // Given up as the program closes: no error, and no frame shows the
    // palette; start-up goes on to the orderly end.
    if (host::RunEnding()) return true;
    TraceLog(ja::PaletteFileLoadFailed);
    ErrBox(DDLoadFailedText(paletteImage).c_str());
    return false;
  }
  std::memcpy(PalEntry_Org, PalEntry, sizeof PalEntry);
  const cSystemData& sys = SystemData;
  if (sys.m_nColorMode == 0 || bpp == 16) {
    if (!DDSetTransmitFromFile(paletteImage)) {
      if (host::RunEnding()) return true;
      TraceLog(ja::TransmitSetFailed);
      ErrBox(DDLoadFailedText(paletteImage).c_str());
      return false;
    }
    if (sys.m_nColorMode != 0) {
      // At 16 bits the keyed clear takes the project's colour.
      if (lpDTCon) lpDTCon->rgbKey_16 = RGBTRIPLE{sys.m_byTransB, sys.m_byTransG, sys.m_byTransR};
      else
        DDSetProjectKey16(sys.m_byTransR, sys.m_byTransG, sys.m_byTransB);
    }
    return true;
  }
  DDSetTransmit(sys.m_byTransR, sys.m_byTransG, sys.m_byTransB);
  return true;
}

// The three fonts in the project's face, the icon letters and centred
// characters of Font16, and the digit strips. The end of the run reports and
// releases them, and the frame-rate text draws with them.
int CreateFonts(const char* face, int cacheMode2, int iconLetters, int centerChars) {
  InitFontInfos();
  for (FONTINFO& row : FontInfos) {
    std::strncpy(row.szFace, face ? face : "", sizeof row.szFace - 1);
    row.szFace[sizeof row.szFace - 1] = '\0';
    if (row.nCacheMode == 2) row.nCacheMode = cacheMode2;
  }
  DDInstallFontHooks();
  gShellHooks.reportFonts = DDReportFontCaches;
  gShellHooks.releaseFonts = DDReleaseFonts;
  gShellHooks.drawFpsText = DDDrawFpsText;
  if (!DDCreateFonts(Fonts, FontInfos, 3)) return 0;
  Font16.m_bIcon = iconLetters;
  Font16.m_bCenter = centerChars;
  return DDCreateDigitSurfaces(DigitSurfaces, DigitSurfaceDefs, 3, Fonts, FontInfos);
}

}  // namespace

bool StartNamedStage() {
  std::string& stage = IniSetting.FreeStage;
  if (stage.empty()) return true;
  const bool versioned = FindVersionFile(stage, stage, FileExtTable[1]);
  if (!PathExists(stage)) {
    TellStageMissing(PathForDisplay(stage));
    stage.clear();
    return true;
  }
  // Something is there, but no stage file of any version goes by its name (a
  // device, a folder, a file named otherwise): the start below would refuse
  // it without a word. It is a stage file that cannot be read, in the words
  // of a read that fails.
  if (!versioned) {
    std::string shown = stage;
    PathToRelative(shown);
    StageErrorBox(StrF(ja::StageFileReadFailed, PathForDisplay(shown).c_str()));
    return false;
  }
  bTestPlay.store(1);
  if (!gAppInitHooks.startFromStageFile) {
    ReportLog("StartFromStageFile : no stage loader");
    return false;
  }
  if (!gAppInitHooks.startFromStageFile(stage, 1)) return false;
  SaveData.m_bMultiPart = 0;
  SceneMgr.m_nGenre = 2;
  SceneMgr.m_bRanking = 1;
  SceneMgr.m_nPlayMode = 3;
  SceneMgr.m_nScene = kSceneStage;
  SceneMgr.m_nPrevScene = 0;
  return true;
}

ScreenMode ResolveScreenMode(const ScreenModeRequest& r) {
  ScreenMode m;
  m.nVSync = r.nVSync;
  if (r.nDirect3D) {
    if (m.nVSync >= 2) m.nVSync = 1;
  } else if (r.nWindowMode) {
    m.nVSync = 0;
  } else if (m.nVSync >= 2) {
    m.nVSync = r.bOsAtLeast6 ? 0 : 1;
  }
  m.nBpp = r.nBpp;
  if (m.nBpp == 0) {
    if (r.nWindowMode) m.nBpp = r.nDesktopDepth;
    else if (r.nDirect3D) m.nBpp = r.nAutoDepthD3D == 1 ? 16 : 32;
    else if (r.nAutoDepthDD == 1) m.nBpp = 16;
    else m.nBpp = r.nAutoDepthDD == 2 && r.nColorMode == 0 ? 8 : 32;
  }
  bool ok = m.nBpp == 16 || m.nBpp == 32 || (m.nBpp == 8 && !r.nDirect3D && r.nColorMode == 0);
  if (r.nWindowMode) ok = ok && m.nBpp != 8 && m.nBpp == r.nDesktopDepth;
  if (!ok)
    m.error = r.nWindowMode && (m.nBpp == 16 || m.nBpp == 32) ? ja::ScreenModeWindowBad : ja::ScreenModeBad;
  return m;
}

void BuildSoundTable() {
  const cVector<cSoundDef>& defs = Database.m_vSound;
  int n = std::max(static_cast<int>(defs.size()), 1);
  SoundBuf.clear();
  SoundNames.clear();
  SoundBuf.resize(static_cast<size_t>(n) + 16);
  SoundNames.resize(static_cast<size_t>(n) + 16);
  for (int i = 0; i < 17; ++i) {
    DSSOUNDINFO& e = SoundNames.At(i);
    e = {SystemData.m_vSoundFiles.At(i), 1, 0, 1};
  }
  for (int i = 17; i < n + 16; ++i) SoundNames.At(i) = {defs.At(i - 16).m_strFile, 1, 0, 1};
}

bool StageArgToGamePath(const std::string& hostPath, const std::string& projectDir, std::string& out) {
  std::string p = hostPath;
  if (!projectDir.empty() && p.size() > projectDir.size() && p.compare(0, projectDir.size(), projectDir) == 0 &&
      (p[projectDir.size()] == '/' || projectDir.back() == '/'))
    p.erase(0, projectDir.size() + (projectDir.back() == '/' ? 0 : 1));
  std::replace(p.begin(), p.end(), '/', '\\');
  std::string sjis;
  if (!host::Utf8ToCp932(p, sjis) || sjis.size() > kMaxFreeStage) return false;
  out = sjis;
  return true;
}

void InstallRendererHooks(bool up) {
  gShellHooks.present = up ? DDFramePresent : nullptr;
  gShellHooks.restoreDevice = up ? DDFrameRestoreDevice : nullptr;
  gShellHooks.restoreSurfaces = up ? DDFrameRestoreSurfaces : nullptr;
  gShellHooks.loseDevice = up ? DDSimulateDeviceLoss : nullptr;
  gShellHooks.paceWithGate = up ? DDFramePacedByGate : nullptr;
}

bool AppInit(const char* stageArg, int showCode) {
  host::Window* window = MainWindow();
  // Pictures decoded on a worker into the image cache while start-up goes
  // on; joined when start-up ends, however it ends, so that the first scene
  // finds them there (the cache gives the same image whichever thread
  // decoded it).
  host::SideJob titlePictures;

  // 1-3. The random generator of this thread (the record framework's version
  // and CR stripping are fixed in the readers), and the arrangement table.
  host::SeedRand(host::NowMs());
  if (gAppInitHooks.initArrangeTable) gAppInitHooks.initArrangeTable();

  // 4-7. Default data, the folders, the ten database files, System.dat.
  ProjectEnv = cLoadEnv{};
  ProjectEnv.bEditorBoot = bEditorBoot.load(std::memory_order_acquire) != 0;
  if (!LoadProjectData(ProjectEnv)) return false;
  BuildAnimeSeqs(AnimSeqChara);
  BuildEffectSeqs(AnimSeqEffect);
  // The sound files are read and converted on a worker while the drawing
  // layer and the fonts start; their table loads at its turn below.
  BuildSoundTable();
  DS_PrepareSoundTable(SoundNames);

  // 8. System.ini over the project's defaults; an unreadable file gives all defaults.
  const cVector<cOptionKey>& keys = SystemData.m_vIniKeys;
  SetSystemIniDefault(IniSetting, keys);
  if (!LoadSystemIni("System.ini", IniSetting, keys)) {
    ReportLogBox("%s", ja::IniLoadFailed);
    SetSystemIniDefault(IniSetting, keys);
  }

  // 9. The renderer the user chooses.
  if (!ChooseRenderer()) return false;

  // 10. A stage named on the command line replaces System.ini's. A path the
  // setting cannot hold counts as a stage that does not exist.
  gStageArgShown.clear();
  if (stageArg && *stageArg) {
    if (!host::Utf8ToCp932(stageArg, gStageArgShown)) gStageArgShown = stageArg;
    std::string project = host::CurrentFolder();
    if (!StageArgToGamePath(stageArg, project, IniSetting.FreeStage)) {
      TellStageMissing(gStageArgShown);
      IniSetting.FreeStage.clear();
    }
  }

  // Without a stage to start, the title comes first: its pictures are read
  // while the drawing layer, the fonts and the sounds start.
  if (IniSetting.FreeStage.empty() && gAppInitHooks.titlePictureFiles)
    titlePictures.Start([files = gAppInitHooks.titlePictureFiles()] {
      try {
        for (const std::string& file : files) DDReadImageShared(file);
      } catch (...) {
        // Out of memory: the title reads what is missing itself.
      }
    });

  // The frame thread reads the frame-rate display setting from now on.
  gShellHooks.showFps = [] { return IniSetting.ShowFps; };

  // 11-12. Frame rate, fade step and key repeat.
  SceneMgr.m_nFrameRate = 60;
  SceneMgr.m_nFadeStep = 10;
  for (cKeyState& k : KeyStates) k.SetRepeat(18, 6);

  // 13. The screen mode.
  host::DisplayFacts display = host::ReadDisplayFacts();
  ScreenModeRequest request;
  request.nDirect3D = IniSetting.Direct3D;
  request.nWindowMode = IniSetting.WindowMode;
  request.nBpp = IniSetting.Bpp;
  request.nVSync = IniSetting.VSync;
  request.nDesktopDepth = display.depth;
  request.bOsAtLeast6 = IsOSVersionAtLeast(6, 0);
  request.nAutoDepthD3D = SystemData.m_nAutoDepthD3D;
  request.nAutoDepthDD = SystemData.m_nAutoDepthDD;
  request.nColorMode = SystemData.m_nColorMode;
  ScreenMode mode = ResolveScreenMode(request);
  IniSetting.VSync = mode.nVSync;
  IniSetting.Bpp = mode.nBpp;
  if (mode.error) {
    ErrBox(mode.error);
    return false;
  }
  const int windowFlag = IniSetting.WindowMode ? 1 : 0;
  SetWindowModeFlag(IniSetting.WindowMode);
  if (window) window->SetResizable(IniSetting.Direct3D && IniSetting.WindowMode == 2);

  // 14. The window's title.
  if (window) window->SetTitle(host::Cp932ToUtf8(SystemData.m_strTitle));

  // 15-17. The drawing layer; a Direct3D start that fails is retried once
  // with DirectDraw.
  if (IniSetting.Bpp == 8) IniSetting.DD_VideoStretch = 0;
  const int vsync = IniSetting.VSync ? 1 : 0;
  auto init = [&](int renderer) {
    return DDInit(renderer, window, 640, 480, IniSetting.Bpp, vsync, windowFlag, 1, 60, vsync, Surfaces,
                  SurfaceDefs, kSurfaceCount, 0);
  };
  bool up = init(IniSetting.Direct3D);
  if (!up && IniSetting.Direct3D) {
    DDRelease();
    IniSetting.Direct3D = 0;
    ShowMainWindow(window, IniSetting.WindowMode ? showCode : kShowMaximize, false);
    up = init(0);
  }
  if (!up) {
    TraceLog(ja::DDInitFailed);
    return false;
  }
  InstallRendererHooks(true);
  // A DirectDraw window never grows beyond the picture.
  if (window) window->SetMaximumClientSize(IniSetting.Direct3D ? 0 : 640, IniSetting.Direct3D ? 0 : 480);

  // 18. Direct3D's advice for a failed texture, and the shared surfaces.
  if (lpDTCon) {
    lpDTCon->strErrorText = ja::TextureAdvice;
    LinkAliasSurfaces();
  }

  // 19-20. Where the window was, then shown.
  if (IniSetting.WindowMode && LoadWindowData(kWindowDataPath, WindowData, display.usableWidth,
                                              display.usableHeight)) {
    if (window) {
      window->Move(WindowData.x, WindowData.y);
      if (IniSetting.Direct3D && IniSetting.WindowMode == 2)
        window->SetClientSize(WindowData.width, WindowData.height);
    }
    if (WindowData.maximised) showCode = kShowMaximize;
  }
  // A run without a window on a screen has no position of the user's to
  // keep: its stand-in screen would clamp and overwrite theirs.
  gShellHooks.saveWindowPosition = gAppOptions.headless ? nullptr : SaveWindowPosition;
  if (IniSetting.Direct3D || IniSetting.WindowMode) ShowMainWindow(window, showCode, !IniSetting.WindowMode);
  else ShowMainWindow(window, kShowMaximize, true);

  // 21. The display report.
  ReportDisplay(1);
  TraceLog(ja::DDInitSucceeded);

  // 22-23. Palette and transparent colour.
  if ((lpDTCon || lpDDCon) && !LoadPaletteAndTransparentColour(IniSetting.Bpp)) return false;
  TraceLog("1");

  // 24. DirectDraw always shows a frame by copying it: there is no flip to choose.

  // 25. The system images.
  const int systemRows[] = {1};
  if (!DDLoadSurfaces(Surfaces, systemRows, 1)) return false;

  // 26-28. Fonts: the project's face; cache mode 2 follows the renderer running.
  // The font library fails its set-up only when memory runs short.
  if (!host::FontLookupReady()) {
    ReportLog("Fonts : the font configuration could not be set up");
    OutOfMemory();
    return false;
  }
  const char* face = FontFaceName(SystemData.m_nFontFace);
  int cacheMode2 = lpDTCon ? IniSetting.D3D_FontCache : IniSetting.DD_FontCache;
  if (!CreateFonts(face, cacheMode2, SystemData.m_bIconLetters, SystemData.m_bCenterChars)) return false;
  TraceLog("3");

  // 29-31. Controls, the player's options, the 8-bit palette.
  for (cKeyState& k : KeyStates) k.InitButtonMap();
  if (!LoadKeyConfig(kKeyConfigPath, KeyConfig)) SetDefaultKeyConfig(KeyConfig);
  LoadUserFile(OptionData, kOptionPath);
  if (IniSetting.Bpp == 8 && !Setup8BitPalette(OptionData.PaletteVariant())) return false;

  // 32. The music.
  if (OptionData.m_bMusic) Bgm.Init(1, SystemOggRows, SystemMidiRows, kSystemMusicCount);

  // 33-35. The sound table (built above) and the sound device.
  if (!DS_Init(window, 22050, 8, 1)) {
    TraceLogMsg(ja::DSInitFailed);
    return false;
  }
  TraceLogf("DSCreate");
  DS_LoadSoundTable(SoundBuf, SoundNames, OptionData.VolumeDb());

  // 36-37. The world map and the common palette.
  const char* worldMap = DataPathTable[kPathWorldMap];
  if (!WorldMapData.LoadFromFile(worldMap, &ProjectEnv)) {
    ReportLogBox(ja::DataLoadFailed, PathForDisplay(worldMap).c_str());
    return false;
  }
  if (!LoadCommonPalette(CommonPalette, ProjectEnv)) return false;
  TraceLog("4");

  // 38. A stage named at start plays at once.
  return StartNamedStage();
}
