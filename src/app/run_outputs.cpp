#include "app/run_outputs.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/exit_status.h"
#include "host/audio_device.h"
#include "host/frame_mailbox.h"
#include "host/png_file.h"
#include "host/termination_signals.h"

namespace {
// Set by the window thread when the start-up is over, read by whichever
// thread shows the frames that follow.
std::atomic<bool> gStartUpCut{false};
}  // namespace

void MarkStartUpCut(bool cut) { gStartUpCut.store(cut, std::memory_order_release); }

void TellOutputOutcome(const host::OutputOutcome& outcome) {
  switch (outcome.status) {
    case host::OutputStatus::kDone: return;
    case host::OutputStatus::kFailed:
      std::fprintf(stderr, "tumblewright: cannot write %s\n", outcome.error.c_str());
      SetOutputErrorExit();
      return;
    case host::OutputStatus::kAbandoned:
      std::fprintf(stderr, "tumblewright: %s\n", outcome.error.c_str());
      return;
    case host::OutputStatus::kStalled:
    case host::OutputStatus::kDropped:
      std::fprintf(stderr, "tumblewright: %s\n", outcome.error.c_str());
      SetOutputErrorExit();
      return;
  }
}

void TellWaitingForReader(const std::string& file) {
  std::fprintf(stderr, "tumblewright: waiting for a reader of %s\n", file.c_str());
}

void SaveShownFrame(const std::string& file, host::EndingCheck ending) {
  if (RunEndedInError()) {
    TellOutputOutcome({host::OutputStatus::kDropped, file + ": not written: the run ended in an error"});
    return;
  }
  // Its loads were given up: a frame shown now lacks what they were to
  // bring (a black screen where the title would be).
  if (gStartUpCut.load(std::memory_order_acquire)) {
    TellOutputOutcome({host::OutputStatus::kAbandoned, file + ": not written: the run was asked to end during its start-up"});
    return;
  }
  std::vector<uint32_t> pixels;
  if (!host::LastFrame(pixels)) {
    std::fprintf(stderr, "tumblewright: no frame was shown; no screenshot written (%s)\n", file.c_str());
    // Asked for and not made, unless the run was asked to end before it
    // showed anything.
    if (!host::TerminationSeen()) SetOutputErrorExit();
    return;
  }
  std::vector<uint8_t> png;
  if (!host::EncodeRgbPng(pixels.data(), host::kFrameWidth, host::kFrameHeight, png)) {
    TellOutputOutcome({host::OutputStatus::kFailed, file + ": the picture cannot be encoded"});
    return;
  }
  TellOutputOutcome(
      host::WriteOutputFile(file, png.data(), png.size(), ending, [&file] { TellWaitingForReader(file); }));
}

void TellShotsNotTaken(const std::vector<std::pair<long, std::string>>& shots, long shown) {
  for (const auto& [frame, file] : shots) {
    if (frame <= shown) continue;  // taken, or told, when it was shown
    const std::string n = std::to_string(frame);
    if (RunEndedInError()) {
      TellOutputOutcome({host::OutputStatus::kDropped, file + ": not written: the run ended in an error"});
    } else if (host::TerminationSeen()) {
      TellOutputOutcome({host::OutputStatus::kAbandoned, file + ": not written: the run ended before frame " + n +
                                                             " was shown"});
    } else {
      std::fprintf(stderr, "tumblewright: %s: frame %s was never shown; not written\n", file.c_str(), n.c_str());
      SetOutputErrorExit();
    }
  }
}

void EndRecording(bool whole) { TellOutputOutcome(host::AudioCaptureEnd(RunEndedInError(), whole)); }
