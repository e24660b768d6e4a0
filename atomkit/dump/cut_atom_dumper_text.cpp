// The readable atom-netlist dump: the file (version header, device options, atom list, side files,
// companion) and each atom's block. docs/formats.md ("Readable atom dump") describes the text.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sstream>
#include "atomkit/core/cut_zelo_families.h"
#include "atomkit/dump/cut_atom_dumper_internal.h"
#include "cut_atom_util.h"
#include "cut_compare_atoms.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_parameter_util.h"
#include "cut_ram_util.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_params.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Borrowed pointer set through cut_dump_atom_set_debug_name_fn. While it is null, the debug names
// are built from ids as "n_..."; otherwise the function turns a name id into the text.
const std::function<std::string(unsigned)>* g_debug_name_fn = nullptr;

// Matters only when the dumper has a chip: write_atom_type then takes the primitive's name for the
// chip's user family instead of the general one.
bool use_family_specific_wys_names() {
  static const platform::CFG_CACHED_BOOL s_on("cut_atom_dump_use_family_specific_wys_names", true);
  return s_on.get();
}
// When on, write_outputs puts "N/A" in place of the fan-out count across boundaries and so skips
// that walk. The local count is still written after it.
bool local_fanouts_only() {
  static const platform::CFG_CACHED_BOOL s_on("khd_dump_atom_netlist_local_only", false);
  return s_on.get();
}
// When on, write_parameters leaves out its fan-out check and lists the parameters of unconnected
// combinational cells too.
bool show_params_of_atoms_without_fanout() {
  static const platform::CFG_CACHED_BOOL s_on("cut_atom_dumper_show_params_of_atoms_without_fanout", false);
  return s_on.get();
}

std::string short_path(const HDB_INSTANCE_NAME* name) {
  return name == nullptr ? std::string() : name->get_short_hpath(HDB_HPATH_SHORT);
}

std::string printf_text(const char* format, unsigned a) {
  return cut_safe_printf_text(format, a);
}
std::string printf_text(const char* format, unsigned a, unsigned b) {
  return cut_safe_printf_text(format, a, b);
}

// The installed function wins over both id styles. Without it, an atom with id 12 is written as
// "n_12", or with its name id in place of the 12 when name ids are asked for.
std::string atom_debug_name(const CDB_ATOM_NODE* atom) {
  const unsigned hdb_id = atom->get_instance_name_id();
  if (g_debug_name_fn != nullptr) return (*g_debug_name_fn)(hdb_id);
  return printf_text("n_%u", cut_atom_dumper_use_name_ids() ? hdb_id : atom->get_id());
}

// Without name ids an output needs two numbers, the atom's id and the output's slot: slot 1 of
// atom 12 gives "n_12_1". A name id belongs to the output itself, so one number is enough there.
std::string oterm_debug_name(const CDB_ATOM_OTERM* oterm) {
  const unsigned hdb_id = oterm->get_hdb_name_id();
  if (g_debug_name_fn != nullptr) return (*g_debug_name_fn)(hdb_id);
  if (cut_atom_dumper_use_name_ids()) return printf_text("n_%u", hdb_id);
  return printf_text("n_%u_%u", oterm->get_my_node()->get_id(), platform::cdb_oterm_slot(oterm));
}

// The input's flattened source: none when it is unconnected or a virtual input without link.
const CDB_ATOM_OTERM* flattened_source(const CDB_ATOM_ITERM* iterm) {
  if (!iterm->is_connected(true)) return nullptr;
  return iterm->get_source_flatten_w_virtual();
}

// Names the source behind the boundaries first and adds the direct one only when the two differ,
// as in "n_12_0[ LOCAL = n_40_1]". An input without a flattened source gives an empty text.
std::string iterm_debug_name(const CDB_ATOM_ITERM* iterm) {
  const CDB_ATOM_OTERM* global = flattened_source(iterm);
  if (global == nullptr) return std::string();
  const CDB_ATOM_OTERM* local = iterm->get_source(CDB_TRAVERSE::RAW);
  std::string text = oterm_debug_name(global);
  if (local != nullptr && local != global) text += "[ LOCAL = " + oterm_debug_name(local) + "]";
  return text;
}

// Null means that the atom's primitive has no such port. port_name then falls back to the enum's
// text, and write_inputs uses the same answer to mark a usage the primitive does not accept.
const char* wys_port_name(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
  return entry != nullptr ? entry->name : nullptr;
}
const char* wys_port_name(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1);
  return entry != nullptr ? entry->name : nullptr;
}

// The atom's name of a port type: its primitive's port name, else the port type's own text, else its
// number (a boundary port's terms carry the blackbox's port numbers in the other direction).
template <typename PORT>
std::string port_name(const CDB_ATOM_NODE* atom, PORT port) {
  const char* name = wys_port_name(atom, port);
  return name != nullptr ? std::string(name) : dsym_enum_text(port, ENUM_STRING_REP_USER);
}

// Joins the atom's path, its port and the literal index: path "a|b", port "datain" and index 2
// give "a|b_[datain]_2". An atom without an instance name leaves the path part empty, so the text
// starts at "_[".
std::string eco_name(const CDB_ATOM_OTERM* oterm) {
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  return short_path(atom->get_instance_name()) + "_[" + port_name(atom, oterm->get_port_type()) + "]_" +
         std::to_string(oterm->get_literal_index());
}

// An output term's own name; "NO NAME" when it has none.
void write_oterm_plain_name(CUT_DUMP_TEXT& out, const CDB_ATOM_OTERM* oterm) {
  // The instance name comes first because it can be written as a full short path. The name pieces
  // are only the fallback for a term that has none.
  if (const HDB_INSTANCE_NAME* name = oterm->get_instance_name()) {
    out.path(*name, HDB_HPATH_SHORT);
    return;
  }
  const CDB_NAME_PIECES pieces = oterm->get_name_pieces();
  if (pieces.empty()) {
    out << "NO NAME";
    return;
  }
  out << pieces.prefix;
  // The flag decides on the bar, not the prefix's length, so a prefix that is present but empty
  // still leaves a leading "|".
  if (pieces.has_prefix) out << '|';
  out << pieces.leaf;
}

bool is_generic(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_GENERIC);
}

// Keeps no record of earlier calls. There is one log line per generic atom's block because
// write_atom_type calls it once for each such block.
void report_generic_once(const CDB_ATOM_NODE* atom) {
  cut_debug_line("Atom %u is a generic atom: its type and ports are written as UNKNOWN", atom->get_id());
}

