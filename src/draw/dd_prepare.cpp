#include "draw/dd_prepare.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_depth16.h"
#include "draw/dd_device.h"
#include "draw/dd_surface.h"
#include "host/image_decode.h"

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
// what.
class Preparer {
 public:
  ~Preparer() { Drop(); }

  void Start(std::vector<DDPictureOrder> orders, const Settings& settings) {
    Drop();
    m_orders = std::move(orders);
    m_settings = settings;
    m_slots.clear();
    m_slots.resize(m_orders.size());
    m_next.store(0, std::memory_order_relaxed);
    m_stop.store(false, std::memory_order_release);
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 2u);
    const size_t workers = std::min<size_t>({m_orders.size(), cores - 1, kMaxWorkers});
    for (size_t i = 0; i < workers; ++i) {
      try {
        m_workers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // fewer workers; with none every load builds its own picture
      }
    }
    if (m_workers.empty()) m_orders.clear();

  }

  // Joins the workers: from here on the frame thread owns the results.
  void Finish() {
    for (std::thread& t : m_workers) t.join();
    m_workers.clear();
  }

  void Drop() {
    m_stop.store(true, std::memory_order_release);
    Finish();
    m_orders.clear();
    m_slots.clear();
  }

  // The first order of `file`, or the count of orders when there is none.
  // The orders are only read while the workers run.
  size_t FindOrder(const std::string& file) const {
    size_t i = 0;
    while (i < m_orders.size() && m_orders[i].strFile != file) ++i;
    return i;
  }

  // A picture the workers were asked for is waited for, so that it is not
  // decoded twice; any other load goes on at once.
  void Await(const std::string& file) {
    if (!m_workers.empty() && FindOrder(file) < m_orders.size()) Finish();
  }

  int Count() {
    Finish();
    int n = 0;
    for (const std::vector<Prepared>& slot : m_slots)
      for (const Prepared& p : slot) n += p.texture != nullptr;
    return n;
  }

  std::unique_ptr<cTexture> Take(const std::string& file, const host::DecodedImage* image, int tw, int th, bool keyed,
                                 uint32_t key, bool sixteen) {
    size_t i = FindOrder(file);
    if (i == m_orders.size()) return nullptr;
    Finish();
    if (key != m_settings.key || sixteen != m_settings.sixteen) return nullptr;
    for (; i < m_orders.size(); ++i) {
      if (m_orders[i].strFile != file || (m_orders[i].bColorKey == 1) != keyed) continue;
      for (Prepared& p : m_slots[i]) {
        if (!p.texture || p.image.get() != image || p.texture->Width() != tw || p.texture->Height() != th) continue;
        return std::move(p.texture);
      }
    }
    return nullptr;
  }

 private:
  static constexpr size_t kMaxWorkers = 4;

  void Work() {
    try {
      for (;;) {
        const size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
        if (i >= m_orders.size() || m_stop.load(std::memory_order_acquire)) return;
        const DDPictureOrder& order = m_orders[i];
        // The same image cache the loads read: a decoded image is found
        // again there by the frame thread.
        std::shared_ptr<const host::DecodedImage> image = DDReadImageShared(order.strFile);
        if (!image || !m_settings.build) continue;
        int tw = image->width, th = image->height;
        DDRoundTextureSizeFor(m_settings.bPow2Only, m_settings.bSquareOnly, &tw, &th);
        for (int n = 0; n < order.nCount && !m_stop.load(std::memory_order_acquire); ++n) {
          auto texture = DDBuildPictureTexture(*image, tw, th, order.bColorKey == 1, m_settings.key, m_settings.sixteen);
          if (!texture) break;
          m_slots[i].push_back(Prepared{image, std::move(texture)});
        }
      }
    } catch (...) {
      // What could not be prepared (no memory, a damaged file) is built by
      // the load itself, which reports it as every load does.
    }
  }

  std::vector<std::thread> m_workers;
  std::atomic<size_t> m_next{0};
  std::atomic<bool> m_stop{false};
  // Read by the workers and the frame thread alike while they run; each slot
  // is written by the one worker that took its order, and read by the frame
  // thread only after the join.
  std::vector<DDPictureOrder> m_orders;
  Settings m_settings;
  std::vector<std::vector<Prepared>> m_slots;
};

Preparer& ThePreparer() {
  static Preparer preparer;
  return preparer;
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

void DDDropPreparedPictures() { ThePreparer().Drop(); }

void DDAwaitPreparedPicture(const std::string& file) { ThePreparer().Await(file); }

int DDPreparedPictureCount() { return ThePreparer().Count(); }

std::unique_ptr<cTexture> DDTakePreparedPicture(const std::string& file, const host::DecodedImage* image, int tw,
                                                int th, bool keyed, uint32_t key, bool sixteen) {
  return ThePreparer().Take(file, image, tw, th, keyed, key, sixteen);
}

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
