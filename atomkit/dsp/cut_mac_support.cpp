// Support of the fixed-point DSP utilities: names for messages, port walks, the dump files and the
// dsp area's load step (clear-to-clock groupings, the clear-type answer the core asks for).
#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_debug.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cga_translators.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_part_manager.h"

// The clear type of a fixed-point DSP atom as the facade of the current device computes it
// (cut_mac_unified_util.cpp), and the register answers of the two facades (cut_fp_mac_unified_util.cpp).
int cut_mac_facade_clear_type(const CDB_ATOM_NODE* atom);
bool cut_dsp_facade_input_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
bool cut_dsp_facade_output_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
bool cut_dsp_facade_sufficiently_registered(const CDB_ATOM_NODE* atom);

namespace cut_mac {

std::string path(const CDB_ATOM_NODE* atom) { return atom->get_string_hpath(); }

std::string short_path(const CDB_ATOM_NODE* atom) { return atom->get_string_hpath(); }

namespace {
// The cast to unsigned char is needed because toupper() is undefined for negative values other
// than EOF, which a plain char can hold.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

std::string iport_name(DB_INPUT_PORT_TYPE port) {
  return upper(dsym_enum_text(port, ENUM_STRING_REP_USER));
}

std::string oport_name(DB_OUTPUT_PORT_TYPE port) {
  return upper(dsym_enum_text(port, ENUM_STRING_REP_USER));
}

std::string enum_param_name(CGA_ENUM_DATA_ENUM id) {
  return platform::cga_id_to_user_name(platform::CGA_KIND_ENUM, static_cast<int>(id));
}

std::string bool_param_name(CGA_BOOL_DATA_ENUM id) {
  return platform::cga_id_to_user_name(platform::CGA_KIND_BOOL, static_cast<int>(id));
}

// Posts nothing when messages are off or there is no atom to attach one to. DEV_FAMILY_INVALID
// stands for a missing device and gets its own wording instead of a family name.
void report_absent_block(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, const char* blocks, bool dont_post) {
  if (dont_post || atom == nullptr) return;
  cut_post_atom_not_supported(atom, family == DEV_FAMILY_INVALID
                                        ? std::string("no device is current")
                                        : "the device's family " + dstr_get_user_string(family) + " has no " + blocks);
}

// Each step depends on the one before: a live root, its facade, then a concrete part. A missing
// link or a generic part gives DEV_DEVICE_INVALID, which get_effective_family() takes as a reason
// to keep the family it was given.
DEV_DEVICE_ENUM compile_device() {
  const CMP_FACADE* facade = KHD_ROOT::is_alive() ? KHD_ROOT::get().get_facade() : nullptr;
  if (facade == nullptr) return DEV_DEVICE_INVALID;
  const int part = facade->get_part();
  if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC) return DEV_DEVICE_INVALID;
  return DEV_PART_MANAGER().get_device_of(part);
}

// A snapshot's keys give an id 16 bits.
static_assert(*std::max_element(std::begin(platform::k_cga_kind_sizes), std::end(platform::k_cga_kind_sizes)) <= 0x10000);

// Copies the atom's word attributes into an open-addressing hash table and makes it the current
// snapshot. If one is already current, this object stays inert and the outer one keeps serving, so
// nested checks are allowed. The copy does not follow later changes to the atom.
ATTR_SNAPSHOT::ATTR_SNAPSHOT(const CDB_ATOM_NODE* atom) {
  cga();  // the reads it stands for need the interface
  if (s_current != nullptr || atom == nullptr) return;
  const platform::CGA_ATOM_ATTRS* attrs = atom->get_attrs();
  // At most a quarter full (of words; boxed values take no slot): a probe for an attribute the atom
  // lacks ends at the first free slot.
  const size_t values = attrs != nullptr ? attrs->size() : 0;
  // The size stays a power of two, which the mask and shift below require. Four values keep 16
  // slots; five need 20 and so get 32, with mask 31 and shift 27.
  uint32_t slots = 16;
  while (slots < 4 * values) slots *= 2;
  if (slots <= k_inline_slots) {
    m_slots = m_inline.data();
  } else {
    m_heap.resize(slots);
    m_slots = m_heap.data();
  }
  // Key 0 marks a free slot, so the slots in use must be cleared before the first insertion.
  std::fill(m_slots, m_slots + slots, SLOT{0, 0});
  m_mask = slots - 1;
  m_shift = 32 - static_cast<uint32_t>(std::countr_zero(slots));
  if (attrs != nullptr) {
    for (const auto& entry : *attrs) {
      if (entry.value_class() != platform::CGA_VALUE_CLASS::WORD) continue;
      const uint32_t key = key_of(entry.kind(), entry.id());
      uint32_t slot = home(key);
      while (m_slots[slot].key != 0) slot = (slot + 1) & m_mask;
      // The entry goes into the first free slot from its home position on, wrapping at the end:
      // with 16 slots, 15 is followed by 0. The table is never full, so the search ends.
      m_slots[slot] = SLOT{key, entry.word()};
    }
  }
  m_atom = atom;
  // Published last, when the table is complete.
  s_current = this;
}

// An inert nested snapshot, or one dropped by forget(), must not end the snapshot that is current
// now.
ATTR_SNAPSHOT::~ATTR_SNAPSHOT() {
  if (s_current == this) s_current = nullptr;
}

// Takes the snapshot out of use if it is about this atom, since its copied values would be stale
// after a change. The object itself lives on until its scope ends.
void ATTR_SNAPSHOT::forget(const CDB_ATOM_NODE* atom) {
  if (s_current != nullptr && s_current->m_atom == atom) s_current = nullptr;
}

bool any_bit_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  bool any = false;
  for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM* term) { any = any || term->is_connected(true); });
  return any;
}

