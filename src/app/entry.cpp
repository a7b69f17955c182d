#include "app/entry.h"


#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_init.h"
#include "app/dialog.h"
#include "app/dlg_hooks.h"
#include "core/exit_status.h"
#include "app/input_script_feed.h"
#include "app/key_state.h"
#include "core/log.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "app/run_outputs.h"
#include "app/scene_mgr.h"
#include "app/shell_hooks.h"
#include "app/sysreport.h"
#include "core/thread.h"
#include "core/window_messages.h"
#include "audio/bgm.h"
#include "audio/dsound.h"
#include "draw/dd_device.h"
#include "host/audio_device.h"
#include "host/close_request.h"
#include "host/cp932.h"
#include "host/display_watch.h"
#include "host/editor_notice.h"
#include "host/files.h"
#include "host/font_face.h"
#include "host/frame_mailbox.h"
#include "host/input_events.h"
#include "host/instance_lock.h"
#include "host/message_box.h"
#include "host/sleep.h"
#include "host/standard_streams.h"
#include "host/sysinfo.h"
#include "host/termination_signals.h"
#include "host/window.h"
#include "ja_text.h"
#include "records/stage_file.h"
#include "records/system_data.h"
#include "app/msg_box_dlg.h"
#include "core/ini_setting.h"

namespace {

host::Window gWindow;
host::WindowEvents gEvents;

// Scripted box answers for runs without a person: TW_BOX_ANSWERS holds
// "yes", "no", "ok" or "cancel", comma-separated, taken in order.
void ScriptBoxAnswersFromEnvironment() {
  const char* env = std::getenv("TW_BOX_ANSWERS");
  if (!env || !*env) return;
  std::vector<host::BoxAnswer> answers;
  std::string all = env;
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    std::string a = all.substr(start, comma - start);
    if (a == "yes") answers.push_back(host::BoxAnswer::Yes);
    else if (a == "no") answers.push_back(host::BoxAnswer::No);
    else if (a == "cancel") answers.push_back(host::BoxAnswer::Cancel);
    else answers.push_back(host::BoxAnswer::Ok);
    start = comma + 1;
  }
  host::ScriptBoxAnswers(answers);
}

// Boxes of other threads are shown by the window thread, which serves the
// request in every loop and pump; during shutdown they get the default answer.
host::BoxAnswer RouteMessageBox(const host::BoxRequest& request) {
  if (host::OnMessageBoxWindowThread()) return ShowBoxOnWindowThread(request);
  host::BoxAnswer answer = host::DefaultBoxAnswer(request.buttons);
  bool cancelled = false;
  SendMainWindowWaitingForPerson(kMsgShowBox, reinterpret_cast<uintptr_t>(&request),
                                 reinterpret_cast<intptr_t>(&answer), &cancelled);
  return cancelled ? host::DefaultBoxAnswer(request.buttons) : answer;
}

// The boxes of the start come before System.ini is read in its turn; they
// speak the game's language all the same: with English=1 the English line
// of a text alone, and English buttons.
void TakeLanguageSetting() {
  cSystemData defaults;
  defaults.SetDefaults();
  cIniSetting s;
  SetSystemIniDefault(s, defaults.m_vIniKeys);
  LoadSystemIni("System.ini", s, defaults.m_vIniKeys);
  IniSetting.English = s.English;
}

const char* InLanguage(const char* ja, const char* en) { return IniSetting.English ? en : ja; }

// Before the game window exists a box is the program's dialog in a small
// window of its own, where a display is there to show it; otherwise (and
// when that window cannot be made) it goes to standard error.
host::BoxAnswer ShowBoxBeforeWindow(const host::BoxRequest& request) {
  host::BoxAnswer answer = host::DefaultBoxAnswer(request.buttons);
  if (host::InitVideo(false) && RunMessageDialogInOwnWindow(request, &answer)) return answer;
  return host::AnswerOnStandardError(request);
}

