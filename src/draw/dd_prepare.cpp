#include "draw/dd_prepare.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_depth16.h"
#include "draw/dd_device.h"
#include "draw/dd_surface.h"
#include "host/image_cache.h"
#include "host/image_decode.h"
#include "host/pixel_alloc.h"

namespace {

// One texture built ahead, with the decoded image it was built from.
struct Prepared {
  std::shared_ptr<const host::DecodedImage> image;
  std::unique_ptr<cTexture> texture;
};

// What the worker needs of the drawing state, copied on the frame thread when
// the work is handed over: the worker reads nothing the frames may change.
struct Settings {
  bool build = false;  // a Direct3D context exists: textures are built, not only images decoded
  bool sixteen = false;
  uint32_t key = 0;
  int bPow2Only = 0;
  int bSquareOnly = 0;
};

// The orders are shared out among a few workers; each order's textures go
// to its own slot, so what is prepared does not depend on which worker took
// what. A load never waits behind the queue: an order no worker has started
// is taken back by the frame thread, which builds the picture itself; only
// an order a worker is halfway through is waited for.
class Preparer {
 public:
  ~Preparer() { Drop(); }

  void Start(std::vector<DDPictureOrder> orders, const Settings& settings) {
    Drop();
    m_orders = std::move(orders);
    m_settings = settings;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_slots.clear();
      m_slots.resize(m_orders.size());
      m_state.assign(m_orders.size(), kWaiting);
      m_next = 0;
      m_stop = false;
    }
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 2u);
    const size_t workers = std::min<size_t>({m_orders.size(), cores - 1, kMaxWorkers});
    for (size_t i = 0; i < workers; ++i) {
      try {
        m_workers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // fewer workers; with none every load builds its own picture
      }
    }
    if (m_workers.empty()) Drop();
  }

  // Stops the workers once they are through the orders they hold, frees
  // what was prepared and not taken, and joins them.
  void Drop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_workers) t.join();
    m_workers.clear();
    m_orders.clear();
    m_slots.clear();
    m_state.clear();
  }

  // Before the frame thread reads `file`: the orders of it no worker has
  // started become the frame thread's own, and those a worker is building
  // are waited for.
  void Await(const std::string& file) {
    std::unique_lock<std::mutex> lock(m_mutex);
    bool building = false;
    for (size_t i = 0; i < m_orders.size(); ++i) {
      if (m_orders[i].strFile != file) continue;
      if (m_state[i] == kWaiting) m_state[i] = kTaken;
      building = building || m_state[i] == kBuilding;
    }
    if (!building) return;
    m_changed.wait(lock, [&] {
      for (size_t i = 0; i < m_orders.size(); ++i)
        if (m_state[i] == kBuilding && m_orders[i].strFile == file) return false;
      return true;
    });
  }

  // Waits until no order waits or is being built (the hold is not waited
  // out: an order it keeps back counts as waiting).
  int Count() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] {
      if (m_held) return std::count(m_state.begin(), m_state.end(), kBuilding) == 0;
      return std::count(m_state.begin(), m_state.end(), kBuilding) == 0 &&
             (m_workers.empty() || std::count(m_state.begin(), m_state.end(), kWaiting) == 0);
    });
    int n = 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
      if (m_state[i] == kDone)
        for (const Prepared& p : m_slots[i]) n += p.texture != nullptr;
    return n;
  }

  std::unique_ptr<cTexture> Take(const std::string& file, const host::DecodedImage* image, int tw, int th, bool keyed,
                                 uint32_t key, bool sixteen) {
    Await(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (key != m_settings.key || sixteen != m_settings.sixteen) return nullptr;
    for (size_t i = 0; i < m_orders.size(); ++i) {
      if (m_state[i] != kDone || m_orders[i].strFile != file || (m_orders[i].bColorKey == 1) != keyed) continue;
      for (Prepared& p : m_slots[i]) {
        if (!p.texture || p.image.get() != image || p.texture->Width() != tw || p.texture->Height() != th) continue;
        return std::move(p.texture);
      }
    }
    return nullptr;
  }

  void Hold(bool held) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_held = held;
    }
    m_changed.notify_all();
  }

 private:
  static constexpr size_t kMaxWorkers = 4;
  enum State : uint8_t {
    kWaiting,   // no one has started it
    kBuilding,  // a worker builds it
    kDone,      // its textures are in its slot
    kTaken,     // the frame thread builds it itself
  };

  void Work() {
    for (;;) {
      size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || !m_held; });
        while (m_next < m_state.size() && m_state[m_next] != kWaiting) ++m_next;
        if (m_stop || m_next == m_state.size()) return;
        i = m_next++;
        m_state[i] = kBuilding;
      }
      std::vector<Prepared> built = Build(m_orders[i]);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stop) m_slots[i] = std::move(built);
        m_state[i] = kDone;
      }
      m_changed.notify_all();
    }
  }

  // Whether Drop asked the workers to end: a build in hand stops at its
  // next step, so a closing program does not wait for textures nobody takes.
  bool Stopping() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
  }

  std::vector<Prepared> Build(const DDPictureOrder& order) {
    std::vector<Prepared> built;
    try {
      // The same image cache the loads read: a decoded image is found
      // again there by the frame thread.
      std::shared_ptr<const host::DecodedImage> image = DDReadImageShared(order.strFile);
      if (!image || !m_settings.build) return built;
      int tw = image->width, th = image->height;
      DDRoundTextureSizeFor(m_settings.bPow2Only, m_settings.bSquareOnly, &tw, &th);
      for (int n = 0; n < order.nCount && !Stopping(); ++n) {
        auto texture = DDBuildPictureTexture(*image, tw, th, order.bColorKey == 1, m_settings.key, m_settings.sixteen);
        if (!texture) break;
        built.push_back(Prepared{image, std::move(texture)});
      }
    } catch (...) {
      // What could not be prepared (no memory, a damaged file) is built by
      // the load itself, which reports it as every load does.
    }
    return built;
  }

  std::vector<std::thread> m_workers;
  // Written by the frame thread only while no worker runs; read by the
  // workers and the frame thread alike.
  std::vector<DDPictureOrder> m_orders;
  Settings m_settings;
  // The rest is guarded by m_mutex; m_changed tells of every change of an
  // order's state, of the hold and of the stop.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<State> m_state;
  std::vector<std::vector<Prepared>> m_slots;
  size_t m_next = 0;  // no order before it waits
  bool m_stop = false;
  bool m_held = false;
};

