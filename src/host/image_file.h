#pragma once
// Picture files read and decoded: each decoder reads the file itself as it
// goes, skipping what it passes over, and stops where it stops (IEND, EOI,
// the last pixel of a bitmap), so that nothing guessed from the header bounds
// the read and whatever follows the picture (a hole of a gigabyte included)
// stays unread. What is held is bounded by the picture's size from its
// header and by what the decoder keeps for itself.
#include <string>

#include "host/image_decode.h"

namespace host {

// Reads and decodes a file (host path). On failure `why` (when given) says
// why; a file that cannot be read to the decoder's end (a read error, a file
// that shrinks while read) is a failed load.
bool LoadImageFile(const std::string& hostPath, DecodedImage& out, std::string* why = nullptr);

}  // namespace host
