// The netlist snapshot file: a buffered, deterministic writer and a streaming reader that checks
// everything (Boost.JSON's basic_parser with our own event handler; no document tree).
#include "platform/netlist/cdb_netlist_file.h"

#include <algorithm>
#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_store.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

std::string CDB_NETLIST_FILE_ERROR::text() const {
  if (line == 0) return file + ": " + what;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

}  // namespace platform

namespace {

using platform::CGA_ATOM_ATTRS;
using platform::CGA_BITS;
using platform::CGA_KIND;
using platform::CGA_VALUE_CLASS;

constexpr uint16_t k_empty_port = CDB_ATOM_ITERM::kEmptyPort;
constexpr uint32_t k_no_file_id = 0xFFFFFFFF;
// Terms per atom are counted in 16 bits, one value of which marks an empty slot.
constexpr size_t k_max_slots = 0xFFFE;
// Delay-chain kinds the writer asks a term about: the term cannot list its chains. A term whose
// chains all lie outside the range is an internal error rather than a silent loss.
constexpr int k_delay_chain_kinds = 256;

const char* const k_directions[] = {"input", "output", "bidir"};

inline void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The word of an attribute kind in the file: its text word, else its data enum's name.
const char* attr_kind_word(CGA_KIND kind) {
  const char* text = platform::cga_kind_text(kind);
  return text != nullptr ? text : platform::cga_kind_enum_name(kind);
}

// ---- writer ----------------------------------------------------------------------------------------

// Appends JSON tokens to a string through a raw write pointer: the string is grown a step at a
// time (within the capacity reserved beforehand, as a rule) and cut to the text written when the
// JSON_TEXT goes.
class JSON_TEXT {
  static constexpr std::array<bool, 256> k_escaped = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = table['\\'] = true;
    return table;
  }();
  static constexpr size_t k_step = size_t{1} << 20;

 public:
  explicit JSON_TEXT(std::string& out) : m_out(out), m_used(out.size()) { sync(); }
  ~JSON_TEXT() { m_out.resize(static_cast<size_t>(m_p - m_out.data())); }
  JSON_TEXT(const JSON_TEXT&) = delete;
  JSON_TEXT& operator=(const JSON_TEXT&) = delete;

  void raw(std::string_view text) {
    ensure(text.size());
    std::memcpy(m_p, text.data(), text.size());
    m_p += text.size();
  }
  void ch(char c) {
    ensure(1);
    *m_p++ = c;
  }
  void u64(uint64_t value) {
    ensure(24);
    m_p = std::to_chars(m_p, m_p + 24, value).ptr;
  }
  void i64(int64_t value) {
    ensure(24);
    m_p = std::to_chars(m_p, m_p + 24, value).ptr;
  }
  // A JSON string. Bytes that are not valid UTF-8 pass through as they are, so that any name
  // survives; the reader takes them back unchanged.
  void str(std::string_view text) {
    ensure(2 + 6 * text.size());
    *m_p++ = '"';
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (!k_escaped[c]) {
        *m_p++ = ch;
        continue;
      }
      *m_p++ = '\\';
      switch (c) {
        case '"':
          *m_p++ = '"';
          break;
        case '\\':
          *m_p++ = '\\';
          break;
        case '\n':
          *m_p++ = 'n';
          break;
        case '\t':
          *m_p++ = 't';
          break;
        case '\r':
          *m_p++ = 'r';
          break;
        case '\b':
          *m_p++ = 'b';
          break;
        case '\f':
          *m_p++ = 'f';
          break;
        default: {
          static const char k_hex[] = "0123456789abcdef";
          const char esc[] = {'u', '0', '0', k_hex[c >> 4], k_hex[c & 15]};
          std::memcpy(m_p, esc, sizeof esc);
          m_p += sizeof esc;
        }
      }
    }
    *m_p++ = '"';
  }
  void boolean(bool on) { raw(on ? "true" : "false"); }

 private:
  void ensure(size_t n) {
    if (static_cast<size_t>(m_end - m_p) < n) grow(n);
  }
  void grow(size_t n) {
    m_used = static_cast<size_t>(m_p - m_out.data());
    m_out.resize(m_used + std::max(n, k_step));
    sync();
  }
  void sync() {
    m_p = m_out.data() + m_used;
    m_end = m_out.data() + m_out.size();
  }

  std::string& m_out;
  size_t m_used;
  char* m_p = nullptr;
  char* m_end = nullptr;
};

class NETLIST_WRITER {
 public:
  NETLIST_WRITER(const CDB_ATOM_NETLIST& root, std::string& out) : m_root(root), m_j(out) {}

  void run() {
    m_file_ids.assign(m_root.get_max_atom_id(), k_no_file_id);
    uint32_t next = 0;
    number(m_root, next);
    gather_fanouts();
    m_j.raw("{\"format\":");
    m_j.str(platform::k_cdb_netlist_format);
    m_j.raw(",\"version\":");
    m_j.i64(platform::k_cdb_netlist_version);
    m_j.raw(",\"netlist\":");
    netlist(m_root);
    m_j.raw("}\n");
  }