host::InstanceLock gLock;

// How long a restart waits for the running player's orderly end.
constexpr int kEndHolderWaitMs = 10000;

// The single running player. False when this run ends here, having said why
// on standard error (exit 1): it never runs without the lock.
bool TakeSingleInstance() {
  if (gLock.TryAcquire()) return true;
  const std::string path = host::InstanceLock::DefaultPath();
  const char* caption = InLanguage(ja::AlreadyRunningCaption, "Already running");
  if (MesBox(InLanguage(ja::AlreadyRunning, "Running this program now. Restart?"), caption, MB_YESNO) != IDYES) {
    std::fprintf(stderr, "tumblewright: another player is running (lock %s); not restarted\n", path.c_str());
    return false;
  }
  using Result = host::InstanceLock::EndResult;
  Result r = gLock.EndHolder(kEndHolderWaitMs, [] { return host::TakeTerminationRequest(); });
  if (r == Result::kEnded) return true;
  if (r == Result::kCancelled) {
    std::fprintf(stderr, "tumblewright: asked to end while waiting for the running player\n");
    return false;
  }
  MesBox(InLanguage(ja::EndRunningFailed, "The running program could not be ended."), caption, MB_OK);
  std::fprintf(stderr, "tumblewright: the running player did not end (lock %s)\n", path.c_str());
  return false;
}

// At the end, on the window thread: only a termination request ends a wait
// on the file (the window thread's own queue is closing by then).
void WriteScreenshot() {
  if (!gAppOptions.screenshot.empty()) SaveShownFrame(gAppOptions.screenshot, host::RunEndingBySignal);
  // The frame threads are joined: every frame that was shown had its shots.
  TellShotsNotTaken(gAppOptions.screenshotsAt, PresentedFrames());
}

// Whether every frame the run was asked for (--frames) was shown, and so
// recorded: a termination request that comes after them cuts nothing.
bool AllFramesShown() { return gAppOptions.frames >= 0 && PresentedFrames() >= gAppOptions.frames; }

// Each output the command line asks for, named as not written (`why`): the
// run ends before it could make any of them.
void TellOutputsNotMade(const AppOptions& options, const std::string& why) {
  for (const std::string& file : options.OutputFiles())
    TellOutputOutcome({host::OutputStatus::kAbandoned, file + ": not written: " + why});
}

// The recording; told when it cannot be had.
void BeginRecording(const std::string& file) {
  host::OutputOutcome why;
  if (!host::AudioCaptureBegin(file, &why, [&file] { TellWaitingForReader(file); })) TellOutputOutcome(why);
}

void FailedStart() {
  SetErrorExit();  // before the outputs close: a failed start publishes none
  AppEnd();
  NotifyEditorEnd(0);
  // The window goes without its WM_DESTROY: that would add a normal end notice.
  SetMainWindow(nullptr);
  gWindow.Destroy();
  gLock.Release();
  host::SetCloseHandler(nullptr);
  host::SetMessageBoxRouter(nullptr);
  host::QuitVideo();
}

// The frame report of --fps-report, once the frame threads are joined.
void WriteFrameReport() {
  if (!gAppOptions.fpsReport) return;
  std::printf("%s\n", FrameStatsLine().c_str());
  // Standard output may be a pipe whose reader went away, or closed at
  // start (a write there fails as on the closed stream), or given up after
  // a termination request because it took nothing, which was said as it
  // was given up (host/standard_streams.h).
  if (std::fflush(stdout) != 0) {
    if (host::StandardStreamWasClosed(1))
      std::fprintf(stderr, "tumblewright: cannot write the frame report: standard output is closed\n");
    else if (!host::StandardStreamGivenUp(1))
      std::fprintf(stderr, "tumblewright: cannot write the frame report to standard output\n");
    SetOutputErrorExit();
  }
}

