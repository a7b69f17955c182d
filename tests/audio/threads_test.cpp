// The window thread, the game thread and the mixer callback at once: sound
// requests, the cursor sound, volume changes and music changes while the
// mixer renders. Under ThreadSanitizer this must stay quiet.
#include <atomic>
#include <thread>

#include "audio/bgm.h"
#include "audio/dsound.h"
#include "audio_test_util.h"

namespace audio_threads_test {

using namespace audiotest;

class AudioThreads : public AudioTest {};

TEST_F(AudioThreads, RequestsFromTwoThreadsWhileTheMixerRenders) {
  ScratchDir dir;
  dir.StartLog();
  std::vector<int16_t> s(2000, 3000);
  dir.Write("a.wav", MakeWav({}, Pcm16(s)));
  dir.Write("bgm/a.ogg", MakeOgg(0.3));
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  cVector<DSSOUNDDATA> sounds(2);
  cVector<DSSOUNDINFO> names(2);
  names[0] = {"a.wav", 3, 0, 1};
  names[1] = {"a.wav", 2, 0, 1};
  DS_LoadSoundTable(sounds, names, 0);
  OGGINFO ogg[2] = {};
  MIDIINFO midi[2] = {};
  cBgm bgm;
  bgm.Init(1, ogg, midi, 2);
  bgm.SetFile(0, "bgm\\a.ogg", 80);

  std::atomic<bool> stop{false};
  std::thread callback([&] {
    while (!stop) Render(256);
  });
  std::thread game([&] {
    for (int i = 0; i < 300; ++i) {
      DS_Play(sounds[1], 0);  // the cursor sound
      DS_SetVolume(sounds[0], 0, -(i % 10) * 100, 0);
      if (i % 50 == 0) {
        bgm.Release();
        bgm.Init(1, ogg, midi, 2);
      }
    }
  });
  for (int i = 0; i < 300; ++i) {
    DS_Play(sounds[0], 0);
    if (i % 20 == 0) {
      bgm.SetFile(0, "bgm\\a.ogg", 80);
      bgm.Play(0, 0, 1, 0, 1);
    }
  }
  game.join();
  stop = true;
  callback.join();
  bgm.Release();
  DS_Release();
  EXPECT_EQ(sounds[0].nCount, 0);
  host::GetMixer().Reset();
}

}  // namespace audio_threads_test