 private:
  // File ids in write order: depth first, a child netlist right after its blackbox. Also lists the
  // output terms that have a fan-out, in the order they will be written.
  void number(const CDB_ATOM_NETLIST& netlist, uint32_t& next) {
    for (const CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
      m_file_ids[atom->get_id()] = next++;
      for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
        const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
        if (term->is_empty_slot() || term->fanout_count() == 0) continue;
        m_driven.push_back({term, m_fanout_total});
        m_fanout_total += term->fanout_count();
      }
      const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
      if (box != nullptr && box->get_child_netlist() != nullptr) number(*box->get_child_netlist(), next);
    }
  }

  // Every fan-out entry as (file id << 16 | input slot), in write order. Fan-out lists are linked
  // lists through memory that is anywhere; walking one stalls on every step, so several lists are
  // walked side by side, and the atoms they reach are looked up in a second pass of independent
  // reads.
  void gather_fanouts() {
    static constexpr size_t k_lanes = 16;
    struct LANE {
      const CDB_ATOM_ITERM* sink;
      uint64_t at;
      uint64_t end;
    };
    m_fanouts.assign(m_fanout_total, 0);
    LANE lanes[k_lanes];
    size_t active = 0;
    size_t next_term = 0;
    auto start = [&](LANE& lane) {
      if (next_term == m_driven.size()) return false;
      const DRIVEN& d = m_driven[next_term++];
      lane = {d.term->begin_raw_iterm_fanout(), d.first, d.first + d.term->fanout_count()};
      return true;
    };
    while (active < k_lanes && start(lanes[active])) ++active;
    while (active != 0) {
      for (size_t i = 0; i < active;) {
        LANE& lane = lanes[i];
        KORVAN_ASSERT_MODULE(lane.at < lane.end, "CDB");  // the list is as long as its count
        m_fanouts[lane.at++] = reinterpret_cast<uintptr_t>(lane.sink);
        lane.sink = lane.sink->get_next_fanout(CDB_TRAVERSE::RAW);
        if (lane.sink == nullptr) {
          KORVAN_ASSERT_MODULE(lane.at == lane.end, "CDB");
          if (!start(lane)) {
            lane = lanes[--active];
            continue;
          }
        }
        prefetch(lane.sink);
        ++i;
      }
    }
    static constexpr size_t k_ahead = 8;
    for (size_t i = 0; i < m_fanouts.size(); ++i) {
      if (i + 2 * k_ahead < m_fanouts.size())
        prefetch(reinterpret_cast<const void*>(m_fanouts[i + 2 * k_ahead]));
      if (i + k_ahead < m_fanouts.size()) {
        prefetch(reinterpret_cast<const CDB_ATOM_ITERM*>(m_fanouts[i + k_ahead])->get_my_node());
      }
      const auto* sink = reinterpret_cast<const CDB_ATOM_ITERM*>(m_fanouts[i]);
      const CDB_ATOM_NODE* owner = sink->get_my_node();
      m_fanouts[i] = (uint64_t{file_id(owner)} << 16) | static_cast<uint64_t>(sink - owner->iterm_slot(0));
    }
  }

  uint32_t file_id(const CDB_ATOM_NODE* atom) const {
    const unsigned id = atom->get_id();
    const CDB_ATOM_NETLIST* root = atom->get_parent_netlist();
    while (root->get_parent() != nullptr) root = root->get_parent();
    if (root != &m_root || id >= m_file_ids.size() || m_file_ids[id] == k_no_file_id) {
      MSG_INTERNAL_ERROR::report("a fan-out leaves the netlist being written", "CDB",
                                 platform::source_base_name(__FILE__), __LINE__);
    }
    return m_file_ids[id];
  }

  void netlist(const CDB_ATOM_NETLIST& netlist) {
    m_j.raw("{\"name\":");
    m_j.str(netlist.get_name());
    if (netlist.get_instance_name_id() != 0) {
      m_j.raw(",\"name_id\":");
      m_j.u64(netlist.get_instance_name_id());
    }
    m_j.raw(",\"flatten\":");
    m_j.u64(netlist.get_flatten_marker());
    m_j.raw(",\"modifiable\":");
    m_j.boolean(netlist.is_modifiable());
    m_j.raw(",\"atoms\":[");
    bool first = true;
    for (const CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
      m_j.raw(first ? "\n" : ",\n");
      first = false;
      this->atom(*atom);
    }
    m_j.raw(first ? "]}" : "\n]}");
  }

  // Names of catalogue values as written (quoted, or the number when the table has no name),
  // made once per value.
  template <class MAKE>
  const std::string& cached(std::vector<std::string>& cache, unsigned value, MAKE make) {
    if (value >= cache.size()) cache.resize(value + 1);
    std::string& text = cache[value];
    if (text.empty()) {
      JSON_TEXT j(text);  // complete when j goes, at the end of this block
      const char* name = make(value);
      name ? j.str(name) : j.u64(value);
    }
    return text;
  }
  void in_port(uint16_t port) {
    m_j.raw(cached(m_in_names, port,
                   [](unsigned v) { return dsym_enum_to_string(static_cast<DB_INPUT_PORT_TYPE>(v)); }));
  }
  void out_port(uint16_t port) {
    m_j.raw(cached(m_out_names, port,
                   [](unsigned v) { return dsym_enum_to_string(static_cast<DB_OUTPUT_PORT_TYPE>(v)); }));
  }

  void atom(const CDB_ATOM_NODE& atom) {
    m_j.raw("{\"id\":");
    m_j.u64(m_file_ids[atom.get_id()]);
    m_j.raw(",\"type\":");
    KORVAN_ASSERT_MODULE(cdb_atom_type_name(atom.get_atom_type()) != nullptr, "CDB");
    m_j.raw(cached(m_type_names, static_cast<unsigned>(atom.get_atom_type()),
                   [](unsigned v) { return cdb_atom_type_name(static_cast<CDB_ATOM_TYPE>(v)); }));
    m_j.raw(",\"name\":");
    m_j.str(atom.get_name());
    // Always written: the primitive a new atom of the type gets may change with the catalogue.
    m_j.raw(",\"wys\":");
    m_j.u64(static_cast<unsigned>(atom.get_wysiwyg_type()));
    if (atom.get_flag_byte() != 0) {
      m_j.raw(",\"flags\":");
      m_j.u64(atom.get_flag_byte());
    }
    if (const uint64_t bits = atom.get_bits(); bits != 0) {
      m_j.raw(",\"bits\":[");
      bool first = true;
      for (int bit = 0; bit < 64; ++bit) {
        if (!((bits >> bit) & 1u)) continue;
        if (!first) m_j.ch(',');
        first = false;
        const char* name = cdb_atom_bit_name(static_cast<CDB_ATOM_BITS_ENUM>(bit));
        name ? m_j.str(name) : m_j.u64(static_cast<unsigned>(bit));
      }
      m_j.ch(']');
    }
    const int element = atom.get_location_element();
    if (element != 0 || atom.is_placed()) {
      m_j.raw(",\"loc\":[");
      if (element > DEV_ELEMENT_INVALID && element < dsym_get_generic_dev_element_enum()) {
        m_j.str(dsym_dev_element_to_string(static_cast<DEV_ELEMENT_ENUM>(element)));
      } else {
        m_j.i64(element);
      }
      m_j.ch(',');
      m_j.u64(atom.get_location_index());
      m_j.ch(']');
    }
    if (atom.get_placer_x() != -1 || atom.get_placer_y() != -1) {
      m_j.raw(",\"xy\":[");
      m_j.i64(atom.get_placer_x());
      m_j.ch(',');
      m_j.i64(atom.get_placer_y());
      m_j.ch(']');
    }
    if (atom.is_virtual()) m_j.raw(",\"virtual\":true");
    if (atom.get_power_up_level() != 0) {
      m_j.raw(",\"power_up\":");
      m_j.u64(static_cast<unsigned>(atom.get_power_up_level()));
    }
    if (const CDB_ATOM_DYNAMIC* dynamic = atom.cast_to_dynamic(); dynamic && !dynamic->get_mode().empty()) {
      m_j.raw(",\"mode\":");
      m_j.str(dynamic->get_mode());
    }
    if (const CDB_ATOM_BOUNDARY_PORT* port = atom.cast_to_boundary_port()) {
      m_j.raw(",\"boundary\":[");
      m_j.str(k_directions[std::min<unsigned>(port->get_direction(), 2)]);
      m_j.ch(',');
      m_j.u64(port->get_box_slot());
      m_j.ch(']');
    }
    if (atom.iterm_slot_count() != 0) {
      m_j.raw(",\"in\":[");
      for (unsigned slot = 0; slot < atom.iterm_slot_count(); ++slot) {
        if (slot != 0) m_j.ch(',');
        iterm(*atom.iterm_slot(slot));
      }
      m_j.ch(']');
    }
    const unsigned base = atom.base_oterm_slot_count();
    const unsigned total = atom.oterm_slot_count();
    if (base != 0) {
      m_j.raw(",\"out\":[");
      for (unsigned slot = 0; slot < base; ++slot) {
        if (slot != 0) m_j.ch(',');
        oterm(*atom.oterm_slot(slot));
      }
      m_j.ch(']');
    }
    if (total > base) {
      m_j.raw(",\"extra\":[");
      for (unsigned slot = base; slot < total; ++slot) {
        if (slot != base) m_j.ch(',');
        oterm(*atom.oterm_slot(slot));
      }
      m_j.ch(']');
    }
    if (const CGA_ATOM_ATTRS* attrs = atom.get_attrs()) this->attrs(*attrs);
    if (const CDB_ATOM_BLACKBOX* box = atom.cast_to_blackbox(); box && box->get_child_netlist()) {
      m_j.raw(",\"child\":");
      netlist(*box->get_child_netlist());
    }
    m_j.ch('}');
  }

  // Opens the options object of a term on its first option.
  void option(bool& open, std::string_view key) {
    m_j.raw(open ? ",\"" : ",{\"");
    open = true;
    m_j.raw(key);
    m_j.raw("\":");
  }
  void flag_option(bool& open, std::string_view key, bool on) {
    if (!on) return;
    option(open, key);
    m_j.raw("true");
  }

  void iterm(const CDB_ATOM_ITERM& term) {
    if (term.is_empty_slot()) {
      m_j.raw("null");
      return;
    }
    m_j.ch('[');
    in_port(static_cast<uint16_t>(term.get_port_type()));
    m_j.ch(',');
    m_j.u64(term.get_index());
    bool open = false;
    if (term.is_constant()) {
      option(open, "const");
      m_j.raw(term.is_vcc() ? "\"vcc\"" : "\"gnd\"");
    }
    flag_option(open, "inv", term.is_inverted());
    flag_option(open, "virtual", term.is_virtual());
    flag_option(open, "global", term.is_global());
    if (term.get_global_type() != 0) {
      option(open, "gtype");
      m_j.i64(term.get_global_type());
    }
    flag_option(open, "asm", term.is_special_for_assembler());
    if (const std::vector<DB_INPUT_PORT_TYPE> usages = term.get_usages(); !usages.empty()) {
      option(open, "usage");
      m_j.ch('[');
      for (size_t i = 0; i < usages.size(); ++i) {
        if (i != 0) m_j.ch(',');
        in_port(static_cast<uint16_t>(usages[i]));
      }
      m_j.ch(']');
    }
    if (term.has_delay_chain()) {
      option(open, "delay");
      m_j.ch('{');
      bool first = true;
      for (int kind = 0; kind < k_delay_chain_kinds; ++kind) {
        const int index = term.get_delay_chain_index(kind);
        if (index < 0) continue;
        m_j.raw(first ? "\"" : ",\"");
        first = false;
        m_j.i64(kind);
        m_j.raw("\":");
        m_j.i64(index);
      }
      KORVAN_ASSERT_MODULE(!first, "CDB");  // a delay chain of a kind the writer does not look for
      m_j.ch('}');
    }
    if (open) m_j.ch('}');
    m_j.ch(']');
  }

  void oterm(const CDB_ATOM_OTERM& term) {
    if (term.is_empty_slot()) {
      m_j.raw("null");
      return;
    }
    m_j.ch('[');
    out_port(static_cast<uint16_t>(term.get_port_type()));
    m_j.ch(',');
    m_j.u64(term.get_literal_index());
    bool open = false;
    if (term.get_name_index() != CDB_ATOM_OTERM::kNoName) {
      option(open, "name");
      m_j.str(term.get_name());
    }
    if (term.get_flags() != 0) {
      option(open, "flags");
      m_j.u64(term.get_flags());
    }
    flag_option(open, "registered", term.is_registered());
    flag_option(open, "inv", term.is_inverted());
    // The term tells its first usage and answers membership; the rest follow in port order.
    const auto none = static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    if (const DB_OUTPUT_PORT_TYPE front = term.get_any_usage_as(); front != none) {
      option(open, "usage");
      m_j.ch('[');
      out_port(static_cast<uint16_t>(front));
      for (unsigned port = 0; port < static_cast<unsigned>(none); ++port) {
        const auto p = static_cast<DB_OUTPUT_PORT_TYPE>(port);
        if (p == front || !term.is_used_as(p)) continue;
        m_j.ch(',');
        out_port(static_cast<uint16_t>(port));
      }
      m_j.ch(']');
    }
    if (term.fanout_count() != 0) {
      option(open, "fanout");
      m_j.ch('[');
      for (unsigned i = 0; i < term.fanout_count(); ++i) {
        const uint64_t entry = m_fanouts[m_next_fanout++];
        m_j.raw(i == 0 ? "[" : ",[");
        m_j.u64(entry >> 16);
        m_j.ch(',');
        m_j.u64(entry & 0xFFFF);
        m_j.ch(']');
      }
      m_j.ch(']');
    }
    if (open) m_j.ch('}');
    m_j.ch(']');
  }

  void bits_text(const CGA_BITS& bits) {
    std::string text(bits.size(), '0');
    for (size_t i = 0; i < bits.size(); ++i) text[i] = bits[i] ? '1' : '0';
    m_j.str(text);
  }

  void attr_value(const CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id) {
    switch (platform::cga_value_class(kind)) {
      case CGA_VALUE_CLASS::WORD: {
        uint64_t word = 0;
        attrs.get_word(kind, id, &word);
        if (kind == platform::CGA_KIND_INT) {
          m_j.i64(static_cast<int64_t>(word));
        } else {
          m_j.u64(word);
        }
        return;
      }
      case CGA_VALUE_CLASS::LUTMASK: {
        unsigned inputs = 0;
        uint64_t mask = 0;
        attrs.get_lutmask(id, &inputs, &mask);
        m_j.ch('[');
        m_j.u64(inputs);
        m_j.ch(',');
        m_j.u64(mask);
        m_j.ch(']');
        return;
      }
      case CGA_VALUE_CLASS::TIME: {
        const BIG_TIME& time = *attrs.find<BIG_TIME>(kind, id);
        m_j.ch('[');
        m_j.i64(time.get_value().numerator());
        m_j.ch(',');
        m_j.i64(time.get_value().denominator());
        m_j.ch(',');
        m_j.str(BIG_TIME::get_unit_name(time.get_unit()));
        m_j.ch(']');
        return;
      }
      case CGA_VALUE_CLASS::STRING:
        m_j.str(*attrs.find<std::string>(kind, id));
        return;
      case CGA_VALUE_CLASS::BITS:
        bits_text(*attrs.find<CGA_BITS>(kind, id));
        return;
      case CGA_VALUE_CLASS::INT_VEC:
        list(*attrs.find<std::vector<int>>(kind, id), [&](int v) { m_j.i64(v); });
        return;
      case CGA_VALUE_CLASS::UINT_VEC:
        list(*attrs.find<std::vector<unsigned>>(kind, id), [&](unsigned v) { m_j.u64(v); });
        return;
      case CGA_VALUE_CLASS::STRING_VEC:
        list(*attrs.find<std::vector<std::string>>(kind, id), [&](const std::string& v) { m_j.str(v); });
        return;
      case CGA_VALUE_CLASS::BITS_VEC:
        list(*attrs.find<std::vector<CGA_BITS>>(kind, id), [&](const CGA_BITS& v) { bits_text(v); });
        return;
      case CGA_VALUE_CLASS::INT_2D:
        list(*attrs.find<std::vector<std::vector<int>>>(kind, id),
             [&](const std::vector<int>& row) { list(row, [&](int v) { m_j.i64(v); }); });
        return;
      case CGA_VALUE_CLASS::NONE:
        break;
    }
    MSG_INTERNAL_ERROR::report("attribute kind not kept on atoms", "CDB",
                               platform::source_base_name(__FILE__), __LINE__);
  }

  template <class VEC, class EACH>
  void list(const VEC& values, EACH each) {
    m_j.ch('[');
    bool first = true;
    for (const auto& value : values) {
      if (!first) m_j.ch(',');
      first = false;
      each(value);
    }
    m_j.ch(']');
  }

  void attrs(const CGA_ATOM_ATTRS& attrs) {
    m_j.raw(",\"attrs\":{");
    bool first_kind = true;
    for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
      const auto kind = static_cast<CGA_KIND>(k);
      if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE || attrs.count(kind) == 0) continue;
      bool first_id = true;
      for (int id = attrs.next_id(kind, -1); id >= 0; id = attrs.next_id(kind, id)) {
        if (!platform::cga_is_persistent(kind, id)) continue;
        if (first_id) {
          if (!first_kind) m_j.ch(',');
          first_kind = false;
          m_j.str(attr_kind_word(kind));
          m_j.raw(":{");
        } else {
          m_j.ch(',');
        }
        first_id = false;
        m_j.str(platform::cga_id_to_debug_name(kind, id));
        m_j.ch(':');
        attr_value(attrs, kind, id);
      }
      if (!first_id) m_j.ch('}');
    }
    m_j.ch('}');
  }

  const CDB_ATOM_NETLIST& m_root;
  JSON_TEXT m_j;
  std::vector<uint32_t> m_file_ids;  // by atom id
  std::vector<std::string> m_in_names, m_out_names, m_type_names;
  struct DRIVEN {
    const CDB_ATOM_OTERM* term;
    uint64_t first;  // its first entry in m_fanouts
  };
  std::vector<DRIVEN> m_driven;
  uint64_t m_fanout_total = 0;
  std::vector<uint64_t> m_fanouts;
  size_t m_next_fanout = 0;
};

// ---- reader: places in the text ---------------------------------------------------------------------

struct LINE_COL {
  uint32_t line = 0;  // 0: not known
  uint32_t column = 0;
};

uint32_t clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
}

// Maps byte offsets of the text to lines and columns. The reader keeps only a window of the text in
// memory; a cursor moves forward through it counting lines, so the whole text is scanned once.
class TEXT_MAP {
 public:
  // [begin, end) holds the text from offset `first`.
  void set_window(const char* begin, const char* end, uint64_t first) {
    m_begin = begin;
    m_end = end;
    m_first = first;
  }
  bool holds(const char* p) const {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return a >= reinterpret_cast<uintptr_t>(m_begin) && a < reinterpret_cast<uintptr_t>(m_end);
  }
  uint64_t offset_of(const char* p) const { return m_first + static_cast<uint64_t>(p - m_begin); }
  uint64_t first() const { return m_first; }
  uint64_t last() const { return m_first + static_cast<uint64_t>(m_end - m_begin); }
  char at(uint64_t offset) const { return m_begin[offset - m_first]; }