void write_atom_type(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom, const CDB_CHIP_DB_ENTRY* chip) {
  // The order of the tests matters: generic and dynamic atoms leave here before their primitive
  // type is looked up, and only the remaining atoms are named through WYS_INFO.
  if (is_generic(atom)) {
    report_generic_once(atom);
    out << "UNKNOWN";
    return;
  }
  if (atom->is_dynamic()) {
    const char* type = cdb_atom_type_name(atom->get_atom_type());
    out << (type != nullptr ? type : "UNKNOWN");
    return;
  }
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  const char* name = nullptr;
  // A type at or past the enum's limit is not looked up, and the cast turns a negative value into
  // a large one that fails the same test. The name then stays null and "UNKNOWN" is written.
  if (static_cast<unsigned>(wys) < dsym_get_max_cve_dodiwyg_type()) {
    name = use_family_specific_wys_names() && chip != nullptr
               ? WYS_INFO::get_wysiwyg_string_name(wys, chip->get_user_family_enum())
               : WYS_INFO::get_string_name(wys, 1);
  }
  if (name == nullptr) {
    out << "UNKNOWN";
    return;
  }
  const std::string_view text = name;
  out << text;
  if (text == "syn_comb") {
    int kind = -1;
    const CGA_INTERFACE* cga = cga_current_interface();
    // Set back to -1 after a failed lookup, so that whatever the call left in the variable cannot
    // pick a gate name. Values outside 0 to 3 are written as UNKNOWN as well.
    if (cga == nullptr || !cga->get_enum_data(atom, CGA_ENUM_COMB_TYPE, &kind)) kind = -1;
    static const char* const k_kinds[] = {"AND", "OR", "XOR", "NOT"};
    out << " (" << (kind >= 0 && kind < 4 ? k_kinds[kind] : "UNKNOWN") << ")";
  } else if (text == "syn_lut") {
    // The bracketed words are a fixed label, not the mask itself.
    out << " (LUTMASK_VALUE)";
  }
}

// Each mark starts with a blank because write_header appends it straight to the atom type. A mode
// without a mark gives an empty text, never null, so the result can be streamed unchecked.
const char* ff_mark(int impl) {
  switch (impl) {
    case LAB_FF:
      return " (LAB_FF)";
    case LUT_FF:
      return " (LUT_FF)";
    case IO_IN_FF:
      return " (IO_IN_FF)";
    case IO_OUT_FF:
      return " (IO_OUT_FF)";
    case IO_OE_FF:
      return " (IO_OE_FF)";
    case IO_OCT_FF:
      return " (IO_OCT_FF)";
    case ZELO_FF:
      return " (ZELO_FF)";
    case IO_RESYNC_FF:
      return " (IO_RESYNC_FF)";
    default:
      return "";
  }
}

// Covers a different set of modes than ff_mark. LAB_FF, LUT_FF, ZELO_FF and IO_RESYNC_FF have a
// mark there but come out here as UNKNOWN, while HLE and its flipped form are named only here.
const char* phys_impl_line(int impl) {
  switch (impl) {
    case HLE:
      return "\tPHYS IMPL = HLE\n\n";
    case HLE_FLIP_X_ROT_180:
      return "\tPHYS IMPL = HLE_FLIP_X_ROT_180\n\n";
    case IO_IN_FF:
      return "\tPHYS IMPL = IO_IN_FF\n\n";
    case IO_OUT_FF:
      return "\tPHYS IMPL = IO_OUT_FF\n\n";
    case IO_OE_FF:
      return "\tPHYS IMPL = IO_OE_FF\n\n";
    case IO_OCT_FF:
      return "\tPHYS IMPL = IO_OCT_FF\n\n";
    default:
      return "\tPHYS IMPL = UNKNOWN\n\n";
  }
}

// Asks the memory for what an atom's block will read at other atoms: the output terms that drive
// its inputs (for their names) and the first input each of its outputs drives (for the fan-out
// checks of its parameter list). Scattered over the netlist, they cost most of a block's time when
// read cold.
void prefetch_far_terms(const CDB_ATOM_NODE* atom) {
  for (unsigned slot = 0; slot < atom->base_iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    // The source needs no null check: a prefetch only passes on an address and does not fault on a
    // bad one. The input term itself is really read here, which is why prefetch_atom has to run
    // some atoms earlier.
    if (!iterm->is_empty_slot() && iterm->is_connected()) __builtin_prefetch(iterm->get_source(CDB_TRAVERSE::RAW));
  }
  for (unsigned slot = 0; slot < atom->base_oterm_slot_count(); ++slot) {
    if (const CDB_ATOM_ITERM* first = atom->oterm_slot(slot)->begin_raw_iterm_fanout()) __builtin_prefetch(first);
  }
}

// The atoms that the first inputs an atom's outputs drive belong to (a parameter list asks whether
// they are blackboxes); their terms were prefetched before.
void prefetch_fed_atoms(const CDB_ATOM_NODE* atom) {
  for (unsigned slot = 0; slot < atom->base_oterm_slot_count(); ++slot) {
    if (const CDB_ATOM_ITERM* first = atom->oterm_slot(slot)->begin_raw_iterm_fanout())
      __builtin_prefetch(first->get_my_node());
  }
}

// The lines of an atom's own block: its input terms lie before the atom, its output terms after.
void prefetch_atom(const CDB_ATOM_NODE* atom) {
  const char* at = reinterpret_cast<const char*>(atom);
  // Steps through four addresses 64 bytes apart, at offsets -128, -64, 0 and 64 from the atom.
  // Terms that lie further out are not fetched ahead.
  for (int line = -2; line < 2; ++line) __builtin_prefetch(at + 64 * line);
}

// The printf-style line of a side file.
void side_line(std::FILE* file, const std::string& text) {
  // A null file is accepted and the text dropped, so callers need no check of their own when a
  // side file is not open.
  if (file != nullptr) std::fputs(text.c_str(), file);
}

// The hack-warning record of the dumper, once per process.
void report_flatten_fanout_hack() {
  static std::atomic<bool> s_once{false};
  cut_report_hack(&s_once, __FILE__, __LINE__, "atomkit", "0",
                  "cut atom dumper should have ability to figure out it is safe to dump flatten fanouts");
}

}  // namespace

// Makes room for count more bytes by taking the largest of twice the old capacity, the size needed
// and 4096. An empty buffer asked for 10 bytes gets 4096; a full one of 4096 gets 8192 for 100
// more bytes, but 14096 for 10000 more.
void CUT_DUMP_TEXT::grow(size_t count) {
  const size_t capacity = std::max(m_capacity * 2, std::max<size_t>(m_size + count, 4096));
  std::unique_ptr<char[]> data(new char[capacity]);
  // The first growth has no old buffer, and memcpy must not be given a null pointer even for zero
  // bytes.
  if (m_size != 0) std::memcpy(data.get(), m_data.get(), m_size);
  // Frees the old buffer, so pointers into the text do not survive an append that grows it. Code
  // that wants to find its text again keeps an offset instead.
  m_data = std::move(data);
  m_capacity = capacity;
}

