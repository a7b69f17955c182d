// Decoded pictures kept by file: loaded again from memory while the file is
// unchanged, decoded again when it changed, and never more than the limit.
#include "host/image_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace host_image_cache_test {

namespace fs = std::filesystem;

class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw_imagecache_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    host::ClearImageCache();
  }
  void TearDown() override {
    host::ClearImageCache();
    host::SetImageCacheLimit(size_t{16} << 20);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  // A w x h PNG of one colour.
  std::string WritePng(const std::string& name, int w, int h, uint32_t argb) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(host::EncodePng(px.data(), w, h, bytes));
    std::string path = m_dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string m_dir;
};

TEST_F(ImageCacheTest, UnchangedFilesComeFromMemoryChangedOnesAreDecodedAgain) {
  const std::string path = WritePng("a.png", 4, 3, 0xFF102030);
  host::DecodedImage first, direct;
  ASSERT_TRUE(host::LoadImageFileCached(path, first));
  ASSERT_TRUE(host::LoadImageFile(path, direct));
  EXPECT_EQ(first.pixels, direct.pixels);
  EXPECT_EQ(host::ImageCacheBytes(), 4u * 3u * 4u);

  // Other pixels under the same name, size and time: the kept picture is
  // what a load gives, so the file was not read again.
  const auto when = fs::last_write_time(path);
  WritePng("a.png", 4, 3, 0xFF405060);
  fs::last_write_time(path, when);
  host::DecodedImage again;
  ASSERT_TRUE(host::LoadImageFileCached(path, again));
  EXPECT_EQ(again.pixels, first.pixels);

  // A new time: decoded again.
  fs::last_write_time(path, when + std::chrono::seconds(2));
  host::DecodedImage changed;
  ASSERT_TRUE(host::LoadImageFileCached(path, changed));
  EXPECT_EQ(changed.pixels.at(0), 0xFF405060u);
  EXPECT_EQ(host::ImageCacheBytes(), 4u * 3u * 4u);

  // The same relative name in another folder is another file.
  const auto old = fs::current_path();
  fs::create_directory(m_dir + "/sub");
  WritePng("sub/a.png", 4, 3, 0xFF708090);
  fs::current_path(m_dir);
  host::DecodedImage top, sub;
  ASSERT_TRUE(host::LoadImageFileCached("a.png", top));
  fs::current_path(m_dir + "/sub");
  ASSERT_TRUE(host::LoadImageFileCached("a.png", sub));
  fs::current_path(old);
  EXPECT_EQ(top.pixels.at(0), 0xFF405060u);
  EXPECT_EQ(sub.pixels.at(0), 0xFF708090u);

  // Failures are the decoder's, and are not kept.
  std::ofstream(m_dir + "/bad.png") << "not a picture";
  host::DecodedImage bad;
  std::string why;
  EXPECT_FALSE(host::LoadImageFileCached(m_dir + "/bad.png", bad, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(host::LoadImageFileCached(m_dir + "/missing.png", bad));
}

TEST_F(ImageCacheTest, MemoryStaysWithinTheLimitDroppingTheLeastRecentlyUsed) {
  host::SetImageCacheLimit(3 * 100 * 4);  // three 10 x 10 pictures
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(WritePng("p" + std::to_string(i) + ".png", 10, 10, 0xFF000000u + i));
  host::DecodedImage img;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(host::LoadImageFileCached(paths[static_cast<size_t>(i)], img));
  ASSERT_TRUE(host::LoadImageFileCached(paths[0], img));  // p0 used last: p1 goes first
  for (int i = 3; i < 5; ++i) ASSERT_TRUE(host::LoadImageFileCached(paths[static_cast<size_t>(i)], img));
  EXPECT_EQ(host::ImageCacheBytes(), 3u * 100u * 4u);
  // p0 is still kept: other pixels under its old time still load as before.
  const auto when = fs::last_write_time(paths[0]);
  WritePng("p0.png", 10, 10, 0xFFFFFFFF);
  fs::last_write_time(paths[0], when);
  ASSERT_TRUE(host::LoadImageFileCached(paths[0], img));
  EXPECT_EQ(img.pixels.at(0), 0xFF000000u);
  // A picture larger than the whole limit is never kept.
  ASSERT_TRUE(host::LoadImageFileCached(WritePng("big.png", 20, 20, 0xFF123456), img));
  EXPECT_EQ(host::ImageCacheBytes(), 3u * 100u * 4u);
  host::SetImageCacheLimit(100 * 4);
  EXPECT_EQ(host::ImageCacheBytes(), 100u * 4u);
}

// An image still held elsewhere (a picture being built from it) is passed
// over when older ones are dropped, so that its next load finds it; once let
// go, the next trim drops it.
TEST_F(ImageCacheTest, AnImageStillHeldStaysUntilLetGo) {
  host::SetImageCacheLimit(100 * 4);  // one 10 x 10 picture
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) paths.push_back(WritePng("h" + std::to_string(i) + ".png", 10, 10, 0xFF000000u + i));
  auto held = host::LoadImageFileShared(paths[0]);
  ASSERT_TRUE(held);
  host::DecodedImage img;
  ASSERT_TRUE(host::LoadImageFileCached(paths[1], img));
  ASSERT_TRUE(host::LoadImageFileCached(paths[2], img));
  EXPECT_EQ(host::ImageCacheBytes(), 2u * 100u * 4u);  // the held one and the last
  EXPECT_EQ(host::LoadImageFileShared(paths[0]), held) << "decoded again";
  held.reset();
  host::TrimImageCache();
  EXPECT_EQ(host::ImageCacheBytes(), 100u * 4u);
}

// An image loaded again and again (a map returned to after every stage)
// outlasts newer ones loaded once.
TEST_F(ImageCacheTest, AnImageLoadedAgainAndAgainOutlastsOnesLoadedOnce) {
  host::SetImageCacheLimit(2 * 100 * 4);  // two 10 x 10 pictures
  const std::string often = WritePng("often.png", 10, 10, 0xFF000000u);
  host::DecodedImage img;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(host::LoadImageFileCached(often, img));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(host::LoadImageFileCached(WritePng("once" + std::to_string(i) + ".png", 10, 10, 0xFF000001u + i), img));
  EXPECT_EQ(host::ImageCacheBytes(), 2u * 100u * 4u);
  // Still from memory: other pixels under its old time load as before.
  const auto when = fs::last_write_time(often);
  WritePng("often.png", 10, 10, 0xFFFFFFFF);
  fs::last_write_time(often, when);
  ASSERT_TRUE(host::LoadImageFileCached(often, img));
  EXPECT_EQ(img.pixels.at(0), 0xFF000000u);
}

}  // namespace host_image_cache_test