// The connection to the display broke: no SDL or X call may follow. The
// threads that run frames stop (a save in progress completes), and the
// process ends with status 1 once this returns.
void OnDisplayLost() {
  ReportLog("Display : the connection to the display was lost");
  std::fprintf(stderr, "tumblewright: the connection to the display was lost\n");
  StopFrameThreads();
  SetErrorExit();
  // No frame can be read back now: the screenshots still to write are
  // named (the run ended in an error), and none is written.
  WriteScreenshot();
  WriteFrameReport();
  gLock.Release();
}

// The window was destroyed from outside: the orderly end, as an error.
void OnWindowGone() {
  ReportLog("Display : the window was destroyed");
  std::fprintf(stderr, "tumblewright: the window was destroyed by another program\n");
  SetErrorExit();
  PostMainWindow(WM_CLOSE, 0, 0);
}

// The address space below which the player does not start. Measured on the
// release player with eight cores: the sample game's story plays to its end
// in 10 of 10 runs from 140 MB on (its first stage entry is its largest
// need), and at every 50 MB above that up to 1 GB; its title alone needs
// about 80 MB; at 40 MB a library may crash on its own failed allocation,
// where no check after the call can help. The need follows the work, not the
// limit: every thread allocates from one arena (host::UseOneMallocArena).
// 112 MB, a margin under the story's need (fewer cores start fewer picture
// workers, each with a stack of 8 MB), refuses only runs that cannot play the
// sample game through; between it and the need a run that runs out ends with
// the out-of-memory message.
constexpr uint64_t kMinAddressSpaceMb = 112;

// A finite limit (ulimit -v) below that ends the run before anything starts,
// with the out-of-memory message on standard error: a window of its own
// would need the memory that is missing. No limit is never judged (the
// sanitizers reserve far more address space than any limit would allow).
bool EnoughAddressSpace() {
  const uint64_t limit = host::AddressSpaceLimit();
  if (limit == 0 || limit >= (kMinAddressSpaceMb << 20)) return true;
  const auto mb = static_cast<unsigned long long>(limit >> 20);
  const auto need = static_cast<unsigned long long>(kMinAddressSpaceMb);
  ReportLog("App : the address-space limit (ulimit -v) of %llu MB is below the %llu MB the player needs", mb, need);
  std::fprintf(stderr, "tumblewright: the address-space limit (ulimit -v) of %llu MB is below the %llu MB the player needs\n",
               mb, need);
  host::AnswerOnStandardError(
      {host::Cp932ToUtf8(ja::OutOfMemory), host::Cp932ToUtf8(ja::Error), host::BoxButtons::Ok, host::BoxIcon::Error});
  return false;
}

}  // namespace

bool PumpWindowThread() {
  if (host::TakeTerminationRequest()) PostMainWindow(WM_CLOSE, 0, 0);
  if (gWindow.Exists()) {
    gWindow.PumpEvents(gEvents);
    // A request that came while the events were read is answered before the
    // frame is streamed and shown, which can take a while under a slow X server.
    MainQueue().ServeSends();
    gWindow.PresentNewFrame();
  }
  MainQueue().ServeSends();
  return !MainQueue().HasPosted(WM_CLOSE);
}

void AppEnd() {
  if (gShellHooks.reportFonts) gShellHooks.reportFonts();
  DS_Release();
  Bgm.Release();
  EndRecording(AllFramesShown());  // after the last pumped frame
  SceneMgr.DeleteScenes();
  if (gShellHooks.releaseFonts) gShellHooks.releaseFonts();
  WriteScreenshot();  // the last shown frame, before the renderer goes
  DDRelease();
  InstallRendererHooks(false);
  if (gShellHooks.releaseInput) gShellHooks.releaseInput();
  EndRecording(AllFramesShown());
}

const char* MissingStartHook() {
  if (!gSceneFactory.create) return "the scene factory";
  if (!gAppInitHooks.startFromStageFile) return "the stage-file start";
  return nullptr;
}

