#include "host/image_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace host {
namespace {

struct FileIdentity {
  int64_t mtimeNs = 0;
  int64_t size = 0;
  uint64_t inode = 0;
  uint64_t device = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct Entry {
  std::string path;
  FileIdentity id;
  std::shared_ptr<const DecodedImage> image;
  size_t bytes = 0;
  int hits = 0;  // loads served from memory
};

size_t ImageBytes(const DecodedImage& image) {
  return image.pixels.size() * sizeof(uint32_t) + image.indices.size() + image.palette.size() * sizeof(uint32_t);
}

class Cache {
 public:
  std::shared_ptr<const DecodedImage> Find(const std::string& path, const FileIdentity& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_index.find(path);
    if (it == m_index.end()) return nullptr;
    if (!(it->second->id == id)) {  // changed on disk: decode again
      Erase(it->second);
      return nullptr;
    }
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    ++it->second->hits;
    return it->second->image;
  }

  void Put(const std::string& path, const FileIdentity& id, std::shared_ptr<const DecodedImage> image) {
    size_t bytes = ImageBytes(*image);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_index.find(path); it != m_index.end()) Erase(it->second);
    if (bytes > m_limit) return;
    m_lru.push_front(Entry{path, id, std::move(image), bytes});
    m_index[path] = m_lru.begin();
    m_bytes += bytes;
    Trim();
  }

  void SetLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limit = bytes;
    Trim();
  }

  size_t Bytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
  }

  void TrimNow() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Trim();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lru.clear();
    m_index.clear();
    m_bytes = 0;
  }

 private:
  std::list<Entry>::iterator Erase(std::list<Entry>::iterator e) {
    m_bytes -= e->bytes;
    m_index.erase(e->path);
    return m_lru.erase(e);
  }
  // Drops the images used longest ago until the bytes are within the
  // limit, those loaded again and again (a map returned to after every
  // stage) only when the others are not enough. An image still held
  // elsewhere (a picture being built from it) is passed over, since
  // dropping it would free nothing and only make its next load decode it
  // again.
  void Trim() {
    for (const int keepHits : {kOftenUsed, INT_MAX}) {
      for (auto it = m_lru.end(); m_bytes > m_limit && it != m_lru.begin();) {
        --it;
        if (it->image.use_count() > 1 || it->hits >= keepHits) continue;
        it = Erase(it);
      }
    }
  }
  // Loads from memory that make an image one loaded again and again: a
  // scene built ahead and entered reads its images twice.
  static constexpr int kOftenUsed = 3;

  std::mutex m_mutex;
  std::list<Entry> m_lru;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
  size_t m_bytes = 0;
  size_t m_limit = size_t{16} << 20;
};

Cache& TheCache() {
  static auto* cache = new Cache;  // outlives every static that loads pictures
  return *cache;
}

bool Identify(const std::string& path, FileIdentity& id) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.size = static_cast<int64_t>(st.st_size);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.device = static_cast<uint64_t>(st.st_dev);
  return true;
}

// The cache's key: the path from the root, since a relative path names
// another file once the current folder changes.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return std::string();
  return std::string(buf) + "/" + path;
}

}  // namespace

std::shared_ptr<const DecodedImage> LoadImageFileShared(const std::string& hostPath, std::string* why) {
  FileIdentity id;
  const std::string key = AbsolutePath(hostPath);
  const bool keep = !hostPath.empty() && !key.empty() && Identify(hostPath, id);
  if (keep)
    if (auto hit = TheCache().Find(key, id)) return hit;
  auto image = std::make_shared<DecodedImage>();
  if (!LoadImageFile(hostPath, *image, why)) return nullptr;
  // Kept only when the file did not change while it was read.
  FileIdentity after;
  if (keep && Identify(hostPath, after) && after == id) TheCache().Put(key, id, image);
  return image;
}

bool LoadImageFileCached(const std::string& hostPath, DecodedImage& out, std::string* why) {
  auto image = LoadImageFileShared(hostPath, why);
  if (!image) return false;
  out = *image;
  return true;
}

void SetImageCacheLimit(size_t bytes) { TheCache().SetLimit(bytes); }
size_t ImageCacheBytes() { return TheCache().Bytes(); }
void ClearImageCache() { TheCache().Clear(); }
void TrimImageCache() { TheCache().TrimNow(); }

}  // namespace host