Preparer& ThePreparer() {
  static Preparer preparer;
  return preparer;
}

// Textures built ahead on the frame thread for pictures shown later in play.
struct BuiltAhead {
  std::string file;
  bool keyed = false;
  uint32_t key = 0;
  bool sixteen = false;
  Prepared picture;
};

std::vector<BuiltAhead>& PicturesAhead() {
  static std::vector<BuiltAhead> pictures;
  return pictures;
}

// Built from `image` of `file` as a load with these settings builds it.
bool BuiltAs(const BuiltAhead& a, const std::string& file, bool keyed, uint32_t key, bool sixteen,
             const host::DecodedImage* image) {
  return a.file == file && a.keyed == keyed && a.key == key && a.sixteen == sixteen && a.picture.image.get() == image;
}

}  // namespace

void DDPreparePictures(std::vector<DDPictureOrder> orders) {
  Settings settings;
  if (lpDTCon) {
    settings.build = true;
    settings.sixteen = DDIsDirect3D16();
    settings.key = DDLoaderKeyColor();
    settings.bPow2Only = lpDTCon->bPow2Only;
    settings.bSquareOnly = lpDTCon->bSquareOnly;
  }
  // One order per picture: a file named twice is decoded once.
  std::vector<DDPictureOrder> merged;
  for (DDPictureOrder& o : orders) {
    auto same = std::find_if(merged.begin(), merged.end(), [&](const DDPictureOrder& m) {
      return m.strFile == o.strFile && (m.bColorKey == 1) == (o.bColorKey == 1);
    });
    if (same != merged.end()) same->nCount += o.nCount;
    else merged.push_back(std::move(o));
  }
  ThePreparer().Start(std::move(merged), settings);
}

void DDAddRowOrders(std::vector<DDPictureOrder>& orders, const int* lpIndices, int nCount) {
  if (!lpIndices) return;
  const DDSURFACEINFO* table = lpSurfaceInfo ? lpSurfaceInfo : SurfaceDefs;
  const int rows = lpSurfaceInfo ? nSurfaceCount : kSurfaceCount;
  for (int i = 0; i < nCount; ++i) {
    const int n = lpIndices[i];
    if (n < 0 || n >= rows) continue;
    const DDSURFACEINFO& row = table[n];
    if (row.strFile.empty() || row.strFile == "E" || row.bAlias) continue;
    orders.push_back({row.strFile, row.bColorKey, row.nMirrorW || row.nMirrorH ? 2 : 1});
  }
}

void DDDropPreparedPictures() {
  ThePreparer().Drop();
  host::TrimImageCache();
}

