#include "draw/dd_services.h"

#include <cstdio>

#include "host/close_request.h"
#include "host/cp932.h"
#include "ja_text.h"

namespace {

std::function<void(const std::string&)> gErrorBox;
std::function<int(const std::string&, const std::string&, unsigned)> gMessageBox;
std::function<void(int)> gFrameWait;
std::function<void()> gFontRestore;

}  // namespace

void DDSetErrorBoxHandler(std::function<void(const std::string&)> handler) { gErrorBox = std::move(handler); }
void DDSetMessageBoxHandler(std::function<int(const std::string&, const std::string&, unsigned)> handler) {
  gMessageBox = std::move(handler);
}
void DDSetFrameWaitHandler(std::function<void(int)> handler) { gFrameWait = std::move(handler); }
void DDSetFontRestoreHandler(std::function<void()> handler) { gFontRestore = std::move(handler); }

void DDErrBox(const std::string& text) {
  if (gErrorBox) {
    gErrorBox(text);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", host::Cp932ToUtf8(ja::Error).c_str(), host::Cp932ToUtf8(text).c_str());
}

int DDShowMessageBox(const std::string& text, const std::string& caption, unsigned type) {
  if (gMessageBox) return gMessageBox(text, caption, type);
  std::fprintf(stderr, "%s: %s\n", host::Cp932ToUtf8(caption).c_str(), host::Cp932ToUtf8(text).c_str());
  return 1;
}

void DDWaitFrame(int nFrameRate) {
  if (gFrameWait) gFrameWait(nFrameRate);
}

void DDRestoreFonts() {
  if (gFontRestore) gFontRestore();
}

void DDOutOfMemory() {
  DDErrBox(ja::OutOfMemory);
  host::RequestClose();
}