CUT_DUMP_TEXT& CUT_DUMP_TEXT::path(const HDB_INSTANCE_NAME& name, HDB_HPATH_FORMAT_TYPE format) {
  // The path is built in a member string that is kept between calls. write_header relies on this
  // when it writes the last path a second time without building it again.
  name.get_short_hpath(&m_path, format);
  return *this << m_path;
}

// Read once, when a dumper is constructed, so a switch changed later has no effect on a dumper
// that already exists.
CUT_ATOM_DUMPER_OPTIONS CUT_ATOM_DUMPER_OPTIONS::from_switches() {
  CUT_ATOM_DUMPER_OPTIONS o;
  o.test_mode = static_cast<bool>(cfg_is_on("cut_atom_dumper_test_mode_dump", false));
  o.use_debug_name = static_cast<bool>(cfg_is_on("cut_atom_dumper_use_debug_name", false));
  o.traverse_blackboxes = static_cast<bool>(cfg_is_on("cut_atom_dumper_traverse_through_blackboxes", true));
  o.traverse_blackboxes_for_iterms =
      static_cast<bool>(cfg_is_on("cut_atom_dumper_traverse_through_blackboxes_for_iterms", true));
  o.sort_by_hpath = static_cast<bool>(cfg_is_on("cut_atom_dumper_sort_netlist_by_atom_hpath", false));
  o.with_gid = static_cast<bool>(cfg_is_on("asm_dump_netlist_with_gid", true));
  o.with_zelo = static_cast<bool>(cfg_is_on("asm_dump_netlist_with_zelo", false));
  o.with_element = static_cast<bool>(cfg_is_on("asm_dump_netlist_with_element", false));
  o.lcell_debug = static_cast<bool>(cfg_is_on("test_cut_lcell_util", false));
  o.ram_flags = static_cast<bool>(cfg_is_on("cut_dump_ram_flags", false));
  o.parameters = static_cast<bool>(cfg_is_on("cut_dump_atom_parameters", true));
  o.assignments = static_cast<bool>(cfg_is_on("cut_dump_atom_assignments", false));
  o.hide_atom_id = static_cast<bool>(cfg_is_on("cut_atom_dumper_hide_atom_id", false));
  o.use_eco_name = static_cast<bool>(cfg_is_on("cut_atom_dumper_use_eco_debug_name", false));
  o.attributes = static_cast<bool>(cfg_is_on("cut_dump_atom_attributes", true));
  o.locations = static_cast<bool>(cfg_is_on("abo_locations", false));
  o.dependencies = static_cast<bool>(cfg_is_on("scl_ab_debug_dump_dependency", false));
  return o;
}

// Only the pointer is kept. The function must stay alive until another one, or null, is set here;
// null brings back the names built from ids.
void cut_dump_atom_set_debug_name_fn(const std::function<std::string(unsigned)>* fn) {
  g_debug_name_fn = fn;
}

// A dumper without a chip is allowed, but it has no CUT_UTIL and no parameter utility. Its blocks
// then carry no parameter values, no "Special" marks, no bypass lines and no family-specific type
// names.
CUT_ATOM_DUMPER_OLD_IMPL::CUT_ATOM_DUMPER_OLD_IMPL(CDB_CHIP_DB_ENTRY* chip)
    : CUT_ATOM_DUMPER_IMPL(chip), m_options(CUT_ATOM_DUMPER_OPTIONS::from_switches()) {
  if (chip != nullptr) {
    m_cut_util = std::make_unique<CUT_UTIL>(chip->get_base_family_enum(), MEM_MANAGER::get_default_segment());
    // Built on the raw pointer of m_cut_util, which therefore has to be created first.
    m_params = std::make_unique<CUT_PARAMETER_UTIL>(m_cut_util.get());
  }
}

// Defined in this file, where CUT_UTIL and CUT_PARAMETER_UTIL are complete types, which the owning
// pointers need in order to delete them.
CUT_ATOM_DUMPER_OLD_IMPL::~CUT_ATOM_DUMPER_OLD_IMPL() = default;