// A port with no connected bit gives false, not true. Unconnected bits are otherwise ignored: two
// tied bits and one open bit give true.
bool all_connected_bits_constant(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  bool any = false;
  bool all = true;
  for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM* term) {
    if (!term->is_connected(true)) return;
    any = true;
    all = all && is_tied(term);
  });
  return any && all;
}

}  // namespace cut_mac

// ---------------------------------------------------------------------------------------------------
// Dump files

struct CUT_MAC_DUMP_FILES {
  struct FILE_STATE {
    const char* name;
    std::string path;  // the file this state is about; another project directory starts anew
    std::FILE* file = nullptr;
    bool failed = false;
  };
  // Guards both file states, including the switch to another path.
  std::mutex mutex;
  FILE_STATE basic{"mac_basic_util.util_dump", {}, nullptr, false};
  FILE_STATE preadder{"mac_preadder_util.util_dump", {}, nullptr, false};

  ~CUT_MAC_DUMP_FILES() {
    for (FILE_STATE* state : {&basic, &preadder}) {
      if (state->file != nullptr) std::fclose(state->file);
    }
  }
};

namespace cut_mac {

// Either the caller's own flag or the global switch is enough to turn dumping on.
bool dump_enabled(bool debug_dump) {
  static const platform::CFG_CACHED_BOOL s_dump("dump_mac_unified_util", false);
  return debug_dump || s_dump.get();
}

// Opens the file on first use or when the project directory has changed, then appends. The lock
// covers the whole call, so texts from different threads do not mix within one write.
void dump_write(DUMP_FILE which, const char* format, va_list args) {
  CUT_MAC_DUMP_FILES& files = *cut_load_time().dsp_tables.value.dump_files;
  std::lock_guard lock(files.mutex);
  CUT_MAC_DUMP_FILES::FILE_STATE& state = which == DUMP_FILE::BASIC ? files.basic : files.preadder;
  std::string dir = gen_get_project_dir_path();
  if (dir.empty()) dir = ".";
  const std::string path = dir + "/" + state.name;
  if (path != state.path) {
    // A new file: emptied once, then appended to for the rest of the run.
    if (state.file != nullptr) std::fclose(state.file);
    // Stored before the open is tried, so a failed open is reported once and not repeated by each
    // later call with the same path.
    state.path = path;
    std::string why;
    state.file = platform::fopen_regular_file(path, "w", &why);
    state.failed = state.file == nullptr;
    if (state.failed) {
      cut_debug_line("Cannot open the DSP dump file %s: %s", path, why);
    }
  }
  if (state.file == nullptr) return;
  // Flushing after each text keeps the file current if the program ends abruptly. On an error the
  // file is closed, and later calls for this path return at the null test above.
  if (std::vfprintf(state.file, format, args) < 0 || std::fflush(state.file) != 0) {
    cut_debug_line("Cannot write the DSP dump file %s: %s", path, std::strerror(errno));
    std::fclose(state.file);
    state.file = nullptr;
    state.failed = true;
  }
}

}  // namespace cut_mac

// ---------------------------------------------------------------------------------------------------
// Load step

namespace {

// Grows the list as needed, so entries may come in any bit order. Adding bit 2 to an empty list
// creates groups 0 and 1 as well, both empty.
void add_to_group(std::vector<std::vector<CGA_ENUM_DATA_ENUM>>& groups, unsigned bit, CGA_ENUM_DATA_ENUM id) {
  if (groups.size() <= bit) groups.resize(bit + 1);
  groups[bit].push_back(id);
}

}  // namespace

CUT_DSP_LOAD_TIME::CUT_DSP_LOAD_TIME() : dump_files(std::make_unique<CUT_MAC_DUMP_FILES>()) {
  // The three pointers exist for the macro below, which pastes the family name onto _groups: an
  // entry for HV adds to hv_clear_groupings.
  auto* const DW_groups = &dw_clear_groupings;
  auto* const PG_groups = &pg_clear_groupings;
  auto* const HV_groups = &hv_clear_groupings;
#define MAC_CLEAR(family, bit, stem) add_to_group(*family##_groups, bit, CGA_ENUM_##stem);
#include "atomkit/dsp/cut_mac_clear_groupings.def"
#undef MAC_CLEAR
  mac_clear_type = &cut_mac_facade_clear_type;
  input_port_registered = &cut_dsp_facade_input_port_registered;
  output_port_registered = &cut_dsp_facade_output_port_registered;
  sufficiently_registered = &cut_dsp_facade_sufficiently_registered;
}

// Defined here, where CUT_MAC_DUMP_FILES is a complete type, as destroying the unique_ptr to it
// requires.
CUT_DSP_LOAD_TIME::~CUT_DSP_LOAD_TIME() = default;