  LINE_COL locate(uint64_t offset) {
    offset = std::clamp(offset, m_first, last());
    if (m_cursor < m_first || offset < m_cursor) {
      m_cursor = m_first;
      m_line = m_lines_before + 1;
      m_line_start = m_line_start_before;
    }
    for (const char *p = m_begin + (m_cursor - m_first), *stop = m_begin + (offset - m_first); p < stop;
         ++p) {
      p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (p == nullptr) break;
      ++m_line;
      m_line_start = offset_of(p) + 1;
    }
    m_cursor = offset;
    return {clamp32(m_line), clamp32(offset - m_line_start + 1)};
  }

  // The text before `offset` leaves memory: remember the line it starts on.
  void forget_before(uint64_t offset) {
    locate(offset);
    m_lines_before = m_line - 1;
    m_line_start_before = m_line_start;
  }

 private:
  const char* m_begin = nullptr;
  const char* m_end = nullptr;
  uint64_t m_first = 0;
  uint64_t m_lines_before = 0;       // newlines before m_first
  uint64_t m_line_start_before = 0;  // offset of the start of the line holding m_first
  uint64_t m_cursor = 0;
  uint64_t m_line = 1;
  uint64_t m_line_start = 0;
};

// ---- reader: the event handler ----------------------------------------------------------------------

enum class CTX : uint8_t {
  DOC,
  TOP,
  NETLIST,
  ATOMS,
  ATOM,
  BITS,
  PAIR,
  TERMS,
  TERM,
  IOPTS,
  OOPTS,
  USAGE,
  DELAY,
  FANOUT,
  FANOUT_ENTRY,
  ATTRS,
  ATTR_KIND,
  ATTR_ARRAY,
  ATTR_ROW,
  DONE,
};

enum FIELD : uint8_t {
  F_NONE,
  F_FORMAT,
  F_VERSION,
  F_NETLIST,
  F_NAME,
  F_NAME_ID,
  F_FLATTEN,
  F_MODIFIABLE,
  F_ATOMS,
  F_ID,
  F_TYPE,
  F_WYS,
  F_FLAGS,
  F_BITS,
  F_LOC,
  F_XY,
  F_VIRTUAL,
  F_POWER_UP,
  F_MODE,
  F_BOUNDARY,
  F_IN,
  F_OUT,
  F_EXTRA,
  F_ATTRS,
  F_CHILD,
  F_CONST,
  F_INV,
  F_GLOBAL,
  F_GTYPE,
  F_ASM,
  F_USAGE,
  F_DELAY,
  F_REGISTERED,
  F_FANOUT,
  F_COUNT
};
static_assert(F_COUNT <= 64, "seen keys fit one word");

constexpr uint64_t bit(FIELD field) {
  return uint64_t{1} << field;
}

struct KEY {
  std::string_view text;
  FIELD field;
};
constexpr KEY k_top_keys[] = {{"format", F_FORMAT}, {"version", F_VERSION}, {"netlist", F_NETLIST}};
constexpr KEY k_netlist_keys[] = {{"name", F_NAME},
                                  {"name_id", F_NAME_ID},
                                  {"flatten", F_FLATTEN},
                                  {"modifiable", F_MODIFIABLE},
                                  {"atoms", F_ATOMS}};
constexpr KEY k_atom_keys[] = {
    {"id", F_ID},           {"type", F_TYPE},         {"name", F_NAME},   {"wys", F_WYS},
    {"flags", F_FLAGS},     {"bits", F_BITS},         {"loc", F_LOC},     {"xy", F_XY},
    {"virtual", F_VIRTUAL}, {"power_up", F_POWER_UP}, {"mode", F_MODE},   {"boundary", F_BOUNDARY},
    {"in", F_IN},           {"out", F_OUT},           {"extra", F_EXTRA}, {"attrs", F_ATTRS},
    {"child", F_CHILD}};
constexpr KEY k_iopt_keys[] = {{"const", F_CONST},   {"inv", F_INV},     {"virtual", F_VIRTUAL},
                               {"global", F_GLOBAL}, {"gtype", F_GTYPE}, {"asm", F_ASM},
                               {"usage", F_USAGE},   {"delay", F_DELAY}};
constexpr KEY k_oopt_keys[] = {{"name", F_NAME}, {"flags", F_FLAGS}, {"registered", F_REGISTERED},
                               {"inv", F_INV},   {"usage", F_USAGE}, {"fanout", F_FANOUT}};

template <size_t N>
FIELD find_key(const KEY (&keys)[N], std::string_view text) {
  if (text.empty()) return F_NONE;
  for (const KEY& key : keys) {
    if (key.text.size() == text.size() && key.text[0] == text[0] &&
        std::memcmp(key.text.data(), text.data(), text.size()) == 0) {
      return key.field;
    }
  }
  return F_NONE;
}

// The key text of a field (keys are literals, so the text is terminated).
const char* field_name(FIELD field) {
  for (std::span<const KEY> keys : {std::span<const KEY>(k_top_keys), std::span<const KEY>(k_netlist_keys),
                                    std::span<const KEY>(k_atom_keys), std::span<const KEY>(k_iopt_keys),
                                    std::span<const KEY>(k_oopt_keys)}) {
    for (const KEY& key : keys) {
      if (key.field == field) return key.text.data();
    }
  }
  return "?";
}

// Term lists of an atom.
enum TERM_LIST : uint8_t { T_IN, T_OUT, T_EXTRA };
// An output slot read as an index into "extra" carries this bit until the connections are made.
constexpr uint32_t k_extra_slot = 0x80000000u;

struct ISLOT {
  uint16_t port = k_empty_port;
  uint16_t index = 0;
  uint8_t constant = 0;  // 0 none, 1 VCC, 2 GND
  bool inverted = false;
  bool is_virtual = false;
  bool global = false;
  bool special_asm = false;
  int8_t global_type = 0;
};

struct OSLOT {
  uint16_t port = k_empty_port;
  uint16_t literal = 0;
  bool has_name = false;
  bool registered = false;
  bool inverted = false;
  uint32_t flags = 0;
  uint32_t name_offset = 0;  // in ATOM_REC::names
  uint32_t name_size = 0;
};

struct USAGE {
  uint32_t slot;  // output slots may carry k_extra_slot
  uint16_t port;
};

struct DELAY {
  uint32_t slot;
  int kind;
  int index;
};

// An atom as read, until it is made when its entry closes (a blackbox: when its child begins).
struct ATOM_REC {
  uint32_t ordinal = 0;
  CDB_ATOM_TYPE type{};
  std::string name;
  uint16_t wysiwyg = 0;
  bool has_wysiwyg = false;
  uint8_t flag_byte = 0;
  uint8_t power_up = 0;
  bool is_virtual = false;
  uint64_t bits = 0;
  int16_t loc_element = 0;
  uint32_t loc_index = CDB_ATOM_NODE::kUnplaced;
  int32_t x = -1;
  int32_t y = -1;
  std::string mode;
  uint8_t direction = 0;
  uint32_t box_slot = 0;
  std::vector<ISLOT> in;
  std::vector<OSLOT> out;
  std::vector<OSLOT> extra;
  std::string names;
  std::vector<USAGE> in_usage;
  std::vector<USAGE> out_usage;
  std::vector<DELAY> delays;
  std::unique_ptr<CGA_ATOM_ATTRS> attrs;
  LINE_COL at_type, at_mode, at_boundary, at_in, at_out, at_child;
  CDB_ATOM_NODE* atom = nullptr;

  void reset(uint32_t next_ordinal) {
    ordinal = next_ordinal;
    type = {};
    name.clear();
    wysiwyg = 0;
    has_wysiwyg = false;
    flag_byte = 0;
    power_up = 0;
    is_virtual = false;
    bits = 0;
    loc_element = 0;
    loc_index = CDB_ATOM_NODE::kUnplaced;
    x = y = -1;
    mode.clear();
    direction = 0;
    box_slot = 0;
    in.clear();
    out.clear();
    extra.clear();
    names.clear();
    in_usage.clear();
    out_usage.clear();
    delays.clear();
    attrs.reset();
    at_type = at_mode = at_boundary = at_in = at_out = at_child = {};
    atom = nullptr;
  }
};

struct NETLIST_REC {
  std::string name;
  uint32_t name_id = 0;
  uint32_t flatten = 0;
  bool modifiable = true;
  CDB_ATOM_NETLIST* netlist = nullptr;
  CDB_ATOM_BLACKBOX* box = nullptr;  // the parent blackbox of a child netlist
  // Boundary ports made with the child netlist, in the order they were made; the file names them
  // in the same order, and the ones it does not name are removed.
  std::vector<CDB_ATOM_BOUNDARY_PORT*> ports;
  std::vector<bool> named;
  size_t next_port = 0;
  bool ports_settled = true;
};

// A connection read from a fan-out list, made once every atom exists.
struct PENDING_FANOUT {
  uint32_t source;  // file id of the driving atom
  uint32_t source_slot;
  uint32_t sink;  // file id of the driven atom
  uint32_t sink_slot;
  LINE_COL at;
};

// The connections read so far, in file order, kept in blocks so that a growing list never moves.
class PENDING_LIST {
 public:
  void push(const PENDING_FANOUT& p) {
    if (m_used == k_block) {
      m_blocks.push_back(std::make_unique<PENDING_FANOUT[]>(k_block));
      m_used = 0;
    }
    m_blocks.back()[m_used++] = p;
  }
  size_t size() const { return m_blocks.empty() ? 0 : (m_blocks.size() - 1) * k_block + m_used; }
  const PENDING_FANOUT& operator[](size_t i) const { return m_blocks[i / k_block][i % k_block]; }
  void clear() {
    m_blocks.clear();
    m_used = k_block;
  }

 private:
  static constexpr size_t k_block = 16384;
  std::vector<std::unique_ptr<PENDING_FANOUT[]>> m_blocks;
  size_t m_used = k_block;
};

// Name lookups already made: a small direct-mapped table in front of the catalogue, whose lookups
// want terminated text and hash every time.
class NAME_CACHE {
 public:
  // The value of `text`, or -1 when it is not cached.
  int find(std::string_view text) const {
    const ENTRY& e = m_table[slot(text)];
    return e.value >= 0 && e.name == text ? e.value : -1;
  }
  void add(std::string_view text, int value) {
    ENTRY& e = m_table[slot(text)];
    e.name.assign(text);
    e.value = value;
  }

 private:
  struct ENTRY {
    std::string name;
    int value = -1;
  };
  static size_t slot(std::string_view text) {
    size_t h = text.size();
    for (size_t i = 0; i < text.size(); ++i) h = h * 131 + static_cast<unsigned char>(text[i]);
    return h & 255;
  }
  std::array<ENTRY, 256> m_table;
};

// One value event of the parser.
struct VALUE {
  enum KIND : uint8_t { OBJECT, ARRAY, STRING, INTEGER, REAL, BOOLEAN, NUL };
  explicit VALUE(KIND k) : kind(k) {}

  KIND kind;
  std::string_view text;
  bool negative = false;
  uint64_t magnitude = 0;  // of an integer
  bool boolean = false;

  const char* kind_text() const {
    switch (kind) {
      case OBJECT:
        return "an object";
      case ARRAY:
        return "an array";
      case STRING:
        return "a string";
      case INTEGER:
      case REAL:
        return "a number";
      case BOOLEAN:
        return "a boolean";
      case NUL:
        return "null";
    }
    return "?";
  }
  bool is_int() const { return kind == INTEGER; }
  // The integer when it lies in [low, high].
  bool in_range(int64_t low, int64_t high, int64_t* out) const {
    if (kind != INTEGER) return false;
    if (negative) {
      if (low >= 0 || magnitude > static_cast<uint64_t>(-(low + 1)) + 1) return false;
      *out = static_cast<int64_t>(~magnitude + 1);
      return true;
    }
    if (high < 0 || magnitude > static_cast<uint64_t>(high)) return false;
    *out = static_cast<int64_t>(magnitude);
    return true;
  }
  std::string number_text() const { return std::string(text); }
};

// What the handler was at when it stopped, so that the reader can place the error.
enum class EVENT : uint8_t { OTHER, STRING, NUMBER, LITERAL };

class NETLIST_HANDLER {
 public:
  static constexpr size_t max_object_size = std::numeric_limits<size_t>::max();
  static constexpr size_t max_array_size = std::numeric_limits<size_t>::max();
  static constexpr size_t max_key_size = 4096;
  static constexpr size_t max_string_size = size_t{16} << 20;

  explicit NETLIST_HANDLER(TEXT_MAP* map) : m_map(map) {}

