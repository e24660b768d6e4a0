// The process-wide symbol table behind KSYM: names in an arena, one hash table per namespace,
// and symbol records in chunks that never move, so that reading a symbol needs no lock.
#include "platform/symbols/ksym.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/huge_pages.h"

namespace platform {

class KSYM_ACCESS {
 public:
  static constexpr KSYM make(std::uint32_t id) noexcept { return KSYM(id); }
};

namespace {

constexpr std::uint32_t NOT_A_NAMESPACE = UINT32_MAX;

struct SYMBOL_RECORD {
  const char* name = "";
  std::size_t length = 0;
  std::uint32_t ns_id = 0;                   // the namespace holding the symbol; 0 for namespaces
  std::uint32_t ns_index = NOT_A_NAMESPACE;  // for a namespace, the index of its name table
};

struct NAMESPACE_TABLE {
  std::unordered_map<std::string_view, std::uint32_t> ids;  // views into the name arena
  bool finalized = false;
};

// Copies of the names, in large blocks from the huge-page resource, so that cname() pointers stay
// valid forever.
class NAME_ARENA {
 public:
  const char* store(std::string_view name) {
    const std::size_t need = name.size() + 1;
    char* out = nullptr;
    if (need > BLOCK_SIZE / 4) {
      // A long name gets a block of its own rather than wasting the rest of the current one.
      out = new_block(need);
    } else {
      if (need > m_left) {
        m_next = new_block(BLOCK_SIZE);
        m_left = BLOCK_SIZE;
      }
      out = m_next;
      m_next += need;
      m_left -= need;
    }
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    return out;
  }

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;
  using BLOCK = std::unique_ptr<char, HUGE_PAGE_DELETER>;

  char* new_block(std::size_t bytes) {
    m_blocks.emplace_back(static_cast<char*>(huge_page_resource()->allocate(bytes, 1)), HUGE_PAGE_DELETER{bytes, 1});
    return m_blocks.back().get();
  }

  std::vector<BLOCK> m_blocks;
  char* m_next = nullptr;
  std::size_t m_left = 0;
};

// Records indexed by id. Chunk c holds FIRST_CHUNK << c records and is never moved or freed, so
// a reader reaches a record with one atomic load. Only the writer (under the exclusive lock)
// allocates chunks and appends.
class RECORD_TABLE {
 public:
  static constexpr unsigned FIRST_CHUNK_BITS = 10;
  static constexpr std::uint32_t FIRST_CHUNK = 1u << FIRST_CHUNK_BITS;
  // Keeps id + FIRST_CHUNK within 32 bits.
  static constexpr std::uint32_t MAX_IDS = UINT32_MAX - FIRST_CHUNK + 1;

  // `id` must be below count().
  const SYMBOL_RECORD& at(std::uint32_t id) const noexcept {
    const auto [chunk, offset] = locate(id);
    return m_chunks[chunk].load(std::memory_order_acquire)[offset];
  }

  std::uint32_t count() const noexcept { return m_count.load(std::memory_order_acquire); }

  // Makes room for the next record; false when the id space is used up. May throw bad_alloc,
  // before anything visible has changed.
  bool prepare_next() {
    const std::uint32_t id = m_count.load(std::memory_order_relaxed);
    if (id >= MAX_IDS) return false;
    const auto [chunk, offset] = locate(id);
    if (m_chunks[chunk].load(std::memory_order_relaxed) == nullptr) {
      m_storage.push_back(std::make_unique<SYMBOL_RECORD[]>(std::size_t{FIRST_CHUNK} << chunk));
      m_chunks[chunk].store(m_storage.back().get(), std::memory_order_release);
    }
    return true;
  }

  // After a successful prepare_next().
  std::uint32_t append(const SYMBOL_RECORD& rec) noexcept {
    const std::uint32_t id = m_count.load(std::memory_order_relaxed);
    const auto [chunk, offset] = locate(id);
    m_chunks[chunk].load(std::memory_order_relaxed)[offset] = rec;
    m_count.store(id + 1, std::memory_order_release);
    return id;
  }