void CUT_ATOM_DUMPER_OLD_IMPL::dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist,
                                                 bool with_device_options, bool with_constraints) {
  const std::string version = ver_get_full_version_for_reports(true);
  const std::string fullpath = path.fullpath();
  // The three side files are opened in the current directory, not beside the dump, so two dumps in
  // test mode from one directory write over the same names.
  if (m_options.test_mode) {
    m_test_i = platform::fopen_regular_file("test_file_i.txt", "w");
    m_test_o = platform::fopen_regular_file("test_file_o.txt", "w");
    m_test_pins = platform::fopen_regular_file("test_file_pins.txt", "w");
    if (m_test_i == nullptr || m_test_o == nullptr || m_test_pins == nullptr) {
      cut_debug_line(
          "Atom dumper could not open its test side files in the current directory; dumping without them");
      // The side files are used all together or not at all. If one fails to open, the others are
      // closed and all three handles go back to null, and the main dump goes on without them.
      for (std::FILE** f : {&m_test_i, &m_test_o, &m_test_pins}) {
        if (*f != nullptr) std::fclose(*f);
        *f = nullptr;
      }
    }
  }
  cut_debug_line("Dumping atom netlist to %s", fullpath.c_str());
  {
    platform::ostrel_ofstream out;
    out.open(fullpath.c_str(), std::ios_base::out, 64);
    // A dump file that cannot be opened is only logged. Control still reaches the end of the
    // method, so the side files get closed and the companion is written if it was asked for.
    if (out.fail()) {
      cut_debug_line("Atom dumper could not write to \"%s\".  Read-only?", fullpath.c_str());
    } else {
      out << "Version:\n\t" << version << "\n\n";
      if (with_device_options && m_chip != nullptr) m_chip->dump_chip_device_options(out);
      // Without a netlist the file is still made, with the version and, if wanted, the device
      // options, but with no atom section.
      if (netlist == nullptr) {
        cut_debug_line("%s", "Atom Netlist does not exist...skipping dump.");
      } else {
        std::vector<CDB_ATOM_NODE*> atoms(netlist->begin_raw_node_list(), netlist->end_raw_node_list());
        // Appends the atoms of the child netlists after those of the given one, walking depth
        // first with a stack, so the last box found is visited first. With boxes A and B, and C
        // inside A, the order is the top netlist, B, A, C. Boxes without a child netlist add
        // nothing.
        if (m_options.traverse_blackboxes) {
          std::vector<const CDB_ATOM_NETLIST*> stack;
          auto push_children = [&stack](const CDB_ATOM_NETLIST* n) {
            for (CDB_ATOM_NODE* box : n->blackboxes()) {
              if (const CDB_ATOM_NETLIST* child = box->cast_to_blackbox()->get_child_netlist())
                stack.push_back(child);
            }
          };
          push_children(netlist);
          while (!stack.empty()) {
            const CDB_ATOM_NETLIST* n = stack.back();
            stack.pop_back();
            atoms.insert(atoms.end(), n->begin_raw_node_list(), n->end_raw_node_list());
            push_children(n);
          }
        }
        // Sorted, the atoms come in no order of memory: their names, known from the sort, are
        // prefetched too.
        std::vector<const HDB_INSTANCE_NAME*> names;
        std::vector<unsigned> order;
        if (m_options.sort_by_hpath) order = cut_dump_path_order(atoms, &names);
        // The order vector stays empty when no sort was asked for, and the index is then used as
        // it is. The names are indexed like the atoms, not like the sorted order, so both are
        // looked up with the mapped position.
        const auto position = [&order](size_t i) -> size_t { return order.empty() ? i : order[i]; };
        out << "\n****************************\n"
            << "******Individual Atoms******\n"
            << "****************************\n\n";
        // Must come before the first block is written, since the blocks then use the two sets to
        // avoid walking the hierarchy for each term.
        collect_boundary_feeders(netlist);
        // Blocks go to the file in batches: fewer, larger writes.
        constexpr size_t k_batch_bytes = size_t{1} << 18;
        m_block.clear();
        // Prefetches run ahead of the writing: an atom's own block first, its far terms later, the
        // atoms of those terms last.
        constexpr size_t k_fed_ahead = 2;
        constexpr size_t k_terms_ahead = 2 * k_fed_ahead;
        // The distances come to 2, 4 and 8 atoms. For the atom at position 8, its own block is
        // fetched while atom 0 is written, its far terms at atom 4 and the atoms it feeds at atom
        // 6. Each stage reads what the one before fetched, so the distances must keep this order.
        constexpr size_t k_atom_ahead = 2 * k_terms_ahead;
        for (size_t i = 0; i < atoms.size(); ++i) {
          if (i + k_atom_ahead < atoms.size()) {
            const size_t at = position(i + k_atom_ahead);
            prefetch_atom(atoms[at]);
            if (!names.empty()) __builtin_prefetch(names[at]);
          }
          if (i + k_terms_ahead < atoms.size()) {
            const size_t at = position(i + k_terms_ahead);
            // Reads the name object to reach its characters, which is cheap only because the
            // object was prefetched four atoms earlier. Unlike a bare prefetch this call needs the
            // null check, as an atom may have no name.
            if (!names.empty() && names[at] != nullptr) __builtin_prefetch(names[at]->get_name().data());
            prefetch_far_terms(atoms[at]);
          }
          if (i + k_fed_ahead < atoms.size()) prefetch_fed_atoms(atoms[position(i + k_fed_ahead)]);
          write_block(m_block, atoms[position(i)]);
          // Tested after a whole block, so a block is not split between two batches and a batch
          // can grow somewhat past 262144 bytes.
          if (m_block.size() >= k_batch_bytes) {
            out.write(m_block.view().data(), static_cast<std::streamsize>(m_block.size()));
            m_block.clear();
          }
        }
        // Writes the last batch, which did not reach the limit; for a netlist without atoms it is
        // empty.
        out.write(m_block.view().data(), static_cast<std::streamsize>(m_block.size()));
        m_block.clear();
        m_boundary_feeders.clear();
        m_boundary_outputs.clear();
        // The sets describe the netlist only as it was during this dump. With the flag off, a
        // later dump_atom asks the netlist itself instead of using old terms.
        m_boundary_feeders_known = false;
      }
      // Flushed before the test, because an error such as a full disk may show only when the
      // buffered text reaches the file.
      out.flush();
      if (out.fail()) cut_debug_line("Atom dumper could not finish writing \"%s\"", fullpath.c_str());
    }
  }
  // Reached on every path through the method, also when the dump file failed to open. Null handles
  // keep the next dump from using closed files.
  for (std::FILE** f : {&m_test_i, &m_test_o, &m_test_pins}) {
    if (*f != nullptr) std::fclose(*f);
    *f = nullptr;
  }
  // Comes after the inner scope has ended, so the dump file is already closed when the companion
  // is written.
  if (with_constraints) cut_write_constraints_companion(fullpath, netlist);
}

// Prepares two shortcuts. m_boundary_outputs holds the outputs of boxes and boundary ports: an
// input with any other direct source needs no walk to find its real driver. m_boundary_feeders
// holds the outputs that drive such atoms directly: for any other output the local fan-out count
// is already the full one.
void CUT_ATOM_DUMPER_OLD_IMPL::collect_boundary_feeders(const CDB_ATOM_NETLIST* netlist) {
  m_boundary_feeders.clear();
  m_boundary_outputs.clear();
  // Climbs to the root first, so that the sets cover the whole hierarchy even if the dump was
  // started at a child netlist. The netlist must not be null.
  const CDB_ATOM_NETLIST* root = netlist;
  while (root->get_parent() != nullptr) root = root->get_parent();
  std::vector<const CDB_ATOM_NETLIST*> todo{root};
  while (!todo.empty()) {
    const CDB_ATOM_NETLIST* n = todo.back();
    todo.pop_back();
    for (auto it = n->begin_raw_node_list(); it != n->end_raw_node_list(); ++it) {
      const CDB_ATOM_NODE* atom = *it;
      if (!atom->is_box() && !atom->is_boundary_port()) continue;
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
        if (!oterm->is_empty_slot()) m_boundary_outputs.insert(oterm);
      }
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
        if (iterm->is_empty_slot()) continue;
        if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW))
          m_boundary_feeders.insert(source);
      }
    }
    for (const auto& child : n->child_netlists()) todo.push_back(child.get());
  }
  // Set only when both sets are complete, since readers take a term's absence from a set as proof
  // that no boundary is involved.
  m_boundary_feeders_known = true;
}

// If an input is driven by an ordinary atom's output, that output is the flattened source too and
// is returned at once. The costly walk is left for sources in m_boundary_outputs, or for all
// inputs when the sets were not collected. A null result is possible.
const CDB_ATOM_OTERM* CUT_ATOM_DUMPER_OLD_IMPL::flattened_source_of(const CDB_ATOM_ITERM* iterm) const {
  if (m_boundary_feeders_known) {
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
    if (source == nullptr || m_boundary_outputs.count(source) == 0) return source;
  }
  return iterm->get_source_flatten_w_virtual();
}

