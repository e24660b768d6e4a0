// Memory tags and segments: modules register their memory tag while they are loaded, and objects are
// allocated in a named segment that counts what it hands out.
//
// Overview
//   MEM_INITIALIZER registers a tag for its lifetime; registrations of the same tag nest (a count).
//   MEM_SEGMENT is a std::pmr::memory_resource that allocates from the global allocator and keeps the
//   bytes and allocations in use and their peaks. MEM_MANAGER::get_default_segment() is the segment
//   used when a caller passes none; it is never destroyed, so statics released at exit may still
//   return memory to it.
//   MEM_DETAIL::stl_raw_sprintf formats printf-style into a std::string of any length.
// Threads: all operations may be called from any thread.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <memory_resource>
#include <string>

// Registers `tag` from construction to destruction. A null tag registers nothing.
class MEM_INITIALIZER {
 public:
  explicit MEM_INITIALIZER(const char* tag);
  ~MEM_INITIALIZER();
  MEM_INITIALIZER(const MEM_INITIALIZER&) = delete;
  MEM_INITIALIZER& operator=(const MEM_INITIALIZER&) = delete;

  const std::string& tag() const { return m_tag; }

 private:
  std::string m_tag;
  bool m_registered = false;
};

class MEM_SEGMENT : public std::pmr::memory_resource {
 public:
  explicit MEM_SEGMENT(std::string name);
  // Memory still in use stays valid (it belongs to the global allocator); only the counts go.
  ~MEM_SEGMENT() override = default;
  MEM_SEGMENT(const MEM_SEGMENT&) = delete;
  MEM_SEGMENT& operator=(const MEM_SEGMENT&) = delete;

  const std::string& name() const { return m_name; }
  std::size_t bytes_in_use() const { return m_bytes.load(std::memory_order_relaxed); }
  std::size_t peak_bytes() const { return m_peak_bytes.load(std::memory_order_relaxed); }
  std::size_t allocations_in_use() const { return m_allocations.load(std::memory_order_relaxed); }
  std::size_t peak_allocations() const { return m_peak_allocations.load(std::memory_order_relaxed); }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

  const std::string m_name;
  std::atomic<std::size_t> m_bytes{0};
  std::atomic<std::size_t> m_peak_bytes{0};
  std::atomic<std::size_t> m_allocations{0};
  std::atomic<std::size_t> m_peak_allocations{0};
};

class MEM_MANAGER {
 public:
  // The process's segment named "default"; never null.
  static MEM_SEGMENT* get_default_segment();
};

class MEM_DETAIL {
 public:
  // Replaces the content of `*out` with the formatted text. The arguments may point into `*out`.
  // Returns false (and leaves `*out` empty) when the format cannot be applied; a null `out` does nothing.
  static bool stl_raw_sprintf(std::string* out, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
};

namespace platform {

bool stl_raw_vsprintf(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

bool mem_tag_is_registered(const char* tag);

}  // namespace platform