  // ---- results
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  LINE_COL error_at() const { return m_error_at; }
  EVENT event() const { return m_event; }
  uint64_t event_start() const { return m_event_start; }
  bool done() const { return m_done; }
  std::unique_ptr<CDB_ATOM_NETLIST> take_root() { return std::move(m_root); }

  // Connects the fan-out lists; false (with an error placed) on a bad reference.
  bool resolve_fanouts();

  // ---- parser events
  bool on_document_begin(boost::json::error_code& ec) { return check(ec, true); }
  bool on_document_end(boost::json::error_code& ec) {
    m_done = true;
    return check(ec, true);
  }
  bool on_object_begin(boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, value(VALUE(VALUE::OBJECT)));
  }
  bool on_object_end(size_t, boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, end_object());
  }
  bool on_array_begin(boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, value(VALUE(VALUE::ARRAY)));
  }
  bool on_array_end(size_t, boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, end_array());
  }
  bool on_key_part(boost::json::string_view s, size_t, boost::json::error_code&) {
    text_part(s);
    return true;
  }
  bool on_key(boost::json::string_view s, size_t, boost::json::error_code& ec) {
    const std::string_view text = text_end(s);
    return check(ec, key(text));
  }
  bool on_string_part(boost::json::string_view s, size_t, boost::json::error_code&) {
    text_part(s);
    return true;
  }
  bool on_string(boost::json::string_view s, size_t, boost::json::error_code& ec) {
    VALUE v(VALUE::STRING);
    v.text = text_end(s);
    return check(ec, value(v));
  }
  bool on_number_part(boost::json::string_view s, boost::json::error_code&) {
    if (!m_in_number) {
      m_in_number = true;
      m_number_text.clear();
      m_number_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) : k_unknown;
    }
    m_number_text.append(s.data(), s.size());
    return true;
  }
  bool on_int64(int64_t i, boost::json::string_view s, boost::json::error_code& ec) {
    VALUE v(VALUE::INTEGER);
    v.negative = i < 0;
    v.magnitude = i < 0 ? ~static_cast<uint64_t>(i) + 1 : static_cast<uint64_t>(i);
    v.text = number_end(s);
    return check(ec, value(v));
  }
  bool on_uint64(uint64_t u, boost::json::string_view s, boost::json::error_code& ec) {
    VALUE v(VALUE::INTEGER);
    v.magnitude = u;
    v.text = number_end(s);
    return check(ec, value(v));
  }
  bool on_double(double, boost::json::string_view s, boost::json::error_code& ec) {
    VALUE v(VALUE::REAL);
    v.text = number_end(s);
    return check(ec, value(v));
  }
  bool on_bool(bool b, boost::json::error_code& ec) {
    begin_event(EVENT::LITERAL);
    VALUE v(VALUE::BOOLEAN);
    v.boolean = b;
    return check(ec, value(v));
  }
  bool on_null(boost::json::error_code& ec) {
    begin_event(EVENT::LITERAL);
    return check(ec, value(VALUE(VALUE::NUL)));
  }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

 private:
  static constexpr uint64_t k_unknown = ~uint64_t{0};

  struct FRAME {
    explicit FRAME(CTX c) : ctx(c) {}
    CTX ctx;
    FIELD field = F_NONE;  // objects: the key being read; arrays: the key whose value they are
    TERM_LIST list = T_IN;
    uint64_t seen = 0;   // keys seen (objects)
    uint64_t count = 0;  // elements seen (arrays)
    CGA_KIND kind = platform::CGA_KIND_COUNT;
    int id = 0;
    int64_t a = 0, b = 0, c = 0;  // numbers gathered by fixed-size arrays
    LINE_COL at;                  // where a fan-out entry begins
  };

  // -- event bookkeeping
  bool check(boost::json::error_code& ec, bool ok) {
    if (!ok) ec = boost::json::error::syntax;  // the handler's own message says what
    return ok;
  }
  void begin_event(EVENT event) {
    m_event = event;
    m_event_start = k_unknown;
  }
  void text_part(boost::json::string_view s) {
    if (!m_in_text) {
      m_in_text = true;
      m_text.clear();
      m_text_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) - 1 : k_unknown;
    }
    m_text.append(s.data(), s.size());
  }
  std::string_view text_end(boost::json::string_view s) {
    begin_event(EVENT::STRING);
    if (m_in_text) {
      m_in_text = false;
      m_text.append(s.data(), s.size());
      m_event_start = m_text_start;
      return m_text;
    }
    m_event_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) - 1 : k_unknown;
    return {s.data(), s.size()};
  }
  std::string_view number_end(boost::json::string_view s) {
    begin_event(EVENT::NUMBER);
    if (m_in_number) {
      m_in_number = false;
      m_event_start = m_number_start;
      m_number_text.append(s.data(), s.size());
      return m_number_text;
    }
    m_event_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) : k_unknown;
    return {s.data(), s.size()};
  }
  // The place of the current token, when it can be known now.
  LINE_COL here() { return m_event_start == k_unknown ? LINE_COL{} : m_map->locate(m_event_start); }

  // -- errors
  bool fail(std::string what) {
    if (m_error.empty()) m_error = std::move(what);
    return false;
  }
  bool fail_at(LINE_COL at, std::string what) {
    if (m_error.empty()) m_error_at = at;
    return fail(std::move(what));
  }
  bool wrong(const VALUE& v, std::string_view what, const char* expected) {
    return fail(std::string(what) + ": expected " + expected + ", found " + v.kind_text());
  }
  static std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text.substr(0, 200)) {
      if (static_cast<unsigned char>(c) < 0x20) {
        out += '?';
      } else {
        out += c;
      }
    }
    if (text.size() > 200) out += "...";
    return out + "\"";
  }
  static std::string key_name(FIELD field) { return "\"" + std::string(field_name(field)) + "\""; }
  std::string atom_text() const { return "atom " + std::to_string(rec().ordinal); }

  // Integer helpers: range checks with one message form.
  bool integer(const VALUE& v, std::string_view what, int64_t low, int64_t high, int64_t* out) {
    if (v.in_range(low, high, out)) return true;
    if (v.kind != VALUE::INTEGER) {
      if (v.kind == VALUE::REAL)
        return fail(std::string(what) + ": expected an integer, found " + quoted(v.text));
      return wrong(v, what, "an integer");
    }
    return fail(std::string(what) + ": " + v.number_text() + " is out of range (" + std::to_string(low) +
                ".." + std::to_string(high) + ")");
  }
  bool unsigned64(const VALUE& v, std::string_view what, uint64_t* out) {
    if (v.kind == VALUE::INTEGER && !v.negative) {
      *out = v.magnitude;
      return true;
    }
    if (v.kind == VALUE::INTEGER) {
      return fail(std::string(what) + ": " + v.number_text() + " is out of range (0..18446744073709551615)");
    }
    if (v.kind == VALUE::REAL)
      return fail(std::string(what) + ": expected an integer, found " + quoted(v.text));
    return wrong(v, what, "an integer");
  }
  bool flag(const VALUE& v, std::string_view what, bool* out) {
    if (v.kind != VALUE::BOOLEAN) return wrong(v, what, "true or false");
    *out = v.boolean;
    return true;
  }

  // -- frames
  FRAME& top() { return m_stack.back(); }
  // Pushing may move the frames: callers copy what they need from the current frame first.
  FRAME& push(CTX ctx, FIELD field = F_NONE) {
    FRAME f(ctx);
    f.field = field;
    m_stack.push_back(f);
    return m_stack.back();
  }
  ATOM_REC& rec() { return *m_atoms[m_atom_depth - 1]; }
  const ATOM_REC& rec() const { return *m_atoms[m_atom_depth - 1]; }

  bool key(std::string_view text);
  bool value(const VALUE& v);
  bool end_object();
  bool end_array();

  bool top_value(FRAME& f, const VALUE& v);
  bool netlist_value(FRAME& f, const VALUE& v);
  bool atom_value(FRAME& f, const VALUE& v);
  bool element(FRAME& f, const VALUE& v);
  bool term_element(FRAME& f, const VALUE& v);
  bool iopt_value(FRAME& f, const VALUE& v);
  bool oopt_value(FRAME& f, const VALUE& v);
  bool attr_value(FRAME& f, const VALUE& v);
  bool attr_element(FRAME& f, const VALUE& v);

  bool in_port(const VALUE& v, std::string_view what, uint16_t* out);
  bool out_port(const VALUE& v, std::string_view what, uint16_t* out);
  uint32_t current_slot(TERM_LIST list) const;
  bool begin_atoms();
  bool settle_ports(NETLIST_REC& nl);
  bool make_atom(uint64_t seen);
  bool match_port(NETLIST_REC& nl, ATOM_REC& r, CDB_ATOM_BOUNDARY_PORT** out);
  void apply(CDB_ATOM_NODE* atom, ATOM_REC& r);
  bool bits_value(const VALUE& v, std::string_view what, CGA_BITS* out);

  TEXT_MAP* m_map;
  std::vector<FRAME> m_stack{FRAME(CTX::DOC)};
  std::vector<std::unique_ptr<ATOM_REC>> m_atoms;  // records by hierarchy depth, reused
  size_t m_atom_depth = 0;
  std::vector<NETLIST_REC> m_netlists;
  std::unique_ptr<CDB_ATOM_NETLIST> m_root;
  std::vector<CDB_ATOM_NODE*> m_by_id;  // by file id
  uint64_t m_next_ordinal = 0;
  PENDING_LIST m_pending;
  std::vector<CDB_IPORT_SLOT> m_islots;
  std::vector<CDB_OPORT_SLOT> m_oslots;
  NAME_CACHE m_in_ports, m_out_ports, m_types;
  std::string m_lookup;
  std::string m_name;

  std::string m_text;
  uint64_t m_text_start = k_unknown;
  bool m_in_text = false;
  std::string m_number_text;
  uint64_t m_number_start = k_unknown;
  bool m_in_number = false;
  EVENT m_event = EVENT::OTHER;
  uint64_t m_event_start = k_unknown;

  std::string m_error;
  LINE_COL m_error_at;
  bool m_done = false;
};

// ---- keys

bool NETLIST_HANDLER::key(std::string_view text) {
  FRAME& f = top();
  FIELD field = F_NONE;
  const char* where = "";
  switch (f.ctx) {
    case CTX::TOP:
      field = find_key(k_top_keys, text);
      where = " at the top";
      break;
    case CTX::NETLIST:
      field = find_key(k_netlist_keys, text);
      where = " in a netlist";
      break;
    case CTX::ATOM:
      field = find_key(k_atom_keys, text);
      where = " in an atom";
      if (f.seen & bit(F_CHILD)) return fail(std::string("\"child\" must be the last key of an atom"));
      break;
    case CTX::IOPTS:
      field = find_key(k_iopt_keys, text);
      where = " in input term options";
      break;
    case CTX::OOPTS:
      field = find_key(k_oopt_keys, text);
      where = " in output term options";
      break;
    case CTX::DELAY: {
      int kind = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return fail("delay chain kind " + quoted(text) + " is not an integer");
      }
      const uint32_t slot = current_slot(T_IN);
      for (const DELAY& d : rec().delays) {
        if (d.slot == slot && d.kind == kind)
          return fail("delay chain kind " + quoted(text) + " given twice");
      }
      f.id = kind;
      return true;
    }
    case CTX::ATTRS: {
      CGA_KIND kind{};
      if (!platform::cga_kind_from_text(text, &kind)) return fail("unknown attribute kind " + quoted(text));
      if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE) {
        return fail("attribute kind " + quoted(text) + " is not kept on atoms");
      }
      if (f.seen & (uint64_t{1} << kind)) return fail("attribute kind " + quoted(text) + " given twice");
      f.seen |= uint64_t{1} << kind;
      f.kind = kind;
      return true;
    }
    case CTX::ATTR_KIND: {
      const int id = platform::cga_id_from_name(f.kind, text);
      if (!platform::cga_id_in_range(f.kind, id)) {
        return fail("unknown attribute " + quoted(text) + " of kind \"" + attr_kind_word(f.kind) + "\"");
      }
      if (!platform::cga_is_persistent(f.kind, id))
        return fail("attribute " + quoted(text) + " is not saved");
      if (rec().attrs->contains(f.kind, id)) return fail("attribute " + quoted(text) + " given twice");
      f.id = id;
      return true;
    }
    default:
      return fail("unexpected key " + quoted(text));
  }
  if (field == F_NONE) return fail("unknown key " + quoted(text) + where);
  if (f.seen & bit(field)) return fail("key " + quoted(text) + " given twice");
  if (f.ctx == CTX::TOP && field == F_NETLIST && (~f.seen & (bit(F_FORMAT) | bit(F_VERSION)))) {
    return fail("\"netlist\" must follow \"format\" and \"version\"");
  }
  if (f.ctx == CTX::NETLIST && field == F_ATOMS && !(f.seen & bit(F_NAME))) {
    return fail("\"atoms\" must follow \"name\"");
  }
  f.seen |= bit(field);
  f.field = field;
  if (f.ctx == CTX::ATOM) {
    ATOM_REC& r = rec();
    switch (field) {
      case F_TYPE:
        r.at_type = here();
        break;
      case F_MODE:
        r.at_mode = here();
        break;
      case F_BOUNDARY:
        r.at_boundary = here();
        break;
      case F_IN:
        r.at_in = here();
        break;
      case F_OUT:
        r.at_out = here();
        break;
      case F_CHILD:
        r.at_child = here();
        break;
      default:
        break;
    }
  }
  return true;
}

