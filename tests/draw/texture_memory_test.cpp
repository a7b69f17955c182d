// A picture's words on reused memory: a black picture is black whatever the
// memory held before, and a picture made again at another size starts from
// its own words, not the old ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>

#include "draw/dd_texture.h"
#include "host/clock.h"
#include "host/pixel_alloc.h"

namespace draw_texture_memory_test {

bool AllWords(const cTexture& t, uint32_t word) {
  for (int y = 0; y < t.Height(); ++y) {
    const uint32_t* row = t.Row32(y);
    if (!std::all_of(row, row + t.Width(), [&](uint32_t w) { return w == word; })) return false;
  }
  return true;
}

// Whether a picture's words lie in [begin, end).
bool Within(const cTexture& t, const void* begin, const void* end) {
  const void* first = t.Row32(0);
  const void* last = t.Row32(t.Height() - 1) + t.Width();
  return std::less<const void*>()(first, end) && std::less<const void*>()(begin, last);
}

TEST(TextureMemory, BlackPicturesAreBlackOnReusedMemory) {
  const struct {
    int w1, h1, w2, h2;  // the freed picture, the black one made next
  } cases[] = {
      {640, 480, 640, 480},    // the same size: the freed block itself
      {1024, 1024, 640, 480},  // out of a larger block
      {256, 960, 264, 968},    // a slightly larger one
      {64, 64, 64, 64},        // below the mapped size: the C allocator's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w1) + "x" + std::to_string(c.h1) + " then " + std::to_string(c.w2) + "x" +
                 std::to_string(c.h2));
    host::DropKeptPixelBlocks();
    host::KeepPixelBlocks(size_t{64} << 20);
    const void* oldBegin = nullptr;
    const void* oldEnd = nullptr;
    {
      cTexture old;
      ASSERT_TRUE(old.Create(c.w1, c.h1, 0xFFFFFFFFu));
      oldBegin = old.Row32(0);
      oldEnd = old.Row32(c.h1 - 1) + c.w1;
    }
    // Beside the freed picture's block the ready thread keeps blocks of its
    // own: black pictures are made until one lies in the freed memory (the
    // C allocator's is taken as it comes).
    const bool pooled = size_t(c.w2) * c.h2 * 4 >= host::kMappedBytes;
    std::list<cTexture> made;
    cTexture* black = nullptr;
    bool reused = false;
    for (size_t bytes = 0; !reused && bytes < (size_t{256} << 20); bytes += size_t(c.w2) * c.h2 * 4) {
      black = &made.emplace_back();
      ASSERT_TRUE(black->Create(c.w2, c.h2));
      EXPECT_TRUE(AllWords(*black, 0u));
      reused = !pooled || Within(*black, oldBegin, oldEnd);
    }
    EXPECT_TRUE(reused) << "the freed picture's block was not handed out again";
    // The same picture made again, over its own drawn words: at its size,
    // larger, and after a write-only make.
    std::fill(black->Bits32(), black->Bits32() + size_t(c.w2) * c.h2, 0xFF00FF00u);
    ASSERT_TRUE(black->Create(c.w2, c.h2));
    EXPECT_TRUE(AllWords(*black, 0u)) << "made again at its size";
    ASSERT_TRUE(black->CreateForWrite(c.w2, c.h2 + 1));
    std::fill(black->Bits32(), black->Bits32() + size_t(c.w2) * (c.h2 + 1), 0xFF0000FFu);
    ASSERT_TRUE(black->Create(c.w2, c.h2 + 1));
    EXPECT_TRUE(AllWords(*black, 0u)) << "after a write-only make";
    ASSERT_TRUE(black->Create(c.w2, c.h2 + 2, 0xFF123456u));
    EXPECT_TRUE(AllWords(*black, 0xFF123456u)) << "filled";
  }
  host::DropKeptPixelBlocks();
}

// A black picture on fresh memory is left on small pages that map as they
// are written. One the stage entry is about to draw into whole takes memory
// that comes mapped instead (here a freed picture's, or one the ready thread
// made), so that the entry's frame does not fault its pages in one by one
// (1,024 for 4 MB); it stays black.
TEST(TextureMemory, APictureAboutToBeDrawnWholeTakesNoFaultsForItsPages) {
  host::DropKeptPixelBlocks();
  cTexture black;
  ASSERT_TRUE(black.Create(1024, 1024));  // nothing kept: fresh memory
  host::KeepPixelBlocks(size_t{64} << 20);
  {
    cTexture freed;
    ASSERT_TRUE(freed.Create(1024, 1024, 0xFFFFFFFFu));
  }
  const uint64_t before = host::ThreadMinorFaults();
  black.MapPages();
  EXPECT_LE(host::ThreadMinorFaults() - before, 64u);
  EXPECT_TRUE(AllWords(black, 0u));
  host::DropKeptPixelBlocks();
}

}  // namespace draw_texture_memory_test
