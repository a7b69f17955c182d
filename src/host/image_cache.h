#pragma once
// Decoded images kept by host path and file identity (modification time,
// size, inode), so that a picture loaded again (a scene entered again, a
// surface restored) comes from memory. A file that changed on disk is decoded
// again. The cache holds at most a bounded number of bytes, dropping the
// images used longest ago first. Safe to use from any thread.
#include <cstddef>
#include <memory>
#include <string>

#include "host/image_file.h"

namespace host {

// LoadImageFile through the cache: the same result, the same failures
// (failures are not kept).
bool LoadImageFileCached(const std::string& hostPath, DecodedImage& out, std::string* why = nullptr);
// The same without a copy: the decoded image itself, shared with the cache;
// null on failure.
std::shared_ptr<const DecodedImage> LoadImageFileShared(const std::string& hostPath, std::string* why = nullptr);

// The most pixel and index bytes kept (16 MB unless changed); a smaller limit
// drops images at once. Images larger than the limit are never kept.
void SetImageCacheLimit(size_t bytes);
size_t ImageCacheBytes();
void ClearImageCache();
// Drops images beyond the limit that were passed over while still held
// elsewhere and are held no longer.
void TrimImageCache();

}  // namespace host