// ---- values

bool NETLIST_HANDLER::value(const VALUE& v) {
  FRAME& f = top();
  switch (f.ctx) {
    case CTX::DOC:
      if (v.kind != VALUE::OBJECT) return wrong(v, "the document", "an object");
      push(CTX::TOP);
      return true;
    case CTX::TOP:
      return top_value(f, v);
    case CTX::NETLIST:
      return netlist_value(f, v);
    case CTX::ATOM:
      return atom_value(f, v);
    case CTX::IOPTS:
      return iopt_value(f, v);
    case CTX::OOPTS:
      return oopt_value(f, v);
    case CTX::ATTR_KIND:
      return attr_value(f, v);
    case CTX::DELAY: {
      int64_t index = 0;
      if (!integer(v, "delay chain index", 0, std::numeric_limits<int>::max(), &index)) return false;
      rec().delays.push_back({current_slot(T_IN), f.id, static_cast<int>(index)});
      return true;
    }
    case CTX::ATTRS: {
      const CGA_KIND kind = f.kind;
      if (v.kind != VALUE::OBJECT)
        return wrong(v, std::string("attribute kind \"") + attr_kind_word(kind) + "\"", "an object");
      push(CTX::ATTR_KIND).kind = kind;
      return true;
    }
    case CTX::DONE:
      return fail("text after the end of the document");
    default:
      return element(f, v);
  }
}

bool NETLIST_HANDLER::top_value(FRAME& f, const VALUE& v) {
  switch (f.field) {
    case F_FORMAT:
      if (v.kind != VALUE::STRING) return wrong(v, "\"format\"", "a string");
      if (v.text != platform::k_cdb_netlist_format) {
        return fail("not a netlist snapshot: \"format\" is " + quoted(v.text) + ", expected \"" +
                    std::string(platform::k_cdb_netlist_format) + "\"");
      }
      return true;
    case F_VERSION: {
      if (v.kind != VALUE::INTEGER) return wrong(v, "\"version\"", "an integer");
      if (v.negative || v.magnitude != static_cast<uint64_t>(platform::k_cdb_netlist_version)) {
        return fail("unsupported version " + v.number_text() + " (this reader knows version " +
                    std::to_string(platform::k_cdb_netlist_version) + ")");
      }
      return true;
    }
    case F_NETLIST:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"netlist\"", "an object");
      m_netlists.emplace_back();
      push(CTX::NETLIST);
      return true;
    default:
      return fail("unexpected value");
  }
}

bool NETLIST_HANDLER::netlist_value(FRAME& f, const VALUE& v) {
  NETLIST_REC& nl = m_netlists.back();
  int64_t n = 0;
  switch (f.field) {
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      nl.name.assign(v.text);
      return true;
    case F_NAME_ID:
      if (!integer(v, "\"name_id\"", 0, 0xFFFFFFFF, &n)) return false;
      nl.name_id = static_cast<uint32_t>(n);
      return true;
    case F_FLATTEN:
      if (!integer(v, "\"flatten\"", 0, 0xFFFFFFFF, &n)) return false;
      nl.flatten = static_cast<uint32_t>(n);
      return true;
    case F_MODIFIABLE:
      return flag(v, "\"modifiable\"", &nl.modifiable);
    case F_ATOMS:
      if (v.kind != VALUE::ARRAY) return wrong(v, "\"atoms\"", "an array");
      if (!begin_atoms()) return false;
      push(CTX::ATOMS);
      return true;
    default:
      return fail("unexpected value");
  }
}

// Makes the netlist whose atoms begin: the root, or the child netlist of the enclosing blackbox.
bool NETLIST_HANDLER::begin_atoms() {
  NETLIST_REC& nl = m_netlists.back();
  if (m_netlists.size() == 1) {
    m_root = std::make_unique<CDB_ATOM_NETLIST>(nl.name);
    nl.netlist = m_root.get();
    return true;
  }
  CDB_ATOM_BLACKBOX* box = nl.box;
  nl.netlist = box->get_parent_netlist()->create_child_netlist(box, nl.name, true);
  for (CDB_ATOM_NODE* atom : nl.netlist->raw_nodes()) nl.ports.push_back(atom->cast_to_boundary_port());
  nl.named.assign(nl.ports.size(), false);
  nl.ports_settled = false;
  return true;
}

bool NETLIST_HANDLER::atom_value(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  int64_t n = 0;
  switch (f.field) {
    case F_ID:
      if (v.kind != VALUE::INTEGER || v.negative) return integer(v, "\"id\"", 0, 0xFFFFFFFE, &n);
      if (v.magnitude < r.ordinal) return fail("duplicate atom id " + v.number_text());
      if (v.magnitude > r.ordinal) {
        return fail("atom id " + v.number_text() + " out of order (expected " + std::to_string(r.ordinal) +
                    ")");
      }
      return true;
    case F_TYPE: {
      if (v.kind != VALUE::STRING) return wrong(v, "\"type\"", "a string");
      int type = m_types.find(v.text);
      if (type < 0) {
        m_lookup.assign(v.text);
        CDB_ATOM_TYPE found{};
        if (!cdb_atom_type_from_name(m_lookup.c_str(), &found))
          return fail("unknown atom type " + quoted(v.text));
        type = found;
        m_types.add(v.text, type);
      }
      r.type = static_cast<CDB_ATOM_TYPE>(type);
      return true;
    }
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      r.name.assign(v.text);
      return true;
    case F_WYS:
      if (!integer(v, "\"wys\"", 0, 0xFFFF, &n)) return false;
      r.wysiwyg = static_cast<uint16_t>(n);
      r.has_wysiwyg = true;
      return true;
    case F_FLAGS:
      if (!integer(v, "\"flags\"", 0, 0xFF, &n)) return false;
      r.flag_byte = static_cast<uint8_t>(n);
      return true;
    case F_POWER_UP:
      if (!integer(v, "\"power_up\"", 0, 0xFF, &n)) return false;
      r.power_up = static_cast<uint8_t>(n);
      return true;
    case F_VIRTUAL:
      return flag(v, "\"virtual\"", &r.is_virtual);
    case F_MODE:
      if (v.kind != VALUE::STRING) return wrong(v, "\"mode\"", "a string");
      r.mode.assign(v.text);
      return true;
    case F_BITS:
    case F_LOC:
    case F_XY:
    case F_BOUNDARY:
    case F_IN:
    case F_OUT:
    case F_EXTRA: {
      if (v.kind != VALUE::ARRAY) return wrong(v, key_name(f.field), "an array");
      const FIELD field = f.field;
      const bool terms = field == F_IN || field == F_OUT || field == F_EXTRA;
      push(field == F_BITS ? CTX::BITS
           : terms         ? CTX::TERMS
                           : CTX::PAIR,
           field)
          .list = field == F_IN    ? T_IN
                  : field == F_OUT ? T_OUT
                                   : T_EXTRA;
      return true;
    }
    case F_ATTRS:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"attrs\"", "an object");
      r.attrs = std::make_unique<CGA_ATOM_ATTRS>();
      push(CTX::ATTRS);
      return true;
    case F_CHILD: {
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"child\"", "an object");
      if ((f.seen & bit(F_TYPE)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_BOX)) {
        return fail_at(r.at_child, "\"child\" on an atom that is not a blackbox");
      }
      if (!make_atom(f.seen)) return false;
      NETLIST_REC child;
      child.box = r.atom->cast_to_blackbox();
      m_netlists.push_back(std::move(child));
      push(CTX::NETLIST);
      return true;
    }
    default:
      return fail("unexpected value");
  }
}

// The slot of the term whose options are being read.
uint32_t NETLIST_HANDLER::current_slot(TERM_LIST list) const {
  const ATOM_REC& r = rec();
  if (list == T_IN) return static_cast<uint32_t>(r.in.size() - 1);
  if (list == T_OUT) return static_cast<uint32_t>(r.out.size() - 1);
  return static_cast<uint32_t>(r.extra.size() - 1) | k_extra_slot;
}

bool NETLIST_HANDLER::in_port(const VALUE& v, std::string_view what, uint16_t* out) {
  int64_t n = 0;
  if (v.kind == VALUE::INTEGER) {
    if (!integer(v, what, 0, k_empty_port - 1, &n)) return false;
    *out = static_cast<uint16_t>(n);
    return true;
  }
  if (v.kind != VALUE::STRING) return wrong(v, what, "a port name");
  int value = m_in_ports.find(v.text);
  if (value < 0) {
    m_lookup.assign(v.text);
    DB_INPUT_PORT_TYPE port{};
    if (!dsym_string_to_enum(m_lookup.c_str(), &port) || port < 0 || port >= k_empty_port) {
      return fail(std::string(what) + ": unknown input port " + quoted(v.text));
    }
    value = port;
    m_in_ports.add(v.text, value);
  }
  *out = static_cast<uint16_t>(value);
  return true;
}

bool NETLIST_HANDLER::out_port(const VALUE& v, std::string_view what, uint16_t* out) {
  int64_t n = 0;
  if (v.kind == VALUE::INTEGER) {
    if (!integer(v, what, 0, k_empty_port - 1, &n)) return false;
    *out = static_cast<uint16_t>(n);
    return true;
  }
  if (v.kind != VALUE::STRING) return wrong(v, what, "a port name");
  int value = m_out_ports.find(v.text);
  if (value < 0) {
    m_lookup.assign(v.text);
    DB_OUTPUT_PORT_TYPE port{};
    if (!dsym_string_to_enum(m_lookup.c_str(), &port) || port < 0 || port >= k_empty_port) {
      return fail(std::string(what) + ": unknown output port " + quoted(v.text));
    }
    value = port;
    m_out_ports.add(v.text, value);
  }
  *out = static_cast<uint16_t>(value);
  return true;
}

