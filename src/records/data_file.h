#pragma once
// Data files judged before they are read: the ends of a file without what lies
// between.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/record.h"

// What the ends of a data file hold.
struct cDataFileEnds {
  uint32_t nVersion = 0;
  long long nSize = 0;          // the whole file's bytes
  std::vector<uint8_t> head;    // up to the first n bytes after the version
  int32_t nTail = 0;            // the last 4 bytes (0 when it holds fewer after its version)
};

// The version, size, first `nHead` bytes after the version and last 4 bytes
// of a data file, without reading the rest. False wherever OpenDataFile would
// fail (LastOpenResult is left alone).
bool PeekDataFile(const char* path, size_t nHead, cDataFileEnds& out);
