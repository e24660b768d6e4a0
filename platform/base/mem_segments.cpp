// Memory tags, counting memory segments, the default segment and printf-style formatting into strings.
#include "platform/base/mem_segments.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace platform {
namespace {

struct TAG_REGISTRY {
  std::mutex mutex;
  std::map<std::string, int> counts;
};

// Built at the first registration, which happens during a module's load, so it outlives every
// MEM_INITIALIZER built after it.
TAG_REGISTRY& tag_registry() {
  static TAG_REGISTRY registry;
  return registry;
}

void raise_peak(std::atomic<std::size_t>& peak, std::size_t value) {
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

}  // namespace

bool mem_tag_is_registered(const char* tag) {
  if (tag == nullptr) return false;
  TAG_REGISTRY& registry = tag_registry();
  std::lock_guard lock(registry.mutex);
  return registry.counts.find(tag) != registry.counts.end();
}

bool stl_raw_vsprintf(std::string* out, const char* format, va_list args) {
  if (out == nullptr) return false;
  if (format == nullptr) {
    out->clear();
    return false;
  }
  // Format into a fresh string: an argument may be out->c_str() itself.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) {
    out->clear();
    return false;
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  va_list write;
  va_copy(write, args);
  const int written = std::vsnprintf(text.data(), text.size() + 1, format, write);
  va_end(write);
  if (written != length) {
    out->clear();
    return false;
  }
  *out = std::move(text);
  return true;
}

}  // namespace platform

MEM_INITIALIZER::MEM_INITIALIZER(const char* tag) {
  if (tag == nullptr) return;
  m_tag = tag;
  platform::TAG_REGISTRY& registry = platform::tag_registry();
  std::lock_guard lock(registry.mutex);
  ++registry.counts[m_tag];
  m_registered = true;
}

MEM_INITIALIZER::~MEM_INITIALIZER() {
  if (!m_registered) return;
  platform::TAG_REGISTRY& registry = platform::tag_registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.counts.find(m_tag);
  if (it != registry.counts.end() && --it->second == 0) registry.counts.erase(it);
}

MEM_SEGMENT::MEM_SEGMENT(std::string name) : m_name(std::move(name)) {}

void* MEM_SEGMENT::do_allocate(std::size_t bytes, std::size_t alignment) {
  void* p = ::operator new(bytes, std::align_val_t(alignment));
  platform::raise_peak(m_peak_bytes, m_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
  platform::raise_peak(m_peak_allocations, m_allocations.fetch_add(1, std::memory_order_relaxed) + 1);
  return p;
}

void MEM_SEGMENT::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
  ::operator delete(p, bytes, std::align_val_t(alignment));
  m_bytes.fetch_sub(bytes, std::memory_order_relaxed);
  m_allocations.fetch_sub(1, std::memory_order_relaxed);
}

bool MEM_SEGMENT::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
  return this == &other;
}

MEM_SEGMENT* MEM_MANAGER::get_default_segment() {
  // Built in place and never destroyed: objects in static storage of any module may release memory
  // to it during exit, after this file's statics would otherwise be gone.
  alignas(MEM_SEGMENT) static unsigned char storage[sizeof(MEM_SEGMENT)];
  static MEM_SEGMENT* const segment = ::new (static_cast<void*>(storage)) MEM_SEGMENT("default");
  return segment;
}

bool MEM_DETAIL::stl_raw_sprintf(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = platform::stl_raw_vsprintf(out, format, args);
  va_end(args);
  return ok;
}