int AppMain(const AppOptions& options) {
  // The layers above the shell install these before the run; a player built
  // without them would show nothing but a title that cannot start.
  if (const char* missing = MissingStartHook()) {
    std::fprintf(stderr, "tumblewright: start-up wiring is missing %s\n", missing);
    return 1;
  }
  gAppOptions = options;
  // Without a display SDL's video cannot start; say so at once instead of
  // waiting on a window nobody can see.
  if (!options.headless && !host::DisplayConfigured()) {
    std::fprintf(stderr, "no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless\n");
    return 1;
  }
  if (options.headless) {
    host::UseFrameClock();
    host::SetAudioHeadless(true);
  }
  // Before an option's file is opened: a termination asked for while a FIFO
  // given for the input script or an output waits for its other end ends the
  // run in order instead of being lost in a restarted call. The player's
  // main has installed it already (on its first line); installing it again
  // is harmless and covers other callers.
  host::InstallTerminationSignals();
  PrepareOutOfMemoryBox();
  if (!options.inputFile.empty()) {
    std::string error;
    if (!StartInputScript(options.inputFile, &error)) {
      if (host::TerminationRequested()) {
        // Asked to end while it waited for the script's writer: nothing
        // has started, and every output is named as not made.
        TellOutputsNotMade(options, "the run was asked to end before it started");
        return ExitStatus();
      }
      std::fprintf(stderr, "tumblewright: %s\n", error.c_str());
      return 2;
    }
  }
  MainQueue().BindToCurrentThread();
  MainQueue().SetHandler(MainWndProc);
  SetStageLoadWindow(&MainQueue(), MainWndProc);
  host::SetEditorSocket(options.editorSocket);
  SetFrameLimitCount(options.frames);
  host::SetMessageBoxWindowThread();
  if (options.headless) host::SetHeadlessMessageBoxes(true);
  host::SetAudioHeadless(options.headless);
  // Nobody hears a headless run, and without --audio-out nothing records it:
  // its music needs no synthesiser, which spares the run a SoundFont.
  host::SetMusicAudible(!options.headless || !options.audioOut.empty());
  ScriptBoxAnswersFromEnvironment();

  TakeLanguageSetting();
  if (!options.headless) host::SetMessageBoxRouter(ShowBoxBeforeWindow);

  InitTraceLog(0, "EC_Game.txt");
  // A game path, relative to the project folder (the current one): the
  // folder's own name, in whatever script, never goes through the resolver.
  if (!InitReportLog("Report_Game.txt")) {
    const std::string folder = host::CurrentFolder();
    std::fprintf(stderr, "tumblewright: cannot create the report log %s/Report_Game.txt\n", folder.c_str());
    std::string shown;
    if (!host::Utf8ToCp932(folder, shown)) shown = folder;
    std::string text = InLanguage(ja::FolderNotWritable,
                                  "Cannot write into the game folder\n%s.\nPut the game in a folder you can write to.");
    text.replace(text.find("%s"), 2, shown);
    MesBox(text.c_str(), InLanguage(ja::Error, "Error"), MB_OK);
    host::SetMessageBoxRouter(nullptr);
    host::QuitVideo();
    return 1;
  }
  ReportLog("App : ver %s", "816");
  ReportSystem();
  if (!EnoughAddressSpace()) {
    SetErrorExit();
    host::SetMessageBoxRouter(nullptr);
    host::QuitVideo();
    return 1;
  }
  SetDisplayReport(DisplayReportText);
  bEditorBoot.store(options.editor ? 1 : 0, std::memory_order_release);
  int showCode = options.editor ? kShowEditor : kShowNormal;

  if (!TakeSingleInstance()) {
    gLock.Release();
    host::SetMessageBoxRouter(nullptr);
    host::QuitVideo();
    return 1;
  }

  host::SetDisplayLostHandler(OnDisplayLost);
  host::SetWindowGoneHandler(OnWindowGone);

  if (!host::InitVideo(options.headless) || !gWindow.Create(100, 100, 640, 480)) {
    ErrBox(ja::WindowCreateFailed);
    host::QuitVideo();
    gLock.Release();
    return 1;
  }
  // The fonts' lookup sets itself up while the data load. Not before the
  // video starts: its start may fork a helper process (the desktop bus's
  // launcher), and a child forked while another thread holds an allocator's
  // lock waits for it for ever instead of starting the helper.
  host::StartFontLookup();
  gWindow.CenterOnDesktop();
  SetMainWindow(&gWindow);
  host::SetMessageBoxRouter(RouteMessageBox);
  // From now on a close asked for anywhere waits in the window thread's queue.
  host::SetCloseHandler([] { PostMainWindow(WM_CLOSE, 0, 0); });
  host::SetFrameListener([] { MainQueue().Wake(); });
  gEvents.onCloseButton = [] { PostMainWindow(WM_CLOSE, 0, 0); };
  // While a dialog runs, its keys are its own.
  gEvents.onKeyDown = [](uint32_t vk) {
    if (!DialogActive()) PostMainWindow(WM_KEYDOWN, vk, 0);
  };
  gEvents.onActivate = [](bool active) { MainWndProc(host::Message{WM_ACTIVATEAPP, active ? 1u : 0u, 0}); };
  gEvents.onExpose = [] { MainWndProc(host::Message{WM_PAINT, 0, 0}); };
  gEvents.onDisplayLost = MarkDeviceLost;
  // Keyboard and game controllers: the window thread fills the key table, the
  // frame thread polls it once a frame.
  static bool inputListening = false;
  if (!inputListening) {
    host::AddEventListener(host::HandleInputEvent);
    inputListening = true;
  }
  // A headless run takes its input from its script alone: a pad plugged into
  // the machine must not steer it, and the scan for devices is start-up time
  // spent for nothing.
  if (!options.headless) host::InitInput();
  gShellHooks.pollInput = [] { PollKeyStates(KeyStates); };
  gShellHooks.releaseInput = host::QuitInput;
  InstallDialogHooks();

  NotifyEditorStart();
  // Once, before the project loads: a pipe's reader gets one recording, and
  // a FIFO waits for its reader before anything starts.
  if (!options.audioOut.empty()) BeginRecording(options.audioOut);

  MarkStartUpCut(false);
  bool started = false;
  try {
    started = AppInit(options.stageFile.c_str(), showCode);
  } catch (...) {
    HandleThreadException("start-up");
  }
  if (!started) {
    FailedStart();
    return 1;
  }
  // A signal during the start-up made its loads give way: it goes on to the
  // orderly end, and no frame it shows on the way is a screenshot.
  MarkStartUpCut(host::TerminationSeen());
  // The offscreen driver reports no focus: a headless run is active from the start.
  if (options.headless) bAppActive.store(1, std::memory_order_release);

  bGameRun.store(1, std::memory_order_release);
  if (!thGame.Start(GameLoop, nullptr)) {
    TellThreadStartFailure("thGame");
    FailedStart();
    return 1;
  }
  thGame.WaitStarted();

  for (;;) {
    try {
      PumpWindowThread();
      host::Message m;
      if (MainQueue().Peek(m)) {
        if (m.msg == WM_QUIT) break;
        MainWndProc(m);
        continue;
      }
      MainQueue().Wait(bAppActive.load(std::memory_order_acquire) ? 1 : 10);
    } catch (...) {
      HandleThreadException("window thread");
    }
  }

  AppEnd();
  gWindow.Destroy();
  host::QuitVideo();
  gLock.Release();
  host::SetFrameListener(nullptr);
  host::SetCloseHandler(nullptr);
  host::SetMessageBoxRouter(nullptr);
  WriteFrameReport();
  return ExitStatus();
}
