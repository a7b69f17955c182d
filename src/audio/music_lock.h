#pragma once
// The music manager's own lock: the window thread (music requests) and the
// game thread (the option scene's music switch) meet here. It is taken before
// the audio lock, never after, and the mixer callback never takes it, so slow
// work (reading a file, loading a SoundFont) never holds up the callback.
#include <mutex>

std::recursive_mutex& MusicMutex();
using MusicLock = std::lock_guard<std::recursive_mutex>;