// Elements of arrays.
bool NETLIST_HANDLER::element(FRAME& f, const VALUE& v) {
  const uint64_t index = f.count++;
  ATOM_REC* r = m_atom_depth != 0 ? &rec() : nullptr;
  int64_t n = 0;
  switch (f.ctx) {
    case CTX::ATOMS: {
      if (v.kind != VALUE::OBJECT) return wrong(v, "atom", "an object");
      if (m_next_ordinal >= 0xFFFFFFFF) return fail("too many atoms");
      if (m_atom_depth == m_atoms.size()) m_atoms.push_back(std::make_unique<ATOM_REC>());
      m_atoms[m_atom_depth++]->reset(static_cast<uint32_t>(m_next_ordinal++));
      push(CTX::ATOM);
      return true;
    }
    case CTX::BITS: {
      int bit_value = 0;
      if (v.kind == VALUE::STRING) {
        m_lookup.assign(v.text);
        CDB_ATOM_BITS_ENUM b{};
        if (!cdb_atom_bit_from_name(m_lookup.c_str(), &b) || b < 0 || b >= 64) {
          return fail("unknown atom bit " + quoted(v.text));
        }
        bit_value = b;
      } else {
        if (v.kind != VALUE::INTEGER) return wrong(v, "atom bit", "a bit name or number");
        if (!integer(v, "atom bit", 0, 63, &n)) return false;
        bit_value = static_cast<int>(n);
      }
      if ((r->bits >> bit_value) & 1u) return fail("atom bit " + std::string(v.text) + " given twice");
      r->bits |= uint64_t{1} << bit_value;
      return true;
    }
    case CTX::PAIR: {
      if (index >= 2) return fail(key_name(f.field) + " has more than 2 elements");
      if (f.field == F_LOC) {
        if (index == 0) {
          if (v.kind == VALUE::STRING) {
            m_lookup.assign(v.text);
            const DEV_ELEMENT_ENUM element = platform::dev_element_by_name(m_lookup.c_str());
            if (element == dsym_get_generic_dev_element_enum()) {
              return fail("unknown device element " + quoted(v.text));
            }
            r->loc_element = static_cast<int16_t>(element);
            return true;
          }
          if (v.kind != VALUE::INTEGER) return wrong(v, "location element", "an element name or number");
          if (!integer(v, "location element", -32768, 32767, &n)) return false;
          r->loc_element = static_cast<int16_t>(n);
          return true;
        }
        if (!integer(v, "location index", 0, 0xFFFFFFFF, &n)) return false;
        r->loc_index = static_cast<uint32_t>(n);
        return true;
      }
      if (f.field == F_XY) {
        if (!integer(v, index == 0 ? "placer x" : "placer y", std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::max(), &n)) {
          return false;
        }
        (index == 0 ? r->x : r->y) = static_cast<int32_t>(n);
        return true;
      }
      // "boundary": [direction, blackbox slot]
      if (index == 0) {
        if (v.kind != VALUE::STRING)
          return wrong(v, "boundary direction", "\"input\", \"output\" or \"bidir\"");
        for (uint8_t d = 0; d < 3; ++d) {
          if (v.text == k_directions[d]) {
            r->direction = d;
            return true;
          }
        }
        return fail("unknown boundary direction " + quoted(v.text));
      }
      if (!integer(v, "boundary slot", 0, 0xFFFFFFFF, &n)) return false;
      r->box_slot = static_cast<uint32_t>(n);
      return true;
    }
    case CTX::TERMS: {
      std::vector<ISLOT>* in = f.list == T_IN ? &r->in : nullptr;
      std::vector<OSLOT>* out = f.list == T_OUT ? &r->out : f.list == T_EXTRA ? &r->extra : nullptr;
      const size_t size = in ? in->size() : out->size();
      const char* what = f.list == T_IN ? "input term" : "output term";
      if (size >= k_max_slots) {
        return fail(std::string("too many ") + what + "s (at most " + std::to_string(k_max_slots) + ")");
      }
      if (v.kind != VALUE::NUL && v.kind != VALUE::ARRAY) return wrong(v, what, "an array or null");
      if (in) {
        in->emplace_back();
      } else {
        out->emplace_back();
      }
      if (v.kind == VALUE::ARRAY) {
        const TERM_LIST list = f.list;
        const FIELD field = f.field;
        push(CTX::TERM, field).list = list;
      }
      return true;
    }
    case CTX::TERM:
      return term_element(f, v);
    case CTX::USAGE: {
      uint16_t port = 0;
      const uint32_t slot = current_slot(f.list);
      if (f.list == T_IN) {
        if (!in_port(v, "usage", &port)) return false;
        for (const USAGE& u : r->in_usage) {
          if (u.slot == slot && u.port == port) return fail("usage " + quoted(v.text) + " given twice");
        }
        r->in_usage.push_back({slot, port});
      } else {
        if (!out_port(v, "usage", &port)) return false;
        for (const USAGE& u : r->out_usage) {
          if (u.slot == slot && u.port == port) return fail("usage " + quoted(v.text) + " given twice");
        }
        r->out_usage.push_back({slot, port});
      }
      return true;
    }
    case CTX::FANOUT: {
      if (v.kind != VALUE::ARRAY) return wrong(v, "fan-out entry", "an array [atom id, input slot]");
      const TERM_LIST list = f.list;
      push(CTX::FANOUT_ENTRY).list = list;
      return true;
    }
    case CTX::FANOUT_ENTRY: {
      if (index >= 2) return fail("fan-out entry has more than 2 elements");
      if (index == 0) {
        if (!integer(v, "fan-out atom id", 0, 0xFFFFFFFF, &n)) return false;
        f.a = n;
        f.at = here();
        return true;
      }
      if (!integer(v, "fan-out input slot", 0, static_cast<int64_t>(k_max_slots) - 1, &n)) return false;
      m_pending.push(
          {r->ordinal, current_slot(f.list), static_cast<uint32_t>(f.a), static_cast<uint32_t>(n), f.at});
      return true;
    }
    case CTX::ATTR_ARRAY:
    case CTX::ATTR_ROW:
      return attr_element(f, v);
    default:
      return fail("unexpected value");
  }
}

bool NETLIST_HANDLER::term_element(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  const uint64_t index = f.count - 1;
  int64_t n = 0;
  if (f.list == T_IN) {
    ISLOT& slot = r.in.back();
    if (index == 0) return in_port(v, "input port", &slot.port);
    if (index == 1) {
      if (!integer(v, "input index", 0, 0xFFFF, &n)) return false;
      slot.index = static_cast<uint16_t>(n);
      return true;
    }
  } else {
    OSLOT& slot = (f.list == T_OUT ? r.out : r.extra).back();
    if (index == 0) return out_port(v, "output port", &slot.port);
    if (index == 1) {
      if (!integer(v, "output literal index", 0, 0xFFFF, &n)) return false;
      slot.literal = static_cast<uint16_t>(n);
      return true;
    }
  }
  if (index == 2) {
    if (v.kind != VALUE::OBJECT) return wrong(v, "term options", "an object");
    const TERM_LIST list = f.list;
    push(list == T_IN ? CTX::IOPTS : CTX::OOPTS).list = list;
    return true;
  }
  return fail("a term has at most 3 elements: port, index, options");
}

bool NETLIST_HANDLER::iopt_value(FRAME& f, const VALUE& v) {
  ISLOT& slot = rec().in.back();
  int64_t n = 0;
  switch (f.field) {
    case F_CONST:
      if (v.kind == VALUE::STRING && v.text == "vcc") {
        slot.constant = 1;
      } else if (v.kind == VALUE::STRING && v.text == "gnd") {
        slot.constant = 2;
      } else {
        return v.kind == VALUE::STRING
                   ? fail("\"const\": expected \"vcc\" or \"gnd\", found " + quoted(v.text))
                   : wrong(v, "\"const\"", "\"vcc\" or \"gnd\"");
      }
      return true;
    case F_INV:
      return flag(v, "\"inv\"", &slot.inverted);
    case F_VIRTUAL:
      return flag(v, "\"virtual\"", &slot.is_virtual);
    case F_GLOBAL:
      return flag(v, "\"global\"", &slot.global);
    case F_ASM:
      return flag(v, "\"asm\"", &slot.special_asm);
    case F_GTYPE:
      if (!integer(v, "\"gtype\"", -16, 15, &n)) return false;
      slot.global_type = static_cast<int8_t>(n);
      return true;
    case F_USAGE:
      if (v.kind != VALUE::ARRAY) return wrong(v, "\"usage\"", "an array");
      push(CTX::USAGE).list = T_IN;
      return true;
    case F_DELAY:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"delay\"", "an object");
      push(CTX::DELAY);
      return true;
    default:
      return fail("unexpected value");
  }
}

bool NETLIST_HANDLER::oopt_value(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  OSLOT& slot = (f.list == T_OUT ? r.out : r.extra).back();
  int64_t n = 0;
  switch (f.field) {
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      slot.has_name = true;
      slot.name_offset = static_cast<uint32_t>(r.names.size());
      slot.name_size = static_cast<uint32_t>(v.text.size());
      r.names.append(v.text);
      return true;
    case F_FLAGS:
      if (!integer(v, "\"flags\"", 0, 0xFFFFFFFF, &n)) return false;
      slot.flags = static_cast<uint32_t>(n);
      return true;
    case F_REGISTERED:
      return flag(v, "\"registered\"", &slot.registered);
    case F_INV:
      return flag(v, "\"inv\"", &slot.inverted);
    case F_USAGE:
    case F_FANOUT: {
      if (v.kind != VALUE::ARRAY) return wrong(v, key_name(f.field), "an array");
      const TERM_LIST list = f.list;
      const FIELD field = f.field;
      push(field == F_USAGE ? CTX::USAGE : CTX::FANOUT).list = list;
      return true;
    }
    default:
      return fail("unexpected value");
  }
}

// ---- attributes

bool NETLIST_HANDLER::bits_value(const VALUE& v, std::string_view what, CGA_BITS* out) {
  if (v.kind != VALUE::STRING) return wrong(v, what, "a text of 0 and 1");
  out->assign(v.text.size(), false);
  for (size_t i = 0; i < v.text.size(); ++i) {
    if (v.text[i] != '0' && v.text[i] != '1') return fail(std::string(what) + ": expected a text of 0 and 1");
    (*out)[i] = v.text[i] == '1';
  }
  return true;
}

bool NETLIST_HANDLER::attr_value(FRAME& f, const VALUE& v) {
  CGA_ATOM_ATTRS& attrs = *rec().attrs;
  const CGA_KIND kind = f.kind;
  const int id = f.id;
  const std::string what = "attribute \"" + platform::cga_id_to_debug_name(kind, id) + "\"";
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD: {
      if (kind == platform::CGA_KIND_INT) {
        int64_t n = 0;
        if (!integer(v, what, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), &n)) {
          return false;
        }
        attrs.set_word(kind, id, static_cast<uint64_t>(n));
        return true;
      }
      uint64_t word = 0;
      if (!unsigned64(v, what, &word)) return false;
      attrs.set_word(kind, id, word);
      return true;
    }
    case CGA_VALUE_CLASS::STRING:
      if (v.kind != VALUE::STRING) return wrong(v, what, "a string");
      attrs.emplace<std::string>(kind, id)->assign(v.text);
      return true;
    case CGA_VALUE_CLASS::BITS:
      return bits_value(v, what, attrs.emplace<CGA_BITS>(kind, id));
    case CGA_VALUE_CLASS::LUTMASK:
    case CGA_VALUE_CLASS::TIME:
    case CGA_VALUE_CLASS::INT_VEC:
    case CGA_VALUE_CLASS::UINT_VEC:
    case CGA_VALUE_CLASS::STRING_VEC:
    case CGA_VALUE_CLASS::BITS_VEC:
    case CGA_VALUE_CLASS::INT_2D: {
      if (v.kind != VALUE::ARRAY) return wrong(v, what, "an array");
      switch (platform::cga_value_class(kind)) {
        case CGA_VALUE_CLASS::INT_VEC:
          attrs.emplace<std::vector<int>>(kind, id);
          break;
        case CGA_VALUE_CLASS::UINT_VEC:
          attrs.emplace<std::vector<unsigned>>(kind, id);
          break;
        case CGA_VALUE_CLASS::STRING_VEC:
          attrs.emplace<std::vector<std::string>>(kind, id);
          break;
        case CGA_VALUE_CLASS::BITS_VEC:
          attrs.emplace<std::vector<CGA_BITS>>(kind, id);
          break;
        case CGA_VALUE_CLASS::INT_2D:
          attrs.emplace<std::vector<std::vector<int>>>(kind, id);
          break;
        default:
          break;
      }
      FRAME& array = push(CTX::ATTR_ARRAY);
      array.kind = kind;
      array.id = id;
      return true;
    }
    case CGA_VALUE_CLASS::NONE:
      break;
  }
  return fail("unexpected value");
}

