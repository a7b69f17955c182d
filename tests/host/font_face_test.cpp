// A face is read from the file that was checked when it was opened.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "host/font_face.h"

namespace host_font_face_test {

// The file is opened once, through the descriptor that was checked to be a
// regular file: never again by its name or through a link to that
// descriptor, either of which may reach another file by then.
TEST(FontFace, TheFileIsOpenedOnceThroughTheCheckedDescriptor) {
  const std::string file = host::FindFaceFile("IPAGothic");
  if (file.empty()) GTEST_SKIP() << "no Japanese face installed";
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
  auto face = host::FontFace::Open("IPAGothic", 16);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->FileName(), file);
  host::GlyphImage glyph;
  EXPECT_TRUE(face->Render(U'\u3042', glyph));
  EXPECT_GT(glyph.width, 0);
  int opens = 0;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->mask & IN_OPEN) ++opens;
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(opens, 1);
}

}  // namespace host_font_face_test
