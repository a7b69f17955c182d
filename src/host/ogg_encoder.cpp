/*
 * Compresses 16-bit PCM into an Ogg Vorbis file held in memory. Three header packets go out first;
 * then blocks of samples pass through libvorbis's analysis and bitrate stages, and the resulting
 * packets are gathered into pages appended to the output. The loop ends at the page carrying the
 * end-of-stream mark.
 */
#include "host/ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>

namespace host {

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality) {
  std::vector<uint8_t> out;
  if (channels < 1 || channels > 2 || rate <= 0) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);  // a fixed serial number: the same input gives the same bytes

  auto writePage = [&](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  // Flushing forces the headers out even if their page is not full, so audio starts on a fresh
  // page as Vorbis requires.
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);

  // An incomplete last frame is dropped: 5 stereo samples make 2 frames.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 2500 frames go in as 1024, 1024 and 452; the fourth pass gets 0 and ends the input.
    const int n = static_cast<int>(std::min<size_t>(1024, frames - done));
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(done + static_cast<size_t>(i)) * static_cast<size_t>(channels) +
                                 static_cast<size_t>(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, n);
      done += static_cast<size_t>(n);
    } else {
      vorbis_analysis_wrote(&vd, 0);  // the end
    }
    // Analysis blocks overlap and do not match the input chunks, so one write may yield none or
    // several.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og) != 0) writePage(og);
      eos = true;
    }
  }
  // The block and the analysis state refer to vi, so it is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace host