bool NETLIST_HANDLER::attr_element(FRAME& f, const VALUE& v) {
  CGA_ATOM_ATTRS& attrs = *rec().attrs;
  const CGA_KIND kind = f.kind;
  const int id = f.id;
  const uint64_t index = f.count - 1;
  const std::string what = "attribute \"" + platform::cga_id_to_debug_name(kind, id) + "\"";
  int64_t n = 0;
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::LUTMASK:
      if (index == 0) {
        if (!integer(v, what + " inputs", 0, CGA_ATOM_ATTRS::kMaxLutmaskInputs, &n)) return false;
        f.a = n;
        return true;
      }
      if (index == 1) {
        uint64_t mask = 0;
        if (!unsigned64(v, what + " mask", &mask)) return false;
        f.b = static_cast<int64_t>(mask);
        return true;
      }
      return fail(what + ": expected [inputs, mask]");
    case CGA_VALUE_CLASS::TIME:
      if (index == 0) {
        return integer(v, what + " numerator", std::numeric_limits<int64_t>::min(),
                       std::numeric_limits<int64_t>::max(), &f.a);
      }
      if (index == 1) return integer(v, what + " denominator", 1, std::numeric_limits<int64_t>::max(), &f.b);
      if (index == 2) {
        if (v.kind != VALUE::STRING) return wrong(v, what + " unit", "a unit name");
        for (int unit = BIG_TIME::UNIT_NONE; unit <= BIG_TIME::UNIT_GHZ; ++unit) {
          if (v.text == BIG_TIME::get_unit_name(static_cast<BIG_TIME::TIME_UNIT>(unit))) {
            f.c = unit;
            return true;
          }
        }
        return fail(what + ": unknown time unit " + quoted(v.text));
      }
      return fail(what + ": expected [numerator, denominator, unit]");
    case CGA_VALUE_CLASS::INT_VEC:
      if (!integer(v, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
      attrs.find<std::vector<int>>(kind, id)->push_back(static_cast<int>(n));
      return true;
    case CGA_VALUE_CLASS::UINT_VEC:
      if (!integer(v, what, 0, std::numeric_limits<unsigned>::max(), &n)) return false;
      attrs.find<std::vector<unsigned>>(kind, id)->push_back(static_cast<unsigned>(n));
      return true;
    case CGA_VALUE_CLASS::STRING_VEC:
      if (v.kind != VALUE::STRING) return wrong(v, what, "a string");
      attrs.find<std::vector<std::string>>(kind, id)->emplace_back(v.text);
      return true;
    case CGA_VALUE_CLASS::BITS_VEC: {
      auto* rows = attrs.find<std::vector<CGA_BITS>>(kind, id);
      rows->emplace_back();
      return bits_value(v, what, &rows->back());
    }
    case CGA_VALUE_CLASS::INT_2D: {
      auto* rows = attrs.find<std::vector<std::vector<int>>>(kind, id);
      if (f.ctx == CTX::ATTR_ARRAY) {
        if (v.kind != VALUE::ARRAY) return wrong(v, what, "an array of rows");
        rows->emplace_back();
        FRAME& row = push(CTX::ATTR_ROW);
        row.kind = kind;
        row.id = id;
        return true;
      }
      if (!integer(v, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
      rows->back().push_back(static_cast<int>(n));
      return true;
    }
    default:
      break;
  }
  return fail("unexpected value");
}

// ---- ends of objects and arrays

bool NETLIST_HANDLER::end_object() {
  const FRAME f = top();
  m_stack.pop_back();
  switch (f.ctx) {
    case CTX::TOP:
      for (FIELD field : {F_FORMAT, F_VERSION, F_NETLIST}) {
        if (!(f.seen & bit(field))) return fail("missing " + key_name(field) + " at the top");
      }
      top().ctx = CTX::DONE;
      return true;
    case CTX::NETLIST: {
      for (FIELD field : {F_NAME, F_FLATTEN, F_MODIFIABLE, F_ATOMS}) {
        if (!(f.seen & bit(field))) return fail("missing " + key_name(field) + " in a netlist");
      }
      NETLIST_REC& nl = m_netlists.back();
      nl.netlist->set_flatten_marker(nl.flatten);
      nl.netlist->set_modifiable(nl.modifiable);
      nl.netlist->set_instance_name_id(nl.name_id);
      m_netlists.pop_back();
      return true;
    }
    case CTX::ATOM: {
      const bool ok = rec().atom != nullptr || make_atom(f.seen);
      --m_atom_depth;
      return ok;
    }
    default:
      return true;
  }
}

bool NETLIST_HANDLER::end_array() {
  const FRAME f = top();
  m_stack.pop_back();
  switch (f.ctx) {
    case CTX::ATOMS: {
      NETLIST_REC& nl = m_netlists.back();
      return nl.ports_settled || settle_ports(nl);
    }
    case CTX::PAIR:
      if (f.count != 2) {
        const char* form = f.field == F_LOC  ? "[element, index]"
                           : f.field == F_XY ? "[x, y]"
                                             : "[direction, slot]";
        return fail(key_name(f.field) + ": expected " + form);
      }
      return true;
    case CTX::TERM:
      if (f.count < 2) return fail(std::string("a term needs a port and an index"));
      return true;
    case CTX::FANOUT_ENTRY:
      if (f.count != 2) return fail("fan-out entry: expected [atom id, input slot]");
      return true;
    case CTX::ATTR_ARRAY: {
      CGA_ATOM_ATTRS& attrs = *rec().attrs;
      const std::string what = "attribute \"" + platform::cga_id_to_debug_name(f.kind, f.id) + "\"";
      if (platform::cga_value_class(f.kind) == CGA_VALUE_CLASS::LUTMASK) {
        if (f.count != 2) return fail(what + ": expected [inputs, mask]");
        attrs.set_lutmask(f.id, static_cast<unsigned>(f.a), static_cast<uint64_t>(f.b));
      } else if (platform::cga_value_class(f.kind) == CGA_VALUE_CLASS::TIME) {
        if (f.count != 3) return fail(what + ": expected [numerator, denominator, unit]");
        try {
          *attrs.emplace<BIG_TIME>(f.kind, f.id) =
              BIG_TIME(BIG_FRACTION(f.a, f.b), static_cast<BIG_TIME::TIME_UNIT>(f.c));
        } catch (const platform::big_time_error& e) {
          return fail(what + ": " + e.what());
        }
      }
      return true;
    }
    default:
      return true;
  }
}

// ---- making atoms

// Removes the boundary ports of a child netlist that the file does not list.
bool NETLIST_HANDLER::settle_ports(NETLIST_REC& nl) {
  for (size_t i = 0; i < nl.ports.size(); ++i) {
    if (nl.named[i]) continue;
    CDB_ATOM_NODE* port = nl.ports[i];
    nl.netlist->destroy_node(port);
  }
  nl.ports.clear();
  nl.named.clear();
  nl.ports_settled = true;
  return true;
}

bool NETLIST_HANDLER::match_port(NETLIST_REC& nl, ATOM_REC& r, CDB_ATOM_BOUNDARY_PORT** out) {
  const std::string what = "boundary port for " + std::string(k_directions[r.direction]) + " slot " +
                           std::to_string(r.box_slot) + " of blackbox \"" + nl.box->get_name() + "\"";
  size_t i = nl.next_port;
  while (i < nl.ports.size() &&
         !(nl.ports[i]->get_direction() == r.direction && nl.ports[i]->get_box_slot() == r.box_slot)) {
    ++i;
  }
  if (i == nl.ports.size()) {
    return fail_at(r.at_boundary, "no " + what + " (boundary ports follow the blackbox's slots in order)");
  }
  CDB_ATOM_BOUNDARY_PORT* port = nl.ports[i];
  bool same = port->iterm_slot_count() == r.in.size() && port->base_oterm_slot_count() == r.out.size();
  for (size_t s = 0; same && s < r.in.size(); ++s) {
    const CDB_ATOM_ITERM* t = port->iterm_slot(static_cast<unsigned>(s));
    same = static_cast<uint16_t>(t->get_port_type()) == r.in[s].port && t->get_index() == r.in[s].index;
  }
  for (size_t s = 0; same && s < r.out.size(); ++s) {
    const CDB_ATOM_OTERM* t = port->oterm_slot(static_cast<unsigned>(s));
    same = static_cast<uint16_t>(t->get_port_type()) == r.out[s].port &&
           t->get_literal_index() == r.out[s].literal;
  }
  if (!same) return fail_at(r.at_boundary, "the terms of the " + what + " differ from the blackbox's");
  nl.named[i] = true;
  nl.next_port = i + 1;
  *out = port;
  return true;
}

bool NETLIST_HANDLER::make_atom(uint64_t seen) {
  ATOM_REC& r = rec();
  for (FIELD field : {F_ID, F_TYPE, F_NAME}) {
    if (!(seen & bit(field))) return fail(atom_text() + ": missing " + key_name(field));
  }
  NETLIST_REC& nl = m_netlists.back();
  const bool is_port = cdb_atom_type_has_kind(r.type, CDB_KIND_BOUNDARY_PORT);
  if ((seen & bit(F_MODE)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_DYNAMIC)) {
    return fail_at(r.at_mode, atom_text() + ": \"mode\" on an atom that is not dynamic");
  }
  if (cdb_atom_type_has_kind(r.type, CDB_KIND_BOX) && r.type != CDB_ATOM_BLACKBOX_ENUM) {
    return fail_at(r.at_type, atom_text() + ": blackboxes are of type \"" +
                                  cdb_atom_type_name(CDB_ATOM_BLACKBOX_ENUM) + "\"");
  }
  CDB_ATOM_NODE* atom = nullptr;
  if (is_port) {
    if (nl.box == nullptr)
      return fail_at(r.at_type, atom_text() + ": a boundary port outside a child netlist");
    if (!(seen & bit(F_BOUNDARY))) return fail(atom_text() + ": missing \"boundary\"");
    if (nl.ports_settled) {
      return fail_at(r.at_type,
                     atom_text() + ": boundary ports must come before the other atoms of a netlist");
    }
    CDB_ATOM_BOUNDARY_PORT* port = nullptr;
    if (!match_port(nl, r, &port)) return false;
    port->set_name(r.name);
    atom = port;
  } else {
    if (seen & bit(F_BOUNDARY)) {
      return fail_at(r.at_boundary, atom_text() + ": \"boundary\" on an atom that is not a boundary port");
    }
    if (!nl.ports_settled) settle_ports(nl);
    m_islots.clear();
    m_oslots.clear();
    for (const ISLOT& s : r.in) m_islots.push_back({static_cast<DB_INPUT_PORT_TYPE>(s.port), s.index});
    for (const OSLOT& s : r.out) m_oslots.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(s.port), s.literal});
    atom = nl.netlist->create_atom(r.type, r.name, m_islots, m_oslots);
  }
  apply(atom, r);
  r.atom = atom;
  KORVAN_ASSERT_MODULE(m_by_id.size() == r.ordinal, "CDB");
  m_by_id.push_back(atom);
  return true;
}

void NETLIST_HANDLER::apply(CDB_ATOM_NODE* atom, ATOM_REC& r) {
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  if (r.has_wysiwyg) atom->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(r.wysiwyg));
  atom->set_flag_byte(r.flag_byte);
  atom->set_bits(r.bits);
  if (r.loc_element != 0 || r.loc_index != CDB_ATOM_NODE::kUnplaced)
    atom->set_location(r.loc_element, r.loc_index);
  if (r.x != -1 || r.y != -1) atom->set_placer_xy(r.x, r.y);
  atom->set_virtual(r.is_virtual);
  atom->set_power_up_level(r.power_up);
  if (CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic()) dynamic->set_mode(r.mode);
  for (const OSLOT& s : r.extra) atom->create_oterm(static_cast<DB_OUTPUT_PORT_TYPE>(s.port), s.literal);
  for (size_t i = 0; i < r.in.size(); ++i) {
    const ISLOT& s = r.in[i];
    if (s.port == k_empty_port) continue;
    CDB_ATOM_ITERM* term = atom->iterm_slot(static_cast<unsigned>(i));
    if (s.constant != 0) netlist->tie_constant(term, s.constant == 1);
    term->set_inverted(s.inverted);
    term->set_virtual(s.is_virtual);
    term->set_global(s.global);
    term->set_special_for_assembler(s.special_asm);
    term->set_global_type(s.global_type);
  }
  for (const USAGE& u : r.in_usage)
    atom->iterm_slot(u.slot)->set_usage(static_cast<DB_INPUT_PORT_TYPE>(u.port));
  for (const DELAY& d : r.delays) atom->iterm_slot(d.slot)->set_delay_chain(d.kind, d.index);
  const unsigned base = static_cast<unsigned>(r.out.size());
  auto oslot = [base](uint32_t slot) { return slot & k_extra_slot ? base + (slot & ~k_extra_slot) : slot; };
  for (size_t i = 0; i < r.out.size() + r.extra.size(); ++i) {
    const OSLOT& s = i < r.out.size() ? r.out[i] : r.extra[i - r.out.size()];
    if (s.port == k_empty_port) continue;
    CDB_ATOM_OTERM* term = atom->oterm_slot(static_cast<unsigned>(i));
    if (s.has_name) {
      m_name.assign(r.names, s.name_offset, s.name_size);
      term->set_name(m_name);
    }
    term->set_flags(s.flags);
    term->set_registered(s.registered);
    term->set_inverted(s.inverted);
  }
  for (const USAGE& u : r.out_usage) {
    atom->oterm_slot(oslot(u.slot))->set_usage(static_cast<DB_OUTPUT_PORT_TYPE>(u.port));
  }
  if (r.attrs) atom->ensure_attrs() = std::move(*r.attrs);
}

