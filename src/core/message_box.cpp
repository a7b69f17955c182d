#include "core/message_box.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "core/exit_status.h"
#include "core/log.h"
#include "host/close_request.h"
#include "host/cp932.h"
#include "host/message_box.h"
#include "ja_text.h"

namespace {

std::atomic<MesBoxRoute> gRoute{nullptr};

constexpr int kBoxBuffer = 1024;  // formatted box texts hold at most 1,023 bytes

std::string VFormatBox(const char* fmt, va_list ap) {
  char buf[kBoxBuffer];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (n < 0) return std::string();
  return std::string(buf);
}

host::BoxButtons ButtonsOf(unsigned type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return host::BoxButtons::OkCancel;
    case MB_YESNOCANCEL: return host::BoxButtons::YesNoCancel;
    case MB_YESNO: return host::BoxButtons::YesNo;
    default: return host::BoxButtons::Ok;
  }
}

host::BoxIcon IconOf(unsigned type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return host::BoxIcon::Error;
    case MB_ICONQUESTION: return host::BoxIcon::Question;
    case MB_ICONWARNING: return host::BoxIcon::Warning;
    case MB_ICONINFORMATION: return host::BoxIcon::Information;
    default: return host::BoxIcon::None;
  }
}

int IdOf(host::BoxAnswer a) {
  switch (a) {
    case host::BoxAnswer::Ok: return IDOK;
    case host::BoxAnswer::Cancel: return IDCANCEL;
    case host::BoxAnswer::Yes: return IDYES;
    case host::BoxAnswer::No: return IDNO;
  }
  return IDOK;
}

}  // namespace

void SetMesBoxRoute(MesBoxRoute route) { gRoute.store(route); }

int MesBox(const char* text, const char* caption, unsigned type) {
  text = text ? text : "";
  caption = caption ? caption : "";
  if (MesBoxRoute route = gRoute.load()) {
    int result = 0;
    if (route(text, caption, type, &result)) return result;
  }
  host::BoxRequest request{host::Cp932ToUtf8(text), host::Cp932ToUtf8(caption), ButtonsOf(type), IconOf(type)};
  return IdOf(host::ShowMessageBox(request));
}

int ErrBox(const char* text) { return MesBox(text, ja::Error, MB_OK); }

int ErrBoxf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBox(fmt, ap);
  va_end(ap);
  return ErrBox(text.c_str());
}

int DebugBoxf(const char* fmt, ...) {
  if (!TraceLogEnabled()) return 0;
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBox(fmt, ap);
  va_end(ap);
  return ErrBox(text.c_str());
}

namespace {
// The out-of-memory box as a headless run prints it, made while memory was
// there: the box itself needs memory, and when there is none left its words
// still reach standard error.
char gOutOfMemoryLine[128] = "out of memory\n";
}  // namespace

void PrepareOutOfMemoryBox() {
  std::string line = "[";
  line += host::Cp932ToUtf8(ja::Error);
  line += "] ";
  line += host::Cp932ToUtf8(ja::OutOfMemory);
  line += " -> OK\n";
  if (line.size() < sizeof gOutOfMemoryLine) std::snprintf(gOutOfMemoryLine, sizeof gOutOfMemoryLine, "%s", line.c_str());
}

void OutOfMemory() {
  try {
    ErrBox(ja::OutOfMemory);
  } catch (const std::bad_alloc&) {
    std::fputs(gOutOfMemoryLine, stderr);  // unbuffered: nothing is allocated
  }
  CloseOnError();
}

void ErrorExit(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormatBox(fmt, ap);
  va_end(ap);
  TraceLogf("%s", text.c_str());
  // A run that ends in error says why: in the report log, and in a box (on
  // standard error when there is no window).
  ReportLog("%s", text.c_str());
  ErrBox(text.c_str());
  CloseOnError();
}