 private:
  struct POSITION {
    unsigned chunk;
    std::uint32_t offset;
  };
  static POSITION locate(std::uint32_t id) noexcept {
    const std::uint32_t j = id + FIRST_CHUNK;
    const unsigned chunk = static_cast<unsigned>(std::bit_width(j)) - 1 - FIRST_CHUNK_BITS;
    return {chunk, j - (FIRST_CHUNK << chunk)};
  }

  static constexpr std::size_t CHUNKS = 32 - FIRST_CHUNK_BITS;
  std::array<std::atomic<SYMBOL_RECORD*>, CHUNKS> m_chunks{};
  std::vector<std::unique_ptr<SYMBOL_RECORD[]>> m_storage;
  std::atomic<std::uint32_t> m_count{0};
};

class SYMBOL_REGISTRY {
 public:
  SYMBOL_REGISTRY() {
    m_records.prepare_next();
    m_records.append(SYMBOL_RECORD{});  // id 0: the null symbol
  }

  // Lock-free: `id` came from a KSYM, which only this table hands out.
  const SYMBOL_RECORD& record(std::uint32_t id) const noexcept {
    return id < m_records.count() ? m_records.at(id) : m_records.at(0);
  }
  bool exists(std::uint32_t id) const noexcept { return id < m_records.count(); }

  std::uint32_t use_namespace(std::string_view name) {
    {
      std::shared_lock lock(m_mutex);
      if (const std::uint32_t id = find(m_root, name)) return id;
    }
    std::unique_lock lock(m_mutex);
    if (const std::uint32_t id = find(m_root, name)) return id;
    return create(m_root, 0, name, true);
  }

  std::uint32_t find_namespace(std::string_view name) const {
    std::shared_lock lock(m_mutex);
    return find(m_root, name);
  }

  std::uint32_t use(std::uint32_t ns, std::string_view name) {
    {
      std::shared_lock lock(m_mutex);
      const NAMESPACE_TABLE* table = table_of(ns);
      if (table == nullptr) return 0;
      if (const std::uint32_t id = find(*table, name)) return id;
    }
    std::unique_lock lock(m_mutex);
    NAMESPACE_TABLE* table = table_of(ns);  // tables are never removed: still there
    if (const std::uint32_t id = find(*table, name)) return id;
    if (table->finalized) return 0;
    return create(*table, ns, name, false);
  }

  std::uint32_t get(std::uint32_t ns, std::string_view name) const {
    std::shared_lock lock(m_mutex);
    const NAMESPACE_TABLE* table = table_of(ns);
    return table == nullptr ? 0 : find(*table, name);
  }

  bool is_finalized(std::uint32_t ns) const {
    std::shared_lock lock(m_mutex);
    const NAMESPACE_TABLE* table = table_of(ns);
    return table != nullptr && table->finalized;
  }

  bool finalize(std::uint32_t ns) {
    std::unique_lock lock(m_mutex);
    NAMESPACE_TABLE* table = table_of(ns);
    if (table == nullptr) return false;
    table->finalized = true;
    return true;
  }

 private:
  static std::uint32_t find(const NAMESPACE_TABLE& table, std::string_view name) {
    const auto it = table.ids.find(name);
    return it == table.ids.end() ? 0 : it->second;
  }

  // Under either lock. Null when `ns` is not a namespace symbol.
  NAMESPACE_TABLE* table_of(std::uint32_t ns) const {
    if (ns == 0 || !exists(ns)) return nullptr;
    const std::uint32_t index = m_records.at(ns).ns_index;
    return index == NOT_A_NAMESPACE ? nullptr : m_namespaces[index].get();
  }