bool NETLIST_HANDLER::resolve_fanouts() {
  // The driven atoms lie anywhere in memory: ask for each one's id entry and then its atom a few
  // connections ahead, so that the waits overlap. An atom's input terms sit just before it.
  static constexpr size_t k_ahead = 16;
  const size_t count = m_pending.size();
  auto ahead = [this, count](size_t i) {
    if (i + 2 * k_ahead < count && m_pending[i + 2 * k_ahead].sink < m_by_id.size()) {
      prefetch(&m_by_id[m_pending[i + 2 * k_ahead].sink]);
    }
    if (i + k_ahead < count && m_pending[i + k_ahead].sink < m_by_id.size()) {
      const auto atom = reinterpret_cast<uintptr_t>(m_by_id[m_pending[i + k_ahead].sink]);
      prefetch(reinterpret_cast<const void*>(atom + 63));
      for (uintptr_t back = 0; back <= 192; back += 64) prefetch(reinterpret_cast<const void*>(atom - back));
    }
  };
  for (size_t i = 0; i < count; ++i) {
    ahead(i);
    const PENDING_FANOUT& p = m_pending[i];
    auto sink = [&p] {
      return "input slot " + std::to_string(p.sink_slot) + " of atom " + std::to_string(p.sink);
    };
    if (p.sink >= m_by_id.size())
      return fail_at(p.at, "fan-out to atom " + std::to_string(p.sink) + ": no such atom");
    CDB_ATOM_NODE* atom = m_by_id[p.sink];
    if (p.sink_slot >= atom->iterm_slot_count()) {
      return fail_at(p.at, "fan-out to " + sink() + ": the atom has " +
                               std::to_string(atom->iterm_slot_count()) + " input slots");
    }
    CDB_ATOM_ITERM* term = atom->iterm_slot(p.sink_slot);
    if (term->is_empty_slot()) return fail_at(p.at, "fan-out to " + sink() + ": the slot is empty");
    if (term->get_source(CDB_TRAVERSE::RAW) != nullptr) return fail_at(p.at, sink() + " is driven twice");
    if (term->is_constant()) return fail_at(p.at, sink() + " is tied to a constant and also driven");
    // Slots of "extra" output terms count from the atom's last slot made with it.
    CDB_ATOM_NODE* driver = m_by_id[p.source];
    const unsigned slot = p.source_slot & k_extra_slot
                              ? driver->base_oterm_slot_count() + (p.source_slot & ~k_extra_slot)
                              : p.source_slot;
    atom->get_parent_netlist()->connect(driver->oterm_slot(slot), term);
  }
  m_pending.clear();
  return true;
}

// ---- reader: driving the parser ---------------------------------------------------------------------

const char* parser_error_text(const boost::json::error_code& ec) {
  using boost::json::error;
  if (ec == error::incomplete) return "unexpected end of the text";
  if (ec == error::syntax) return "JSON syntax error";
  if (ec == error::extra_data) return "text after the end of the document";
  if (ec == error::too_deep) return "nesting too deep";
  if (ec == error::invalid_escape || ec == error::illegal_leading_surrogate ||
      ec == error::illegal_trailing_surrogate || ec == error::expected_hex_digit ||
      ec == error::expected_utf16_escape) {
    return "bad escape in a string";
  }
  if (ec == error::exponent_overflow) return "number out of range";
  if (ec == error::key_too_large) return "key too long";
  if (ec == error::string_too_large) return "string too long";
  return nullptr;
}

class NETLIST_READER {
 public:
  explicit NETLIST_READER(const std::string& file_name) : m_parser(options(), &m_map) {
    m_error.file = file_name;
  }

  // Feeds [data, data + size) (text from offset `first`); the map's window must hold it. False on error.
  bool feed(const char* data, size_t size, uint64_t first, bool more) {
    boost::json::error_code ec;
    const size_t used = m_parser.write_some(more, data, size, ec);
    NETLIST_HANDLER& h = m_parser.handler();
    if (h.failed()) return handler_error(first + used);
    if (ec) {
      const char* text = parser_error_text(ec);
      return place(first + used, text ? text : ec.message());
    }
    if (used < size) return place(first + used, "text after the end of the document");
    return true;
  }

  bool finish(std::unique_ptr<CDB_ATOM_NETLIST>* out) {
    NETLIST_HANDLER& h = m_parser.handler();
    if (!h.done()) return place(m_map.last(), "unexpected end of the text");
    if (!h.resolve_fanouts()) return handler_error(m_map.last());
    *out = h.take_root();
    return true;
  }

  TEXT_MAP& map() { return m_map; }
  platform::CDB_NETLIST_FILE_ERROR& error() { return m_error; }

  bool fail_io(std::string what) {
    m_error.what = std::move(what);
    return false;
  }

 private:
  static boost::json::parse_options options() {
    boost::json::parse_options opt;
    opt.max_depth = 1024;
    opt.allow_invalid_utf8 = true;  // names are bytes; the writer passes them through unchanged
    return opt;
  }

  bool place(uint64_t offset, std::string what) {
    const LINE_COL at = m_map.locate(offset);
    m_error.line = at.line;
    m_error.column = at.column;
    m_error.what = std::move(what);
    return false;
  }

  // The handler's error: at the place it named, else at the start of the token it stopped on.
  bool handler_error(uint64_t stop) {
    NETLIST_HANDLER& h = m_parser.handler();
    if (h.error_at().line != 0) {
      m_error.line = h.error_at().line;
      m_error.column = h.error_at().column;
      m_error.what = h.error();
      return false;
    }
    uint64_t start = h.event_start();
    if (start == ~uint64_t{0}) start = token_start(stop, h.event());
    return place(start, h.error());
  }

  // The parser stops at a string's closing quote, after a number, and on the first character of
  // anything else; walk back to where the token began.
  uint64_t token_start(uint64_t stop, EVENT event) {
    uint64_t p = std::min(stop, m_map.last());
    const uint64_t floor = m_map.first();
    if (event == EVENT::STRING) {
      while (p > floor) {
        --p;
        if (m_map.at(p) != '"') continue;
        uint64_t slashes = 0;
        while (p - slashes > floor && m_map.at(p - slashes - 1) == '\\') ++slashes;
        if (slashes % 2 == 0) return p;
      }
      return floor;
    }
    if (event == EVENT::NUMBER) {
      while (p > floor && std::strchr("0123456789+-.eE", m_map.at(p - 1)) != nullptr) --p;
      return p;
    }
    if (event == EVENT::LITERAL) {
      while (p > floor && std::isalpha(static_cast<unsigned char>(m_map.at(p - 1)))) --p;
    }
    return p;
  }

  TEXT_MAP m_map;
  boost::json::basic_parser<NETLIST_HANDLER> m_parser;
  platform::CDB_NETLIST_FILE_ERROR m_error;
};

// About the bytes the writer gives for a netlist (a little more, as a rule), from a cheap walk over
// the atoms and terms, so that the text is written into one buffer without moving it.
size_t estimate_netlist(const CDB_ATOM_NETLIST& netlist, size_t id_digits) {
  size_t bytes = 256 + netlist.get_name().size();
  for (const CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
    bytes += 120 + 2 * id_digits + atom->get_name().size();
    if (const char* type = cdb_atom_type_name(atom->get_atom_type())) bytes += std::strlen(type);
    bytes += 28 * size_t{atom->iterm_slot_count()};
    for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
      const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
      bytes += 48 + term->get_name().size() + (id_digits + 10) * size_t{term->fanout_count()};
    }
    if (const CGA_ATOM_ATTRS* attrs = atom->get_attrs()) bytes += 64 * attrs->size();
    const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
    if (box != nullptr && box->get_child_netlist() != nullptr) {
      bytes += estimate_netlist(*box->get_child_netlist(), id_digits);
    }
  }
  return bytes;
}

size_t estimate_size(const CDB_ATOM_NETLIST& root) {
  const size_t bytes = estimate_netlist(root, std::to_string(root.get_max_atom_id()).size());
  return bytes + bytes / 8;
}

// Reserves the output. A large text is written into fresh memory page by page; asking for huge
// pages there saves most of the page faults, which can cost more than the writing itself.
void reserve_output(std::string& out, size_t bytes) {
  out.reserve(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t k_huge = uintptr_t{2} << 20;
  if (bytes >= 4 * k_huge) {
    const auto begin = (reinterpret_cast<uintptr_t>(out.data()) + k_huge - 1) & ~(k_huge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(out.data()) + out.capacity()) & ~(k_huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
  }
#endif
}

bool report(NETLIST_READER& reader, std::string* error, platform::CDB_NETLIST_FILE_ERROR* detail) {
  if (error != nullptr) *error = reader.error().text();
  if (detail != nullptr) *detail = reader.error();
  return false;
}

}  // namespace

namespace platform {

std::string cdb_netlist_to_json(const CDB_ATOM_NETLIST& netlist) {
  KORVAN_ASSERT_MODULE(netlist.get_parent() == nullptr, "CDB");
  std::string out;
  reserve_output(out, estimate_size(netlist));
  NETLIST_WRITER(netlist, out).run();
  return out;
}

bool cdb_write_netlist_file(const CDB_ATOM_NETLIST& netlist, const std::string& path, std::string* error) {
  if (netlist.get_parent() != nullptr) {
    if (error != nullptr) *error = path + ": netlist \"" + netlist.get_name() + "\" is not a root netlist";
    return false;
  }
  return write_file_atomic(path, cdb_netlist_to_json(netlist), error);
}

bool cdb_netlist_from_json(std::string_view text, const std::string& file_name,
                           std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                           CDB_NETLIST_FILE_ERROR* detail) {
  NETLIST_READER reader(file_name);
  reader.map().set_window(text.data(), text.data() + text.size(), 0);
  if (!reader.feed(text.data(), text.size(), 0, false) || !reader.finish(out))
    return report(reader, error, detail);
  return true;
}

bool cdb_read_netlist_stream(std::istream& in, const std::string& file_name,
                             std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                             CDB_NETLIST_FILE_ERROR* detail, size_t chunk_bytes) {
  // Text already parsed stays in memory this far back, to place errors at the start of their token.
  constexpr size_t k_keep = size_t{64} << 10;
  chunk_bytes = std::max<size_t>(chunk_bytes, 1);
  NETLIST_READER reader(file_name);
  std::vector<char> buffer(k_keep + chunk_bytes);
  size_t kept = 0;
  uint64_t next = 0;  // offset of the next byte to read
  for (;;) {
    in.read(buffer.data() + kept, static_cast<std::streamsize>(chunk_bytes));
    const size_t got = static_cast<size_t>(in.gcount());
    if (in.bad()) {
      reader.fail_io("read failed");
      return report(reader, error, detail);
    }
    const bool more = !in.eof();
    reader.map().set_window(buffer.data(), buffer.data() + kept + got, next - kept);
    if (!reader.feed(buffer.data() + kept, got, next, more)) return report(reader, error, detail);
    next += got;
    if (!more) break;
    const size_t total = kept + got;
    const size_t keep = std::min(total, k_keep);
    reader.map().forget_before(next - keep);
    std::memmove(buffer.data(), buffer.data() + total - keep, keep);
    kept = keep;
  }
  if (!reader.finish(out)) return report(reader, error, detail);
  return true;
}

bool cdb_read_netlist_file(const std::string& path, std::unique_ptr<CDB_ATOM_NETLIST>* out,
                           std::string* error, CDB_NETLIST_FILE_ERROR* detail) {
  ostrel_ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    CDB_NETLIST_FILE_ERROR e;
    e.file = path;
    e.what = "cannot open the file";
    if (error != nullptr) *error = e.text();
    if (detail != nullptr) *detail = e;
    return false;
  }
  return cdb_read_netlist_stream(in, path, out, error, detail);
}

}  // namespace platform
