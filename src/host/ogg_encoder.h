#pragma once
// Writes OGG Vorbis files from 16-bit samples: the sample game's music and
// the fixtures of the audio tests are made with it.
#include <cstdint>
#include <vector>

namespace host {

// Interleaved 16-bit samples (1 or 2 channels) to the bytes of an OGG Vorbis
// file at about `quality` (0..1). Empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate,
                                     float quality = 0.4f);

}  // namespace host