  // Under the exclusive lock. Everything that can throw happens before the record becomes
  // visible, so a failed allocation leaves no half-made symbol behind.
  std::uint32_t create(NAMESPACE_TABLE& table, std::uint32_t ns, std::string_view name, bool is_ns) {
    if (!m_records.prepare_next()) return 0;
    SYMBOL_RECORD rec;
    rec.name = m_names.store(name);
    rec.length = name.size();
    rec.ns_id = ns;
    if (is_ns) {
      m_namespaces.push_back(std::make_unique<NAMESPACE_TABLE>());
      rec.ns_index = static_cast<std::uint32_t>(m_namespaces.size() - 1);
    }
    const auto [it, inserted] = table.ids.try_emplace(std::string_view(rec.name, rec.length), 0);
    it->second = m_records.append(rec);
    return it->second;
  }

  mutable std::shared_mutex m_mutex;
  RECORD_TABLE m_records;
  NAME_ARENA m_names;
  NAMESPACE_TABLE m_root;
  std::vector<std::unique_ptr<NAMESPACE_TABLE>> m_namespaces;
};

SYMBOL_REGISTRY& registry() {
  // Built in static storage and never destroyed: symbols live for the whole process, including
  // the destructors of other static objects that may still print or compare them.
  alignas(SYMBOL_REGISTRY) static unsigned char s_storage[sizeof(SYMBOL_REGISTRY)];
  static SYMBOL_REGISTRY* const s_registry = new (s_storage) SYMBOL_REGISTRY();
  return *s_registry;
}

bool valid_name(const char* name) {
  return name != nullptr && name[0] != '\0';
}

}  // namespace

std::string ksym_namespace_mismatch_text(KSYM sym, KSYM expected_ns) {
  return "Symbol " + sym.get_full_name() + " does not belong to namespace " + expected_ns.cname();
}

}  // namespace platform

using platform::KSYM_ACCESS;
using platform::registry;

KSYM KSYM::use_namespace(const char* name) {
  if (!platform::valid_name(name)) return NULL_VALUE();
  return KSYM_ACCESS::make(registry().use_namespace(name));
}

KSYM KSYM::find_namespace(const char* name) {
  if (!platform::valid_name(name)) return NULL_VALUE();
  return KSYM_ACCESS::make(registry().find_namespace(name));
}

KSYM KSYM::use(KSYM ns, const char* name) {
  if (!platform::valid_name(name)) return NULL_VALUE();
  return KSYM_ACCESS::make(registry().use(ns.m_id, name));
}

KSYM KSYM::get(KSYM ns, const char* name) {
  if (!platform::valid_name(name)) return NULL_VALUE();
  return KSYM_ACCESS::make(registry().get(ns.m_id, name));
}

KSYM KSYM::from_id(std::uint32_t id) {
  return registry().exists(id) ? KSYM(id) : NULL_VALUE();
}

bool KSYM::namespace_is_finalized(KSYM ns) {
  return registry().is_finalized(ns.m_id);
}

bool KSYM::finalize_namespace(KSYM ns) {
  return registry().finalize(ns.m_id);
}

const char* KSYM::cname() const noexcept {
  return registry().record(m_id).name;
}

KSYM KSYM::get_namespace() const noexcept {
  return KSYM(registry().record(m_id).ns_id);
}

std::string KSYM::get_full_name() const {
  const auto& rec = registry().record(m_id);
  if (rec.ns_id == 0) return std::string(rec.name, rec.length);
  const auto& ns = registry().record(rec.ns_id);
  std::string full;
  full.reserve(ns.length + 2 + rec.length);
  full.append(ns.name, ns.length).append("::").append(rec.name, rec.length);
  return full;
}

bool KSYM::is_namespace() const noexcept {
  return registry().record(m_id).ns_index != platform::NOT_A_NAMESPACE;
}

std::ostream& operator<<(std::ostream& os, KSYM sym) {
  return os << sym.cname();
}
