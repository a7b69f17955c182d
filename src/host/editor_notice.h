#pragma once
// The notices to the kit's editor, as datagrams on a Unix socket named with
// --editor-socket. One datagram is 8 bytes: int32 kind (1 started, 0 ended),
// then int32 value (start: 1; end: 1 normal end, 0 failed start-up), both
// little-endian. Without a socket path, no editor is told.
#include <cstdint>
#include <functional>
#include <string>

namespace host {

constexpr int kEditorNoticeSize = 8;

void SetEditorSocket(const std::string& path);

enum class EditorNoticeResult {
  kSent,
  kNoSocket,  // no --editor-socket, or a path too long for one
  kFailed,    // the send failed (no editor listens there)
  kDropped,   // the editor took nothing within the bound of host/output_file.h
};
// Sends one notice. An editor that does not take it (its queue full) is
// waited for as long as an output is (host/output_file.h): the notice is
// then dropped. `waiting` is called once when the wait begins.
EditorNoticeResult SendEditorNotice(int32_t kind, int32_t value, const std::function<void()>& waiting = {});

}  // namespace host
