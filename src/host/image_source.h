#pragma once
// The bytes of a picture as a decoder pulls them: from memory or from a file
// read as the decoder goes, so that what it passes over is skipped rather
// than read and nothing but its own end stops it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Up to `n` of the next bytes into `buf`; 0 at the end or after a failure.
  virtual size_t Read(uint8_t* buf, size_t n) = 0;
  // Passes over the next `n` bytes without reading them (beyond the end is
  // the end).
  virtual void Skip(uint64_t n) = 0;
  // Why the bytes stopped short of what the source holds (a read error, a
  // file that shrank); empty while nothing failed. A decode whose source
  // failed is a failed decode, whatever the decoder made of what it had.
  virtual const std::string& Failure() const = 0;
};

// Reads up to `n` bytes into `buf`, as many as the source has: fewer only
// where it ends or fails.
size_t ReadFully(ImageSource& from, uint8_t* buf, size_t n);

// A picture held in memory.
class MemoryImageSource final : public ImageSource {
 public:
  MemoryImageSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t Read(uint8_t* buf, size_t n) override;
  void Skip(uint64_t n) override;
  const std::string& Failure() const override { return m_none; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  std::string m_none;
};

}  // namespace host