void DDKeepPictureMemory(int scene) {
  // The next entry is taken to need as much as the largest entry so far:
  // its pictures and work surfaces are then built in memory the process has
  // used before (they are built before this scene's are freed). What is
  // kept never takes the pixel memory beyond kPixelMemoryBound: a stage of
  // many pictures keeps less, and a map that leads into one keeps it all.
  static std::size_t largest = 0;
  std::size_t bytes = 0;
  if (scene >= 0) {
    // Each picture once (an alias shares its owner's), those small enough
    // for the C allocator left out.
    std::vector<const cTexture*> seen;
    for (const DDSURFACEDATA& sd : Surfaces) {
      const cTexture* t = sd.Texture();
      if (!t || sd.lpAlias || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
      seen.push_back(t);
      const std::size_t b = static_cast<std::size_t>(t->Width()) * static_cast<std::size_t>(t->Height()) * 4;
      if (b >= host::kMappedBytes) bytes += b;
    }
  }
  largest = std::max(largest, bytes);
  const std::size_t inUse = host::PixelBlockBytesInUse();
  const std::size_t ready = std::min(scene >= 0 ? largest : 0, kPixelMemoryBound > inUse ? kPixelMemoryBound - inUse : 0);
  host::KeepPixelBlocks(ready);
}

void DDHoldPicturePreparation(bool held) { ThePreparer().Hold(held); }

void DDAwaitPreparedPicture(const std::string& file) { ThePreparer().Await(file); }

int DDPreparedPictureCount() { return ThePreparer().Count(); }

std::unique_ptr<cTexture> DDTakePreparedPicture(const std::string& file, const host::DecodedImage* image, int tw,
                                                int th, bool keyed, uint32_t key, bool sixteen) {
  if (auto tex = ThePreparer().Take(file, image, tw, th, keyed, key, sixteen)) return tex;
  std::vector<BuiltAhead>& ahead = PicturesAhead();
  for (auto it = ahead.begin(); it != ahead.end(); ++it) {
    const cTexture* t = it->picture.texture.get();
    if (!BuiltAs(*it, file, keyed, key, sixteen, image) || !t || t->Width() != tw || t->Height() != th) continue;
    std::unique_ptr<cTexture> tex = std::move(it->picture.texture);
    ahead.erase(it);
    return tex;
  }
  return nullptr;
}

void DDBuildPictureAhead(const std::string& file, int bColorKey) {
  DDAwaitPreparedPicture(file);
  const std::shared_ptr<const host::DecodedImage> image = DDReadImageShared(file);
  if (!image || !lpDTCon) return;
  BuiltAhead entry;
  entry.file = file;
  entry.keyed = bColorKey == 1;
  entry.key = DDLoaderKeyColor();
  entry.sixteen = DDIsDirect3D16();
  std::vector<BuiltAhead>& ahead = PicturesAhead();
  for (const BuiltAhead& a : ahead)
    if (BuiltAs(a, file, entry.keyed, entry.key, entry.sixteen, image.get()))
      return;  // still there from an earlier load of the stage
  int tw = image->width, th = image->height;
  DDRoundTextureSize(&tw, &th);
  entry.picture.texture = ThePreparer().Take(file, image.get(), tw, th, entry.keyed, entry.key, entry.sixteen);
  if (!entry.picture.texture)
    entry.picture.texture = DDBuildPictureTexture(*image, tw, th, entry.keyed, entry.key, entry.sixteen);
  if (!entry.picture.texture) return;
  entry.picture.image = image;
  ahead.push_back(std::move(entry));
}

void DDDropPicturesAhead() { PicturesAhead().clear(); }

std::unique_ptr<cTexture> DDBuildPictureTexture(const host::DecodedImage& image, int tw, int th, bool keyed,
                                                uint32_t key, bool sixteen) {
  auto tex = std::make_unique<cTexture>();
  if (sixteen) tex->m_nDepth16 = cTexture::kA1R5G5B5;
  // Every texel is written below: the picture, and black past its edges.
  if (!tex->CreateForWrite(tw, th)) return nullptr;
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* src = &image.pixels[static_cast<size_t>(y) * image.width];
    uint32_t* dst = tex->Row32(y);
    for (int x = 0; x < image.width; ++x) dst[x] = keyed && src[x] == key ? 0u : tex->ReduceValue(src[x]);
    std::fill(dst + image.width, dst + tw, 0u);
  }
  for (int y = image.height; y < th; ++y) std::fill(tex->Row32(y), tex->Row32(y) + tw, 0u);
  return tex;
}