// Writes a single block without collecting the boundary sets, so each term is checked on the
// netlist itself. It shares m_block with the netlist dump and clears it first. A null atom writes
// nothing.
void CUT_ATOM_DUMPER_OLD_IMPL::dump_atom(std::ostream& out, CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return;
  m_block.clear();
  write_block(m_block, atom);
  out.write(m_block.view().data(), static_cast<std::streamsize>(m_block.size()));
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_block(CUT_DUMP_TEXT& out, CDB_ATOM_NODE* atom) {
  // Holds back "not supported" findings raised while the block is written, so that they end up as
  // lines of the dump. The member points at this local object and therefore has to be reset before
  // the method returns.
  CUT_SCOPED_HELD_NOT_SUPPORTED held;
  m_held_findings = &held;
  write_header(out, atom);
  write_register_lines(out, atom);
  write_inputs(out, atom);
  write_outputs(out, atom);
  out << "\n";
  if (m_options.parameters) write_parameters(out, atom);
  if (m_options.attributes) write_attributes(out, atom);
  if (atom->is_pin()) {
    write_delay_chains(out, atom);
    write_io_standard(out, atom);
    if (side_files_open()) {
      // Input is tested first, then bidir; a pin that is neither is listed as an output.
      const char* direction = atom->is_input() ? "input" : atom->is_bidir() ? "bidir" : "output";
      side_line(m_test_pins,
                cut_safe_printf_text("%s  %s\n", short_path(atom->get_instance_name()), direction));
    }
  }
  if (m_options.ram_flags && atom->is_ram()) write_ram_flags(out, atom);
  if (m_options.assignments) {
    out << "\tASSIGNMENTS:\n";
    bool any = false;
    if (const HDB_INSTANCE_NAME* name = atom->get_instance_name()) {
      const std::string path = short_path(name);
      const HDB_NAMESPACE* ns = atom->get_parent_netlist()->get_namespace();
      if (const HDB_CHIP* chip = ns != nullptr ? ns->get_chip() : nullptr) {
        std::string target;
        for (auto it = chip->begin_assignment(); it != chip->end_assignment(); ++it) {
          const HDB_ASSIGNMENT* a = *it;
          a->get_target_str(&target);
          // Matches on the exact text of the atom's short path, so assignments with wildcards or
          // to a parent are not listed. Every atom scans all assignments of the chip, which makes
          // this section slow on large designs.
          if (target != path) continue;
          std::string value;
          a->get_value_str(&value);
          out << "\t\t" << a->get_variable_name() << ": " << value << " (from " << a->get_source() << " , to "
              << a->get_target() << ")\n";
          any = true;
        }
      }
    }
    // Also written when the atom has no name or no chip can be reached through its namespace, not
    // only when nothing matched.
    if (!any) out << "\t\tEMPTY!!\n";
    out << "\n";
  }
  out << "\n";
  // Without a chip there is no family to test, and the debug text is then written for every atom.
  if (m_options.lcell_debug &&
      (m_chip == nullptr ||
       CUT_LCELL_UTIL::family_is_supported(static_cast<DEV_FAMILY_ENUM>(m_chip->get_base_family_enum())))) {
    out << CUT_LCELL_UTIL::debug_output(atom);
  }
  // Only what write_parameters did not already take is left here: findings from later sections, or
  // all of them when the parameter list is off or was skipped.
  for (const std::string& why : held.take()) out << "\t(not described: " << why << ")\n";
  m_held_findings = nullptr;
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_header(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) const {
  out << "- ATOM ------------------------\n";
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  // The uniqueness mark is tied to the preferred output: an atom without one is written as UNKNOWN
  // UNIQUENESS, and the netlist is not asked.
  const bool has_oterm = atom->get_preferred_oterm() != nullptr;
  if (m_options.use_debug_name) {
    out << "\tATOM_NAME: " << atom_debug_name(atom);
    if (cut_atom_dumper_show_partitions()) {
      if (const CDB_ATOM_BLACKBOX* owner = atom->get_parent_netlist()->get_parent_box()) {
        out << " (" << atom_debug_name(owner) << ")";
      }
    }
    out << "\n";
  } else if (name == nullptr) {
    out << "***** NO NAME *****\n";
  } else {
    out << "\tATOM_NAME: ";
    out.path(*name, HDB_HPATH_SHORT);
    out << (!has_oterm                        ? " -- UNKNOWN UNIQUENESS"
            : atom->is_instance_name_unique() ? " -- UNIQUE"
                                              : " -- NON-UNIQUE")
        << "\n";
  }
  if (name != nullptr) {
    out << "\tPath to Root: ";
    // The shortcut needs the short path written just above as the atom's name, so it is closed to
    // debug names, and no other path may be written in between. A name without a parent or with a
    // wildcard takes the full path from the name itself.
    if (!m_options.use_debug_name && name->get_parent() != nullptr && !name->is_wildcard()) {
      // The path from the root is the root's leaf, "|" and the path below it, just made.
      out << name->get_namespace()->get_rooted_at()->get_name() << '|' << out.last_path();
    } else {
      out.path(*name, HDB_HPATH_FULL);
    }
    out << "\n";
  }
  if (!m_options.hide_atom_id) out << "\tAtom Id: " << atom->get_id() << "\n";
  if (m_options.locations && has_oterm) {
    // The location records of the primary output's name and of up to four of its parents.
    const HDB_INSTANCE_NAME* at = atom->get_preferred_oterm()->get_instance_name();
    // Gives at most five lines, for the name itself and four parents. The first name without a
    // location record ends the list, so a record further up behind such a gap is not shown.
    for (unsigned j = 0; j <= 4 && at != nullptr; ++j, at = at->get_parent()) {
      const HDB_LOCATION_OPTION* location = HDB_LOCATION_OPTION::get_option(at, false);
      if (location == nullptr) break;
      out << "\tLocation " << j << " : " << location->get_location() << "\n";
    }
  }
  out << "\tAtom Type: ";
  write_atom_type(out, atom, m_chip);
  if (atom->is_wysiwyg()) {
    out << " (WYSIWYG)";
  } else if (atom->is_user_lcell()) {
    out << " (USER_LCELL)";
  }
  const int impl = platform::cut_atom_mode_value(atom);
  if (atom->is_ff()) out << ff_mark(impl);
  if (const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port()) {
    const CDB_BOUNDARY_DIRECTION direction = port->get_direction();
    out << (direction == CDB_BOUNDARY_BIDIR    ? " (BIDIR)"
            : direction == CDB_BOUNDARY_OUTPUT ? " (OUTPUT)"
                                               : " (INPUT)");
  }
  if (atom->is_virtual()) out << " (VIRTUAL)";
  if (m_options.with_gid) {
    const unsigned gid = atom->get_location_index();
    out << "\n\tATOM GID: " << gid << "\n\tATOM LOCATION: ";
    // An unplaced atom keeps the "ATOM LOCATION:" label with nothing after it, so the line is
    // there either way. The same happens when there is no current device.
    if (gid != CDB_ATOM_NODE::kUnplaced) {
      if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device())
        out << device->get_die_info()->get_location_name(gid);
    }
    out << "\n\tATOM HDB_ID: " << atom->get_instance_name_id();
    // A negative coordinate means the placer position is not known, and the line is left out.
    if (atom->get_placer_x() >= 0 && atom->get_placer_y() >= 0) {
      out << "\n\tAPL LOCATION: x: " << atom->get_placer_x() << " y: " << atom->get_placer_y() << "\n";
    }
  }
  if (m_options.with_element) {
    out << "\n\tATOM DEV ELEMENT: " << static_cast<uint16_t>(atom->get_location_element());
  }
  out << "\n\n";
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_register_lines(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) const {
  const CGA_INTERFACE* cga = cga_current_interface();
  int dk_id = 0;
  const int impl = platform::cut_atom_mode_value(atom);
  // This part is not limited to registers: any atom with the attribute gets its DK ID line. Only a
  // register gets the implementation line after it, and a register without the attribute gets
  // neither.
  if (cga != nullptr && cga->get_int_data(atom, CGA_INT_DK_ID, &dk_id)) {
    out << "\tDK ID = " << dk_id << "\n\n";
    if (atom->is_ff()) out << phys_impl_line(impl);
  }
  if (!atom->is_ff()) return;
  out << "\tpower up = " << (atom->get_power_up_level() != 0 ? WYS_DV_HIGH : WYS_DV_LOW) << "\n";
  bool dont_care = true;  // the attribute's default
  // Without an attribute interface the default stands, and a failed read puts it back in case the
  // call changed the variable. Both cases are written as "true".
  if (cga != nullptr && !cga->get_bool_data(atom, CGA_BOOL_POWER_UP_DONT_CARE, &dont_care)) dont_care = true;
  out << "\tpower up dont_care = " << (dont_care ? "true" : "false");
  // A register of a family with Zelo registers says whether it is bypassed (the attribute's default).
  if (m_chip != nullptr &&
      platform::cut_zelo::is_core_zelo_support_family(static_cast<DEV_FAMILY_ENUM>(m_chip->get_user_family_enum()))) {
    bool bypassed = true;
    if (cga != nullptr && !cga->get_bool_data(atom, CGA_BOOL_BYPASSED, &bypassed)) bypassed = true;
    if (bypassed) out << "\n\tbypassed";
  }
  out << "\n\n";
}

// The styles are tried in a fixed order: debug name, ECO name, plain name. The caller passes the
// flattened source it already looked up, to save a second walk; the debug style does its own
// lookup because it names the local source too.
void CUT_ATOM_DUMPER_OLD_IMPL::write_source_name(CUT_DUMP_TEXT& out, const CDB_ATOM_ITERM* iterm,
                                                 const CDB_ATOM_OTERM* flat) const {
  if (m_options.use_debug_name) {
    out << iterm_debug_name(iterm);
    return;
  }
  if (m_options.use_eco_name) {
    if (flat != nullptr) out << eco_name(flat);
    return;
  }
  const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
  // With the option on, the driver behind the boundaries is named, otherwise the box or port
  // output next to the input. The direct source also serves when no flattened one was found.
  if (m_options.traverse_blackboxes_for_iterms && flat != nullptr) source = flat;
  if (source == nullptr) {
    cut_debug_line("Input %u of atom %u is connected but has no source",
                   static_cast<unsigned>(iterm->get_port_type()), iterm->get_my_node()->get_id());
    out << "<no source>";
    return;
  }
  write_oterm_plain_name(out, source);
}

// Uses the same order of styles as write_source_name, so that an input's source text can be
// matched with the output line it refers to.
void CUT_ATOM_DUMPER_OLD_IMPL::write_output_name(CUT_DUMP_TEXT& out, const CDB_ATOM_OTERM* oterm) const {
  if (m_options.use_debug_name) {
    out << oterm_debug_name(oterm);
  } else if (m_options.use_eco_name) {
    out << eco_name(oterm);
  } else {
    write_oterm_plain_name(out, oterm);
  }
}

// Limits the side files to combinational cells, registers and pins. Both write_inputs and
// write_outputs ask here, so the two files cover the same atoms.
bool CUT_ATOM_DUMPER_OLD_IMPL::lists_terms_in_side_files(const CDB_ATOM_NODE* atom) const {
  return side_files_open() && (atom->is_lcell_comb() || atom->is_ff() || atom->is_pin());
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_inputs(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) {
  out << "\tINPUTS (Driven By):\n";
  const bool to_side_file = lists_terms_in_side_files(atom);
  const std::string atom_path = to_side_file ? short_path(atom->get_instance_name()) : std::string();
  const bool generic = is_generic(atom);
  // Counts only occupied slots, so it can differ from the slot number: with slots 0 and 2 in use
  // the lines are 0 and 1. The "Depends on Iterm" lines of write_outputs count the same way and
  // must stay in step.
  unsigned n = 0;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    if (iterm->is_empty_slot()) continue;
    const std::string port = generic ? std::string("UNKNOWN") : port_name(atom, iterm->get_port_type());
    out << "\t\t" << n << ": [" << port << "]\t";
    std::string side;
    if (to_side_file) {
      side = cut_safe_printf_text("%s  %i  ", atom_path, n);
      if (!atom->is_box()) side += cut_safe_printf_text("%s  ", port);
    }
    if (iterm->is_connected(true)) {
      // Looked up once: the walk across boundaries is the costly part of an input's line.
      const CDB_ATOM_OTERM* source = flattened_source_of(iterm);
      bool accepted = true;
      // One usage without a port on the primitive is enough to mark the input with "~". Boxes are
      // exempt, as the output below shows by testing is_box first.
      for (DB_INPUT_PORT_TYPE usage : iterm->get_usages()) {
        if (wys_port_name(atom, usage) == nullptr) accepted = false;
      }
      out << (atom->is_box() || accepted ? "  " : "~ ");
      // A constant is written by its level alone, with no source name and no inversion sign; the
      // side file does not even say which level it is.
      if (iterm->is_vcc() || iterm->is_gnd()) {
        out << (iterm->is_vcc() ? "VCC" : "GND");
        side += "--const--\n";
      } else {
        // Written in place; the side file's line copies it.
        const bool inverted = iterm->is_inverted();
        if (inverted) out << "!(";
        // An offset, not a pointer, because writing the name may grow the buffer and move the
        // text. It is taken after the "!(", so the side file gets the bare name without the
        // inversion.
        const size_t start = out.size();
        write_source_name(out, iterm, source);
        if (to_side_file) side.append(out.view().substr(start)) += '\n';
        if (inverted) out << ')';
      }
      out << "\tLIT INDEX " << iterm->get_index();
      out << "\tGLOBAL:"
          << dsym_enum_text(static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(iterm->get_global_type()),
                            ENUM_STRING_REP_USER);
      out << "\tDELAY_CHAIN:";
      if (iterm->use_delay_chain(8)) {
        out << (iterm->has_user_delay_chain(8) ? "CONNECTED,USER," : "CONNECTED,PHYS,")
            << iterm->get_delay_chain_index(8);
      } else {
        out << "UNCONNECTED";
      }
      // A connected input can still have no flattened source, so the driver is looked at only
      // after the null test.
      if (m_options.with_zelo && source != nullptr &&
          CUT_ATOM_UTIL::is_zelo_marked_reg(source->get_my_node())) {
        out << " -- ZELO driven";
      }
      if (m_cut_util != nullptr && m_cut_util->is_special_iterm_for_asm(iterm)) out << " -- Special";
      if (source != nullptr && iterm->is_used_as(static_cast<DB_INPUT_PORT_TYPE>(47))) {
        const CDB_ATOM_NODE* from = source->get_my_node();
        // The pin test comes first, so a pin whose output is registered is still called "(Pin)".
        out << (from->is_pin()            ? " (Pin)"
                : source->is_registered() ? " (Reg. Mcell)"
                                          : " (Comb. Mcell)")
            << " (ID: " << from->get_id() << ")";
      }
    } else {
      out << "DISCONNECTED";
      side += "--discon--\n";
    }
    if (iterm->is_virtual()) out << "\t(VIRTUAL)";
    out << "\n";
    if (to_side_file) side_line(m_test_i, side);
    ++n;
  }
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_outputs(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) {
  out << "\tOUTPUTS (Int. Connections):\n";
  const bool dependencies = m_options.dependencies && atom->is_lcell_comb();
  // The view gets a null atom when no dependencies are wanted; it is queried only under the same
  // flag further down.
  const CDB_LCELL_COMB_VIEW lcell(dependencies ? atom : nullptr);
  const bool to_side_file = lists_terms_in_side_files(atom);
  const std::string atom_path = to_side_file ? short_path(atom->get_instance_name()) : std::string();
  const bool generic = is_generic(atom);
  unsigned n = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (oterm->is_empty_slot()) continue;
    const std::string port = generic ? std::string("UNKNOWN") : port_name(atom, oterm->get_port_type());
    out << "\t\t" << n << ": [" << port << "]\t";
    const size_t name_at = out.size();
    write_output_name(out, oterm);
    // The side file's line copies the name.
    const std::string name = to_side_file ? std::string(out.view().substr(name_at)) : std::string();
    out << "\tLIT INDEX " << oterm->get_literal_index();
    report_flatten_fanout_hack();
    // The local count is the raw fan-out's length. The count across boundaries can differ from it
    // only when a fed atom is a blackbox or a boundary port; only then is the hierarchy walked.
    const unsigned local = oterm->fanout_count();
    bool crosses = false;
    if (m_boundary_feeders_known) {
      // With the sets at hand this is a single lookup; without them the raw fan-out list is
      // followed until the first box or boundary port turns up.
      crosses = m_boundary_feeders.count(oterm) != 0;
    } else {
      for (const CDB_ATOM_ITERM* f = oterm->begin_raw_iterm_fanout(); f != nullptr && !crosses;
           f = f->get_next_fanout()) {
        const CDB_ATOM_NODE* fed = f->get_my_node();
        crosses = fed->is_box() || fed->is_boundary_port();
      }
    }
    out << " FANOUTS ";
    if (local_fanouts_only()) {
      out << "N/A";
    } else if (!crosses) {
      out << local;
    } else {
      // The flattened fan-out is counted by stepping through it, so the cost grows with the number
      // of inputs reached through the boundaries.
      unsigned count = 0;
      for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN, true); it != oterm->end_iterm_fanout();
           ++it) {
        ++count;
      }
      out << count;
    }
    out << " (LOCAL FANOUTS " << local << ")";
    if (oterm->is_registered()) out << " REGED" << (oterm->is_inverted() ? " INV" : " POS");
    out << "\n";
    if (dependencies) {
      // Raised for every occupied input slot, whether the output depends on it or not, so that the
      // number points at the right line of the INPUTS section.
      unsigned k = 0;
      for (unsigned in_slot = 0; in_slot < atom->iterm_slot_count(); ++in_slot) {
        const CDB_ATOM_ITERM* iterm = atom->iterm_slot(in_slot);
        if (iterm->is_empty_slot()) continue;
        if (iterm->is_connected(true) &&
            lcell.output_depends_on(oterm->get_port_type(), iterm->get_port_type())) {
          out << "\t\t\tDepends on Iterm " << k << "\n";
        }
        ++k;
      }
    }
    if (to_side_file) side_line(m_test_o, cut_safe_printf_text("%s  %i  ", atom_path, n) + name + "\n");
    ++n;
  }
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_parameters(CUT_DUMP_TEXT& out, CDB_ATOM_NODE* atom) {
  out << "\tPARAMETER LIST:\n";
  // Only combinational cells are ever skipped for lack of fan-out; registers, pins and RAMs go on
  // to the list. The test looks at raw connections, so an output that feeds just a boundary port
  // counts as used.
  if (!show_params_of_atoms_without_fanout() && atom->is_lcell_comb()) {
    bool any_fanout = false;
    for (unsigned slot = 0; slot < atom->oterm_slot_count() && !any_fanout; ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      any_fanout = !oterm->is_empty_slot() && cdb_is_connected(oterm, CDB_TRAVERSE::RAW);
    }
    if (!any_fanout) {
      out << "\t\t(Skipping parameters for lcell or lcell comb with no fanout)\n\n";
      return;
    }
  }
  if (m_params == nullptr) {
    out << "\t\t(Skipping parameters for lcell or lcell comb with no fanout)\n\n";
    return;
  }
  // One list for every atom: its room stays.
  std::vector<CUT_ATOM_PARAMETER>& list = m_parameter_list;
  list.clear();
  m_params->get_parameter_list(atom, &list, true, false);
  // Has to follow get_parameter_list, which may add findings. Taking them here prints them under
  // the list instead of at the end of the block; those held since the block began come along.
  const std::vector<std::string> not_listed = m_held_findings != nullptr ? m_held_findings->take() : std::vector<std::string>{};
  // A list that is empty only because nothing could be described is not called empty, since the
  // "not listed" lines follow.
  if (list.empty() && not_listed.empty()) out << "\t\tEMPTY!!\n";
  for (const CUT_ATOM_PARAMETER& p : list) {
    const std::string name = p.get_name();
    out << "\t\t" << name;
    // Lines up the equal signs: a name of 8 characters gets 22 blanks. The test also protects the
    // unsigned subtraction, which for a name of 35 would wrap to a huge count.
    if (name.size() < 30) out.fill(30 - name.size(), ' ');
    out << " = ";
    switch (p.get_type()) {
      case CUT_ATOM_PARAMETER::INTEGER:
        if (name == WYS_DV_LCELL_LUT_MASK) {
          // Pads the mask to at least four hex digits, so 10 becomes "000a". The cast comes before
          // the value is widened, so -1 prints as "ffffffff" and not as sixteen digits.
          out << cut_safe_sprintf_u64("%04llx", static_cast<unsigned>(p.get_int_value()));
        } else {
          out << p.get_int_value();
        }
        break;
      case CUT_ATOM_PARAMETER::BOOLEAN:
        out << (p.get_bool_value() ? WYS_DV_TRUE : WYS_DV_FALSE);
        break;
      case CUT_ATOM_PARAMETER::STRING:
      case CUT_ATOM_PARAMETER::BIT_VECTOR:
      case CUT_ATOM_PARAMETER::HEX_STRING:
      case CUT_ATOM_PARAMETER::ENUM:
        out << p.get_string_value();
        break;
      default:
        out << "UNKNOWN";
        break;
    }
    out << "\n";
  }
  // What the list could not describe ends it, in the dump's own words: a debug dump raises no
  // finding against the design.
  for (const std::string& why : not_listed) out << "\t\t(not listed: " << why << ")\n";
  out << "\n";
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_ram_flags(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) const {
  // The family test can only be made with a chip; without one the flags are written for any RAM.
  if (m_chip != nullptr &&
      !CUT_RAM_UTIL::family_uses_cut_ram_util(static_cast<DEV_FAMILY_ENUM>(m_chip->get_base_family_enum()))) {
    return;
  }
  for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
    out << (port == CDB_RAM_PORT_A ? "\tPORT A RAM flags:\n" : "\tPORT B RAM flags:\n");
    const CDB_RAM_FLAG_SET flags = CUT_RAM_UTIL::get_ram_mode(atom, port);
    for (unsigned i = 0; i < k_cdb_ram_flag_count; ++i) {
      out << "\t\t" << cdb_ram_flag_name(i) << "\t" << (flags.is_set(static_cast<int>(i)) ? "1" : "0")
          << "\n";
    }
    if (port == CDB_RAM_PORT_A) out << "\n";
  }
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_attributes(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) {
  const AMM_ATOM_MOD_MANAGER* manager = CUT_UTIL::get_atom_mod_manager();
  // Without a manager or handlers even the heading is left out, unlike the parameter list, which
  // writes its heading first.
  if (manager == nullptr) return;
  const std::vector<const AMM_ATTRIBUTE_HANDLER*> handlers = manager->get_attribute_handlers();
  if (handlers.empty()) return;
  out << "\tATTRIBUTE LIST:\n";
  std::ostringstream text;
  for (const AMM_ATTRIBUTE_HANDLER* handler : handlers) {
    // One stream serves all handlers, so its text is emptied before each. The stream is needed
    // because a handler writes to a standard stream, not to CUT_DUMP_TEXT.
    text.str(std::string());
    handler->write(text, atom);
    // Only the indentation is added here; a handler has to end its own line.
    out << "\t\t" << text.str();
  }
}

namespace {

// The unsigned attributes that describe an IO pad's delay chains, in the order the dump lists them.
constexpr CGA_UINT_DATA_ENUM k_pad_delay_chain_ids[] = {
    CGA_UINT_IO_DELAY_CHAIN_144, CGA_UINT_IO_DELAY_CHAIN_145, CGA_UINT_IO_DELAY_CHAIN_146,
    CGA_UINT_IO_DELAY_CHAIN_147, CGA_UINT_IO_DELAY_CHAIN_148, CGA_UINT_IO_DELAY_CHAIN_149,
    CGA_UINT_IO_DELAY_CHAIN_150, CGA_UINT_IO_DELAY_CHAIN_151, CGA_UINT_IO_DELAY_CHAIN_152,
    CGA_UINT_IO_DELAY_CHAIN_153, CGA_UINT_IO_DELAY_CHAIN_154, CGA_UINT_IO_DELAY_CHAIN_155,
    CGA_UINT_IO_DELAY_CHAIN_156, CGA_UINT_IO_DELAY_CHAIN_12,  CGA_UINT_IO_DELAY_CHAIN_13,
    CGA_UINT_IO_DELAY_CHAIN_14,  CGA_UINT_IO_DELAY_CHAIN_16,  CGA_UINT_IO_DELAY_CHAIN_15,
    CGA_UINT_IO_DELAY_CHAIN_143,
};

// The PCI-diode flag of a pin: bit 5 of the atom's flag byte.
constexpr uint8_t k_pci_diode_flag = 1u << 5;

}  // namespace

void CUT_ATOM_DUMPER_OLD_IMPL::write_delay_chains(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) {
  // Every pin gets the heading and the closing blank line, but only an IO pad can have entries
  // between them.
  out << "\tDELAY CHAINS:\n";
  if (atom->is_io_pad()) {
    if (const CGA_INTERFACE* cga = cga_current_interface()) {
      for (const CGA_UINT_DATA_ENUM id : k_pad_delay_chain_ids) {
        unsigned value = 0;
        // An attribute the atom does not have is passed over, while one that is present with value
        // 0 is still listed.
        if (!cga->get_uint_data(atom, id, &value)) continue;
        out << "\t\t" << platform::cga_id_to_debug_name(platform::CGA_KIND_UINT, id) << ":\t" << value
            << "\n";
      }
    } else {
      cut_debug_line("Atom %u: no attribute interface, its delay chains are left out", atom->get_id());
    }
  }
  out << "\n";
}

void CUT_ATOM_DUMPER_OLD_IMPL::write_io_standard(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) {
  const CGA_INTERFACE* cga = cga_current_interface();
  int standard = DEV_IO_STANDARD_MAX;  // no standard: the empty text
  // The out-of-range marker is restored after a failed read, so the line is written in any case
  // and simply has no standard on it.
  if (cga == nullptr || !cga->get_enum_data(atom, CGA_ENUM_IO_STANDARD, &standard))
    standard = DEV_IO_STANDARD_MAX;
  out << "\tIO STANDARD:\t\t\t" << dstr_get_user_string(static_cast<DEV_IO_STANDARD_ENUM>(standard)) << "\n";
  int strength = 0;
  // The PCI diode line hangs on the same lookup: a pin without a current strength gets neither
  // line, even if its diode flag is set.
  if (cga != nullptr && cga->get_enum_data(atom, CGA_ENUM_CURRENT_STRENGTH, &strength)) {
    out << "\tCURRENT STRENGTH:\t\t"
        << dstr_get_debug_string(static_cast<DEV_CURRENT_STRENGTH_ENUM>(strength)) << "\n";
    out << "\tPCI DIODE:       \t\t" << ((atom->get_flag_byte() & k_pci_diode_flag) != 0 ? "ON" : "OFF")
        << "\n";
  }
  int termination = 0;
  if (cga != nullptr && cga->get_enum_data(atom, CGA_ENUM_TERMINATION, &termination)) {
    out << "\tTERMINATION:     \t\t"
        << dstr_get_debug_string(static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(termination)) << "\n";
  }
}
