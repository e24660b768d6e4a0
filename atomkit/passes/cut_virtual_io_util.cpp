// CUT_VIRTUAL_IO_UTIL: the object and its family profiles, the per-atom operations (cells, clocks,
// pad ports, queries), and the removal and restoration of virtual IO cells.
#include "cut_virtual_io_util.h"

#include <unordered_set>

#include "atomkit/io/cut_atom_io_internal.h"
#include "atomkit/passes/cut_virtual_io_internal.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_family_manager.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_lutmask.h"

using namespace platform::cut_vio;

namespace {

// Width of every mask built or compared here, and the bound of each scan over the data inputs, so
// mask index i and port DB_DATA_A + i name the same input.
constexpr unsigned k_lut_inputs = CDB_LUTMASK::max_num_inputs;

// The two base families share one cell type and one real IO family, so they are tested together
// everywhere in this source.
bool is_dravon(DEV_FAMILY_ENUM base) { return base == DEV_FAMILY_DRAVON || base == DEV_FAMILY_TAVIK10GX; }
// Must accept the same base families for which the constructor installs a cell profile: the
// removal picks its real IO hooks by this test, while creation depends on the profile.
bool has_cell_kind(DEV_FAMILY_ENUM base) {
  return is_dravon(base) || base == DEV_FAMILY_HALVRIN || base == DEV_FAMILY_PELGAR;
}
// The family code the IO utility makes real IOs of.
DEV_FAMILY_ENUM real_io_family(DEV_FAMILY_ENUM base) { return is_dravon(base) ? DEV_FAMILY_TAVIK10GX : base; }

std::string path_of(const HDB_INSTANCE_NAME* name) {
  return name != nullptr ? name->get_short_hpath(HDB_HPATH_FULL) : std::string();
}
// An atom without an instance name is shown by its own name, so debug lines and dumps have a text
// for it too.
std::string path_of(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  return name != nullptr ? path_of(name) : atom->get_name().str();
}

void check_not_register(const CDB_ATOM_NODE* lcell) {
  CUT_VIO_CHECK_TEXT(!lcell->is_ff(), "!lcell->is_lcell_ff() && !lcell->is_ff()");
}

// A virtual input cell is a constant 0 without a connected input; what matters to the netlist is
// its output term, which stands where the pin's signal was.
void plain_set_input(CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_NODE* cell) {
  CUT_LCELL_UTIL::set_lutmask(cell, CDB_LUTMASK::get_gnd_mask(k_lut_inputs), false);
}

// Works in two ways. With a buffer input, the cell takes over what drove that input, be it a
// source, a tie or nothing; with a null one, it is fed by the given driver. In both cases the cell
// must already be in a netlist, since the connections are made through its parent.
void plain_set_output(CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_NODE* cell, CDB_ATOM_ITERM* buffer_input,
                      CDB_ATOM_OTERM* driver) {
  // The mask is the complement of data input 2, which is DB_DATA_C (A is 0, B is 1, C is 2). The
  // index here, the one inverted below and the port connected below have to change together.
  CDB_LUTMASK mask = CDB_LUTMASK::imask(k_lut_inputs, 2);
  CDB_ATOM_NETLIST* netlist = cell->get_parent_netlist();
  if (buffer_input != nullptr) {
    // Nothing drives the pin, so the cell becomes a constant and gets no data input. The buffer
    // input is left as it is, and an input that is neither open nor tied leaves the cell's mask
    // untouched.
    if (buffer_input->get_source() == nullptr) {
      // The cell gives the value the pin drove: an open input drives GND, a tie is read through the
      // buffer input's inversion.
      const bool open = !buffer_input->is_connected(true);
      if (open || buffer_input->is_gnd() || buffer_input->is_vcc()) {
        // A tie to VCC through an inverted input gives true != true, hence GND; a tie to GND
        // through an inverted input gives false != true, hence VCC. An open input gives GND even
        // when it is inverted.
        const bool vcc = !open && buffer_input->is_vcc() != buffer_input->is_inverted();
        CUT_LCELL_UTIL::set_lutmask(
            cell, vcc ? CDB_LUTMASK::get_vcc_mask(k_lut_inputs) : CDB_LUTMASK::get_gnd_mask(k_lut_inputs),
            false);
      }
      return;
    }
    CDB_ATOM_ITERM* data = cell->set_input_term_by_type(DB_DATA_C, 0);
    // The buffer input's inversion is folded into the mask: inverting input 2 of a complement
    // gives a mask that passes the input through. move_data_to_real_io later reads the inversion
    // back from the mask, so it must not be set on the cell's input as well.
    if (buffer_input->is_inverted()) {
      mask.invert_input(2);
      debug("Inverted iterm on atom %s", path_of(buffer_input->get_my_node()).c_str());
    }
    CUT_LCELL_UTIL::set_lutmask(cell, mask, false);
    // The source has to be fetched before the disconnect, after which the buffer input no longer
    // leads to it.
    CDB_ATOM_OTERM* source = buffer_input->get_source(CDB_TRAVERSE::RAW);
    CUT_VIO_CHECK_TEXT(source != nullptr, "driving_oterm");
    netlist->disconnect(buffer_input);
    netlist->connect(source, data);
    return;
  }
  // Reached from create_vio_output, which has no buffer to replace; the driver then has no
  // inversion to fold in and the mask stays the plain complement.
  CUT_VIO_CHECK_TEXT(driver != nullptr, "driving_oterm");
  CDB_ATOM_ITERM* data = cell->set_input_term_by_type(DB_DATA_C, 0);
  CUT_LCELL_UTIL::set_lutmask(cell, mask, false);
  netlist->connect(driver, data);
}

// The profiles of the families with a cell kind: the cell type, and a register test first.
void apply_cell_profile(CUT_VIRTUAL_IO_UTIL_IMPL& impl, CDB_ATOM_TYPE cell_type) {
  // The hook captures the cell type by value, so it stays valid after this function returns. It
  // ignores the request for a registered cell; the constructor turns that request off for these
  // families.
  impl.create_lcell = [cell_type](CUT_VIRTUAL_IO_UTIL_IMPL&, bool, CDB_ATOM_NETLIST& home) {
    return CDB_ATOM_FACTORY::create_node(home, cell_type, false);
  };
  // The register test comes before the mask is written, because these families hold the virtual IO
  // function in a combinational cell's LUT mask.
  impl.set_input = [](CUT_VIRTUAL_IO_UTIL_IMPL& self, CDB_ATOM_NODE* cell) {
    check_not_register(cell);
    plain_set_input(self, cell);
  };
  impl.set_output = [](CUT_VIRTUAL_IO_UTIL_IMPL& self, CDB_ATOM_NODE* cell, CDB_ATOM_ITERM* buffer_input,
                       CDB_ATOM_OTERM* driver) {
    check_not_register(cell);
    plain_set_output(self, cell, buffer_input, driver);
  };
}

// Marks, name and output term of a new cell, as create_vio_input and create_vio_output make them.
CDB_ATOM_OTERM* setup_unattached_cell(CDB_ATOM_NODE* cell, HDB_INSTANCE_NAME* name) {
  // The mark is what the removal looks for when it collects cells, so an atom type that cannot
  // carry it is refused before anything is changed.
  CUT_VIO_CHECK_TEXT(cell->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO), "lcell->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO)");
  cell->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  // Optional, unlike the mark above: a type without this bit is accepted and simply goes without
  // it.
  if (cell->bit_is_legal(CDB_ATOM_BITS_DONT_MOD)) cell->set_bit(CDB_ATOM_BITS_DONT_MOD);
  cell->set_instance_name(name);
  cell->set_hierarchy(nullptr);
  // The flags are set on the name object and not on the atom. Code that tells cells apart by name
  // flags, such as is_virtual_input_cell, therefore depends on the cell keeping this name.
  name->get_flag().set_flag(k_cell_name_flags, true);
  const DB_OUTPUT_PORT_TYPE out_port = cell->is_lcell_comb() ? DB_COMB_OUT : DB_REG_OUT;
  CDB_ATOM_OTERM* out = cell->set_output_term_by_type(out_port, 0);
  CUT_VIO_CHECK_TEXT(out != nullptr, "lcell->implements(out_port)");
  platform::cut_io::name_term(out, name);
  return out;
}

// The data input of a virtual output cell that feeds its real IO: the first connected of the cell's
// data inputs, else the last one tried that the cell has.
CDB_ATOM_ITERM* data_input_of(CDB_ATOM_NODE* cell) {
  // An unconnected result is still of use: move_data_to_real_io finds no source on it and goes on
  // to its tie or to the cell's mask. Null comes back only when the cell has none of the data
  // inputs.
  CDB_ATOM_ITERM* last = nullptr;
  for (unsigned i = 0; i < k_lut_inputs; ++i) {
    // Relies on the data port values following one another from DB_DATA_A; with i = 2 this asks
    // for DB_DATA_C, the input that plain_set_output connects.
    CDB_ATOM_ITERM* iterm = cell->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i), 0);
    if (iterm == nullptr) continue;
    if (iterm->is_connected(false)) return iterm;
    last = iterm;
  }
  return last;
}

// The mark alone is not enough: the atom must also be a combinational cell, and bit 53 or the name
// flag tested below rules it out. An unnamed atom cannot carry the flag and is accepted.
bool is_virtual_io_cell(const CDB_ATOM_NODE* atom) {
  if (!atom->is_lcell_comb() || !bit_is_set(atom, CDB_ATOM_BITS_VIRTUAL_IO) || bit_is_set(atom, CDB_ATOM_BITS_53)) {
    return false;
  }
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  return name == nullptr || !name->test_flag(k_not_vio_name_flag);
}

// Direction is read from the name flag that create_vio_input sets. A cell without a name, or
// without that flag, is handled as a virtual output throughout the removal.
bool is_virtual_input_cell(const CDB_ATOM_NODE* cell) {
  const HDB_INSTANCE_NAME* name = cell->get_instance_name();
  return name != nullptr && name->test_flag(k_input_name_flag);
}

// The same choice as in setup_unattached_cell, so the output term found here is the one that was
// named when the cell was made.
DB_OUTPUT_PORT_TYPE le_port_of(const CDB_ATOM_NODE* cell) { return cell->is_lcell_comb() ? DB_COMB_OUT : DB_REG_OUT; }

// The atom that feeds a virtual input cell's data input, set aside with the cell; null for none.
CDB_ATOM_NODE* virtual_input_feeder(const CDB_ATOM_NODE* cell) {
  // An output cell never reports a feeder: its driver is ordinary logic that has to stay listed
  // and drive the real IO.
  if (!is_virtual_input_cell(cell)) return nullptr;
  const CDB_ATOM_ITERM* feed = cell->get_input_term_by_type(DB_DATA_IN, 0);
  const CDB_ATOM_OTERM* source = feed != nullptr ? feed->get_source(CDB_TRAVERSE::RAW) : nullptr;
  return source != nullptr ? source->get_my_node() : nullptr;
}

// The order of the list decides when a buffer implements several of these ports. Removal and
// restoration both come through here, so they agree on the port for the same buffer.
DB_INPUT_PORT_TYPE real_iport(const CDB_ATOM_NODE* buffer) {
  for (DB_INPUT_PORT_TYPE port : {DB_DATA_IN, DB_DATA_C, DB_IBUF_IN, DB_OBUF_IN}) {
    if (buffer->implements(port)) return port;
  }
  CUT_VIO_CHECK_TEXT(false, "None supported input_port_type found.");
  return DB_DATA_IN;
}

// The first implemented port wins. The removal moves fan-outs onto this port and the restoration
// takes them from it, so both must get the same answer for a buffer.
DB_OUTPUT_PORT_TYPE real_oport(const CDB_ATOM_NODE* buffer) {
  for (DB_OUTPUT_PORT_TYPE port : {DB_PAD_TO_CORE0, DB_COMB_OUT, DB_BUFFER_OUT}) {
    if (buffer->implements(port)) return port;
  }
  CUT_VIO_CHECK_TEXT(false, "No supported output port type implemented");
  return DB_BUFFER_OUT;
}

// Lists a set-aside or new atom in the netlist under the instance name it bears.
void list_atom(CDB_ATOM_NETLIST* netlist, CDB_ATOM_NODE* atom) {
  // The name is read before the atom is added and put back if the atom bears another one
  // afterwards, since get_real_io and the flag tests go by the name object itself.
  HDB_INSTANCE_NAME* name = atom->get_instance_name();
  netlist->add_node(atom);
  if (name != nullptr && atom->get_instance_name() != name) atom->set_instance_name(name);
}

// Overwrites an earlier dump of the same file name. Only the dump after restoration asks for types
// and ids, so the other two can be compared by their paths alone.
void write_netlist_dump(const char* file, CDB_ATOM_NETLIST* netlist, bool with_atoms) {
  platform::ostrel_ofstream out(file, std::ios::trunc);
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    out << path_of(atom) << '\n';
    if (with_atoms) {
      out << "  type " << cdb_atom_type_name(atom->get_atom_type()) << ", id " << atom->get_id() << '\n';
    }
  }
}

}  // namespace

// ---- the object ----

CUT_VIRTUAL_IO_UTIL::CUT_VIRTUAL_IO_UTIL(DEV_FAMILY_ENUM family) : m_impl(std::make_unique<CUT_VIRTUAL_IO_UTIL_IMPL>()) {
  // The family is fixed for the life of the object: the hooks chosen here serve every later call,
  // and create_virtual_ios ignores the family it is passed.
  CUT_VIO_CHECK(m_impl);
  CUT_VIRTUAL_IO_UTIL_IMPL& impl = *m_impl;
  impl.m_family = family;
  impl.m_io_util.reset(CUT_ATOM_IO::create_util(MEM_MANAGER::get_default_segment(), family, false));
  impl.m_base_family = DEV_FAMILY_MANAGER().get_base_family_enum(family);
  impl.m_force_register = cfg_is_on("cut_virtual_pin_force_register").value();
  if (is_dravon(impl.m_base_family)) {
    apply_cell_profile(impl, CDB_ATOM_DRAVON_LCELL_COMB_ENUM);
  } else if (impl.m_base_family == DEV_FAMILY_HALVRIN || impl.m_base_family == DEV_FAMILY_PELGAR) {
    apply_cell_profile(impl, CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
  } else {
    // These families get the mask setters but no create_lcell. create_vio_input and
    // create_vio_output therefore stop at their check for the hook, and m_family_supported stays
    // false. The early return also keeps the register setting read from the switch.
    impl.set_input = plain_set_input;
    impl.set_output = plain_set_output;
    return;
  }
  // Overrides the switch read above, because the cells of these families are combinational. As a
  // result connect_clock_to_vio and find_clock_for_vio return at once for them.
  impl.m_force_register = false;
  impl.m_new_style_io = true;
  impl.m_family_supported = true;
}

// Defined in this source, where CUT_VIRTUAL_IO_UTIL_IMPL is a complete type, which destroying the
// object behind m_impl needs.
CUT_VIRTUAL_IO_UTIL::~CUT_VIRTUAL_IO_UTIL() = default;
// The source of a move is left without an m_impl; any method called on it that goes through impl()
// fails the check there.
CUT_VIRTUAL_IO_UTIL::CUT_VIRTUAL_IO_UTIL(CUT_VIRTUAL_IO_UTIL&& other) noexcept = default;
CUT_VIRTUAL_IO_UTIL& CUT_VIRTUAL_IO_UTIL::operator=(CUT_VIRTUAL_IO_UTIL&& other) noexcept = default;

// Hands out a mutable object even from a const method, so constness of the outer object does not
// protect the lists and caches.
CUT_VIRTUAL_IO_UTIL_IMPL& CUT_VIRTUAL_IO_UTIL::impl() const {
  CUT_VIO_CHECK(m_impl);
  return *m_impl;
}

// The family and the two lists are accepted but not used; the pass runs with the family given to
// the constructor.
int CUT_VIRTUAL_IO_UTIL::create_virtual_ios(DEV_FAMILY_ENUM, CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* names,
                                            std::list<CDB_ATOM_NODE*>*, std::list<CDB_ATOM_NODE*>*) {
  return impl().create_virtual_ios(netlist, names);
}

// Starts out true, so an object that has not yet run a pass reports success.
bool CUT_VIRTUAL_IO_UTIL::last_legality_check_passed() const { return impl().m_last_legality_passed; }

// ---- per-atom operations ----

CDB_ATOM_OTERM* CUT_VIRTUAL_IO_UTIL::create_vio_input(HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* home) {
  // Makes a cell that gives constant 0 and returns its output term with no fan-out attached;
  // joining the sinks is up to the caller. The cell can be reached from the returned term.
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  CUT_VIO_CHECK_TEXT(name != nullptr, "iname");
  CUT_VIO_CHECK_TEXT(home != nullptr, "home");
  CUT_VIO_CHECK_TEXT(self.create_lcell, "atom");
  // This flag is what later makes the removal build an input pad and buffer for the cell instead
  // of an output pair.
  name->get_flag().set_flag(k_input_name_flag, true);
  CDB_ATOM_NODE* cell = self.create_lcell(self, self.m_force_register, *home);
  CUT_VIO_CHECK_TEXT(cell != nullptr, "atom");
  CDB_ATOM_OTERM* out = setup_unattached_cell(cell, name);
  self.set_input(self, cell);
  return out;
}

CDB_ATOM_NODE* CUT_VIRTUAL_IO_UTIL::create_vio_output(HDB_INSTANCE_NAME* name, CDB_ATOM_OTERM* driver) {
  // The new cell is made in the netlist of the driver's atom, so the connection from driver to
  // cell stays inside one netlist.
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  CUT_VIO_CHECK_TEXT(name != nullptr, "iname");
  CUT_VIO_CHECK_TEXT(driver != nullptr, "oterm");
  CUT_VIO_CHECK_TEXT(self.create_lcell, "atom");
  name->get_flag().set_flag(k_output_name_flag, true);
  CDB_ATOM_NODE* cell = self.create_lcell(self, self.m_force_register, *driver->get_my_node()->get_parent_netlist());
  CUT_VIO_CHECK_TEXT(cell != nullptr, "atom");
  setup_unattached_cell(cell, name);
  // The null buffer input selects the driver branch of the setter. The cell then gives the
  // complement of the driver, and the driver keeps its other fan-outs.
  self.set_output(self, cell, nullptr, driver);
  return cell;
}

bool CUT_VIRTUAL_IO_UTIL::connect_clock_to_vio(CDB_ATOM_NODE* vio, CDB_ATOM_OTERM* clock) {
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  CUT_VIO_CHECK_TEXT(vio != nullptr, "vio");
  // Combinational cells have no clock to connect, so this counts as success and even a non-null
  // clock is ignored. The method has no false result; a missing clock input trips the check below.
  if (!self.m_force_register) return true;
  CDB_ATOM_ITERM* clk = vio->set_input_term_by_type(DB_CLOCK, 0);
  CUT_VIO_CHECK_TEXT(clk != nullptr, "clk_iterm");
  clk->set_usage(DB_CLOCK);
  CDB_ATOM_NETLIST* netlist = vio->get_parent_netlist();
  if (clock != nullptr) {
    netlist->connect(clock, clk);
  } else {
    // Without a clock the input is tied to 0 and not left open.
    netlist->tie_constant(clk, false);
  }
  return true;
}

namespace {

// The source of a connected DB_CLOCK input of the atom, or null.
CDB_ATOM_OTERM* clock_source_of(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_ITERM* clk = atom->get_input_term_by_type(DB_CLOCK, 0);
  return clk != nullptr && clk->is_connected(false) ? clk->get_source(CDB_TRAVERSE::RAW) : nullptr;
}

// The atoms a search step goes on to, in its order: fan-out atoms of every connected output, then
// the source atoms of every connected input.
void neighbours_of(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& out) {
  // The same atom may be listed several times, through several sinks or as both sink and source.
  // That is harmless, since the search ends at once on an atom it has already entered.
  out.clear();
  for (CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (!cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) continue;
    for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN), end = oterm->end_iterm_fanout(); it != end; ++it) {
      out.push_back((*it)->get_my_node());
    }
  }
  for (CDB_ATOM_ITERM* iterm : iterms(atom)) {
    if (CDB_ATOM_OTERM* source = iterm->is_connected(false) ? iterm->get_source(CDB_TRAVERSE::FLATTEN) : nullptr) {
      out.push_back(source->get_my_node());
    }
  }
}

}  // namespace

// Finds the first clock met in a depth-first walk over fan-outs and then sources. Suppose the cell
// drives A, A drives B, and only B has a clock clk: the walk enters the cell, A and B, returns
// clk, and caches clk for all three. Changing the neighbour order can change which clock a cell
// gets.
CDB_ATOM_OTERM* CUT_VIRTUAL_IO_UTIL::find_clock_for_vio(CDB_ATOM_NODE* vio) {
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  if (!self.m_force_register) return nullptr;
  CUT_VIO_CHECK_TEXT(vio != nullptr, "atom!=NULL");
  auto& cache = self.m_clock_cache;
  std::vector<CDB_ATOM_NODE*> visited;
  // Depth first with an explicit stack: each frame holds an atom's neighbours and the next to try.
  struct FRAME {
    std::vector<CDB_ATOM_NODE*> next;
    size_t at = 0;
  };
  std::vector<FRAME> stack;
  CDB_ATOM_OTERM* result = nullptr;
  // Enters an atom: true when the search ends there (a cached answer or a clock of its own).
  auto enter = [&](CDB_ATOM_NODE* atom) {
    CUT_VIO_CHECK_TEXT(atom != nullptr, "atom!=NULL");
    // A cached null means either that this search has already entered the atom or that an earlier
    // one found no clock from it. Both end the branch without a new frame; a cached clock ends the
    // whole search.
    if (auto hit = cache.find(atom); hit != cache.end()) {
      result = hit->second;
      return result != nullptr;
    }
    visited.push_back(atom);
    if ((result = clock_source_of(atom)) != nullptr) return true;
    // The null entry goes in before the neighbours are tried, so a loop in the netlist comes back
    // to a known atom and stops. It is provisional: the last step overwrites it with the final
    // result.
    cache.emplace(atom, nullptr);
    stack.emplace_back();
    neighbours_of(atom, stack.back().next);
    return false;
  };
  bool found = enter(vio);
  while (!found && !stack.empty()) {
    FRAME& top = stack.back();
    // All neighbours of this atom have been tried, so the walk falls back to the atom before it.
    // An empty stack means that no clock can be reached.
    if (top.at == top.next.size()) {
      stack.pop_back();
      continue;
    }
    // The neighbour is copied and the index advanced before enter runs, because enter may add a
    // frame and so move the vector's contents. The reference top must not be used after this call.
    found = enter(top.next[top.at++]);
  }
  if (!found) result = nullptr;
  if (result != nullptr) {
    for (auto it = result->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN), end = result->end_iterm_fanout(); it != end;
         ++it) {
      CUT_VIO_CHECK_TEXT((*it)->get_my_node() != nullptr, "atom");
    }
  }
  // Every atom entered gets the answer, dead ends included, and a null answer is kept as well. A
  // later call for one of these atoms then ends on its first lookup while the entry stands.
  for (CDB_ATOM_NODE* atom : visited) cache[atom] = result;
  return result;
}

DB_INPUT_PORT_TYPE CUT_VIRTUAL_IO_UTIL::get_pad_iport_for_vio(CDB_ATOM_NODE* atom) { return real_iport(atom); }

DB_OUTPUT_PORT_TYPE CUT_VIRTUAL_IO_UTIL::get_pad_oport_for_vio(CDB_ATOM_NODE* atom) {
  // Unlike real_oport this has no check: an atom with neither of the first two ports gets
  // DB_COMB_OUT whether or not it has that port.
  if (atom->implements(DB_PAD_TO_CORE0)) return DB_PAD_TO_CORE0;
  if (atom->get_output_term_by_type(DB_REG_OUT, 0) != nullptr) return DB_REG_OUT;
  return DB_COMB_OUT;
}

CDB_ATOM_NODE* CUT_VIRTUAL_IO_UTIL::get_real_io(CDB_ATOM_NODE* vio) {
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  CUT_VIO_CHECK_TEXT(vio != nullptr, "virtual_io != NULL");
  const HDB_INSTANCE_NAME* name = vio->get_instance_name();
  if (name == nullptr) return nullptr;
  // Names are compared as objects and not as text. transfer_name gives the pad the cell's own name
  // and the buffer a derived one, so a match normally comes from the pad. The list is filled only
  // between removal and restoration; at other times the result is null.
  for (CDB_ATOM_NODE* real : self.m_real_io_list) {
    if (real->get_instance_name() == name) return real;
    const CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(real, true);
    if (pad != nullptr && pad->get_instance_name() == name) return real;
  }
  return nullptr;
}

bool CUT_VIRTUAL_IO_UTIL::has_user_vio_assignment(HDB_INSTANCE_NAME* name) {
  HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_VIRTUAL_PIN, false);
  // The group is asked only when the name has no option of its own. An option that is off on the
  // name itself therefore wins over one that is on for its group.
  if (option == nullptr && name != nullptr && name->get_group() != nullptr) {
    option = HDB_BOOL_OPTION::get_single_option(name->get_group(), ACF_VAR_VIRTUAL_PIN, false);
  }
  if (option == nullptr || !option->get_value()) return false;
  // Only an assignment that takes effect is marked as used; one that is off, or none at all,
  // returns before this.
  option->get_assignment()->set_flag(HDB_ASSIGNMENT::FLAG_USED);
  return true;
}

bool CUT_VIRTUAL_IO_UTIL::is_inverted(CDB_ATOM_NODE* vio) {
  CUT_VIO_CHECK_TEXT(vio != nullptr, "vio");
  const CDB_ATOM_TYPE type = vio->get_atom_type();
  // These two types answer by the wire test and all others by the inverter test, so the result
  // cannot be read as the form of the mask without knowing the type.
  if (type == CDB_ATOM_DRAVON_LCELL_COMB_ENUM || type == CDB_ATOM_LCELL_COMB_10106_ENUM) {
    return CUT_LCELL_UTIL::atom_is_wire_lut(vio);
  }
  return CUT_LCELL_UTIL::atom_is_inverter_lut(vio);
}

// ---- removal and restoration ----

namespace {

// A pad and its buffer for a real IO of the family, listed in `home`; returns the buffer.
CDB_ATOM_NODE* make_real_io(CUT_VIRTUAL_IO_UTIL_IMPL& self, bool is_input, CDB_ATOM_NETLIST* home) {
  // Only the atoms and the link between them are made here. Names, location and the virtual mark
  // follow in transfer_name, and the direction bit is set by remove_virtual_ios, which reaches the
  // pad through the returned buffer.
  const DEV_FAMILY_ENUM family = real_io_family(self.m_base_family);
  MEM_SEGMENT* segment = MEM_MANAGER::get_default_segment();
  CDB_ATOM_NODE* pad = self.m_io_util->create_io_atom(
      segment, is_input ? CUT_ATOM_IO::IO_MODE_INPUT : CUT_ATOM_IO::IO_MODE_OUTPUT, family, home);
  CDB_ATOM_OTERM* pad_out = pad->set_output_term_by_type(DB_PAD_OUT, 0);
  if (is_input) {
    CDB_ATOM_NODE* buffer = self.m_io_util->create_ibuf_atom(segment, family, home);
    CDB_ATOM_ITERM* buf_in = buffer->set_input_term_by_type(DB_IBUF_IN, 0);
    home->connect(pad_out, buf_in);
    CUT_VIO_CHECK_TEXT(buf_in->get_source() == pad_out, "buf_iterm->get_source() == pad_oterm");
    return buffer;
  }
  CDB_ATOM_NODE* buffer = self.m_io_util->create_obuf_atom(segment, family, home);
  CDB_ATOM_OTERM* buf_out = buffer->set_output_term_by_type(DB_BUFFER_OUT, 0);
  // The output pair runs the other way from the input pair: the buffer drives the pad, and the
  // buffer's own input stays open until the cell's data or clock is moved onto it.
  CDB_ATOM_ITERM* pad_in = pad->set_input_term_by_type(DB_PAD_OBUF_IN, 0);
  home->connect(buf_out, pad_in);
  CUT_VIO_CHECK_TEXT(pad_in->get_source() == buf_out, "pad_iterm->get_source() == buf_oterm");
  return buffer;
}

// Moves the cell's data source onto the real input, or ties the real input to the constant the cell
// gives, inverting where the cell's mask inverts.
void move_data_to_real_io(CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_ITERM* real_input, CDB_ATOM_ITERM* cell_input,
                          CDB_ATOM_NODE* cell, CDB_ATOM_OTERM* cell_output) {
  CUT_VIO_CHECK_TEXT(real_input != nullptr, "iterm != NULL");
  CUT_VIO_CHECK_TEXT(cell != nullptr, "le_atom != NULL");
  CUT_VIO_CHECK_TEXT(cell_output != nullptr, "oterm != NULL");
  CDB_ATOM_NETLIST* netlist = real_input->get_my_node()->get_parent_netlist();
  // Read up front, since the mask settles two things below: whether the moved signal needs an
  // inversion, and which constant to use when nothing drives the cell.
  const CDB_LUTMASK mask = CDB_LUTMASK::from_low_bits(k_lut_inputs, CUT_LCELL_UTIL::get_lutmask(cell));
  CDB_ATOM_OTERM* source = cell_input != nullptr ? cell_input->get_source(CDB_TRAVERSE::RAW) : nullptr;
  if (source != nullptr) {
    // Taken before the disconnect, so the choice below does not depend on the state the input is
    // left in.
    const bool cell_inverts_input = cell_input->is_inverted();
    netlist->disconnect(cell_input);
    netlist->connect(source, real_input);
    // DB_DATA_C gives 2. A port before DB_DATA_A gives a negative difference, which the cast turns
    // into a huge value, so the range test below catches it as well.
    unsigned i = static_cast<unsigned>(cell_input->get_port_type() - DB_DATA_A);
    // The port may not match the mask position that carries the signal. The highest input the mask
    // depends on is then used; if it depends on none, i stays as it was. The loop counts down from
    // k_lut_inputs - 1 to 0 without letting the unsigned index wrap.
    if (i >= k_lut_inputs || mask.is_independent_of(i)) {
      for (unsigned j = k_lut_inputs; j-- > 0;) {
        if (!mask.is_independent_of(j)) {
          i = j;
          break;
        }
      }
    }
    // The cell inverts the signal its pin drove (set_output writes the complement of data input 2,
    // and passes it through where the buffer's input inverted): the real input reads the cell's
    // input inverted unless the mask is that complement, so that the pin drives what it drove
    // before the cell replaced it.
    const bool is_complement = i < k_lut_inputs && mask == CDB_LUTMASK::imask(k_lut_inputs, i);
    // For a pin that read S directly, the cell has a complement mask and a plain input: false ==
    // true fails, so the real input reads S. For a pin that read S inverted, the mask passes
    // through: false == false holds, so the real input is inverted and reads S inverted again.
    if (cell_inverts_input == is_complement) {
      real_input->set_inverted(!real_input->is_inverted());
      debug("Inverted iterm on atom %s", path_of(cell).c_str());
    }
  } else if (cell_input != nullptr && cell_input->is_constant()) {
    // A tie on the cell's input is taken over as it is; the mask is asked only when the cell has
    // no source and no tie.
    netlist->tie_constant(real_input, cell_input->is_vcc());
  } else if (mask == CDB_LUTMASK::get_gnd_mask(k_lut_inputs)) {
    netlist->tie_constant(real_input, false);
  } else if (mask == CDB_LUTMASK::get_vcc_mask(k_lut_inputs)) {
    netlist->tie_constant(real_input, true);
  }
  // Ties count as connected here. A cell with no source, no tie and a mask that is neither
  // constant leaves the real input untouched and is caught by this check.
  CUT_VIO_CHECK_TEXT(real_input->is_connected(true), "cdb_is_connected(iterm)");
}

// Names a term of a real IO: `name` when given, else the text of its atom. The term's text is what a
// saved netlist keeps of its name.
void name_term_as(CDB_ATOM_OTERM* term, HDB_INSTANCE_NAME* name, const CDB_ATOM_NODE* atom) {
  if (name != nullptr) {
    platform::cut_io::name_term(term, name);
    return;
  }
  std::string text;
  atom->append_name_to(text);
  term->set_name(text);
}

// Gives the buffer and its pad the cell's names and location.
void transfer_name(CDB_ATOM_NODE* cell, CDB_ATOM_NODE* real) {
  CUT_VIO_CHECK_TEXT(cell != nullptr, "le_atom");
  CUT_VIO_CHECK_TEXT(real != nullptr, "io_atom");
  CUT_VIO_CHECK_TEXT(real->is_io_obuf() || real->is_io_ibuf(), "io_atom->is_io_obuf() || io_atom->is_io_ibuf()");
  CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(real, true);
  CUT_VIO_CHECK_TEXT(pad != nullptr, "pad!=NULL");
  HDB_INSTANCE_NAME* name = cell->get_instance_name();
  HDB_INSTANCE_NAME* buffer_name = nullptr;
  // A cell named as deep as names go has no room below it: the buffer is named as for a cell
  // without a name.
  if (name != nullptr) {
    // The pad takes the cell's own name, so the buffer needs a different one below it. The result
    // may be null, which the branches below handle.
    buffer_name = HDB_INSTANCE_NAME::create_synthesized_name(name, real->is_io_ibuf() ? "input" : "output", true,
                                                             false, nullptr);
  }
  if (buffer_name != nullptr) {
    real->set_instance_name(buffer_name);
    pad->set_instance_name(name);
  } else {
    // Falls back to plain text names: a cell called x gives a pad x and a buffer x~buffer, so the
    // two still differ.
    std::string text;
    cell->append_name_to(text);
    real->set_name(text + "~buffer");
    pad->set_name(text);
  }
  real->set_hierarchy(nullptr);
  pad->set_hierarchy(nullptr);
  // The pad carries the mark too, but is_virtual_io_cell also demands a combinational cell, so a
  // later removal does not pick the pad up.
  if (pad->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO)) pad->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  // Only the output buffer's term is named here. The input buffer's output term gets its name in
  // remove_virtual_ios, where the pin name setting is known.
  if (real->is_io_obuf()) {
    if (CDB_ATOM_OTERM* out = real->get_output_term_by_type(DB_BUFFER_OUT, 0))
      name_term_as(out, buffer_name, real);
  }
  if (CDB_ATOM_OTERM* pad_out = pad->get_output_term_by_type(DB_PAD_OUT, 0)) name_term_as(pad_out, name, pad);
  debug("Removing virtual I/O %s and adding I/O %s", path_of(cell).c_str(), path_of(cell).c_str());
  if (cell->is_placed()) {
    real->set_location(cell->get_location_element(), cell->get_location_index());
    pad->set_location(cell->get_location_element(), cell->get_location_index());
  }
}

}  // namespace

bool CUT_VIRTUAL_IO_UTIL::remove_virtual_ios(CDB_ATOM_NETLIST* netlist) {
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  // Removal and restoration have to alternate: a second removal would clear the records that the
  // restoration of the first one needs.
  CUT_VIO_CHECK_TEXT(self.m_vios_in_netlist, "Virtual I/O's have already been removed from the netlist");
  CUT_VIO_CHECK_TEXT(netlist != nullptr, "netlist");
  const bool supported = has_cell_kind(self.m_base_family);
  if (supported) {
    self.create_real_io = make_real_io;
    self.connect_real_io = move_data_to_real_io;
    self.m_expected_fanin = 1;
  } else {
    self.create_real_io = [](CUT_VIRTUAL_IO_UTIL_IMPL&, bool, CDB_ATOM_NETLIST*) -> CDB_ATOM_NODE* { return nullptr; };
    self.connect_real_io = [](CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_ITERM*, CDB_ATOM_ITERM*, CDB_ATOM_NODE*,
                              CDB_ATOM_OTERM*) {};
    self.m_expected_fanin = 0;
  }
  self.m_real_io_supported = supported;
  self.m_fix_pin_names = cfg_is_on("scl_fix_pin_names").value();
  const bool dumps = cfg_is_on("cut_virtual_io_netlist_dump").value();
  if (dumps) write_netlist_dump("output_original_netlist.txt", netlist, false);
  debug("%s", "***** Removing virtual I/Os");
  // All records of an earlier run go first, since add_back_virtual_ios pairs the lists by position
  // and a leftover entry would shift the pairs.
  self.m_vio_list.clear();
  self.m_vio_feeder_list.clear();
  self.m_real_io_list.clear();
  self.m_vio_data_input.clear();
  self.m_saved_connections.clear();
  // The cells are collected in full before any is replaced, because the replacement adds atoms to
  // the netlists being walked here.
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_VIO_CHECK_TEXT(atom != nullptr, "atom != 0");
    if (!is_virtual_io_cell(atom)) continue;
    self.m_vio_list.push_back(atom);
    debug("find virtual_io %s", path_of(atom).c_str());
  }
  // Set ahead of the early returns, so add_back_virtual_ios may be called whatever this method
  // returns; with empty lists it has nothing to put back.
  self.m_vios_in_netlist = false;
  // A family without real IO leaves the netlist as it is.
  if (!supported || self.m_vio_list.empty()) {
    if (!supported) self.m_vio_list.clear();
    return false;
  }
  // A marked cell of a netlist file may lack what its replacement needs. Every cell is checked
  // before the first change; one that cannot be replaced is reported and the netlist stays as it was.
  bool replaceable = true;
  // The loop goes on after a failure, so one run reports every cell that cannot be replaced.
  for (CDB_ATOM_NODE* cell : self.m_vio_list) {
    if (cell->get_output_term_by_type(le_port_of(cell), 0) == nullptr) {
      cut_post_atom_not_supported(cell, "it is marked as a virtual IO cell but has no logic output");
      replaceable = false;
    }
    const CDB_ATOM_NODE* feeder = virtual_input_feeder(cell);
    if (feeder != nullptr && !feeder->is_lcell_comb()) {
      cut_post_atom_not_supported(cell, "it is a virtual input cell fed by an atom that is no logic cell");
      replaceable = false;
    }
  }
  if (!replaceable) {
    // The list is emptied to match the empty list of real IOs, whose sizes the restoration
    // compares.
    self.m_vio_list.clear();
    return false;
  }
  // The feeders of virtual inputs are set aside with them.
  std::unordered_set<const CDB_ATOM_NODE*> aside(self.m_vio_list.begin(), self.m_vio_list.end());
  for (CDB_ATOM_NODE* cell : self.m_vio_list) {
    CDB_ATOM_NODE* feeder = virtual_input_feeder(cell);
    // The insertion keeps out duplicates: a feeder shared by two virtual inputs is listed once,
    // and a feeder that is itself a virtual IO cell is in the set already and is not listed again.
    if (feeder != nullptr && aside.insert(feeder).second) self.m_vio_feeder_list.push_back(feeder);
  }
  for (CDB_ATOM_NODE* cell : self.m_vio_list) {
    // The clock goes into the record; the restoration connects it again.
    if (CDB_ATOM_ITERM* clk = cell->get_input_term_by_type(DB_CLOCK, 0); clk != nullptr && clk->is_connected(false)) {
      // The source is recorded before the cut. Cutting the clock here also keeps it out of the
      // saved connections below, which would otherwise connect it a second time on restoration.
      self.m_vio_clock[cell] = clk->get_source(CDB_TRAVERSE::RAW);
      cell->get_parent_netlist()->disconnect(clk);
    }
    debug("create and connect %s", path_of(cell).c_str());
    const bool input = is_virtual_input_cell(cell);
    CDB_ATOM_NETLIST* home = cell->get_parent_netlist();
    CDB_ATOM_NODE* real = self.create_real_io(self, input, home);
    CUT_VIO_CHECK_TEXT(real != nullptr, "Creation of real I/O failed -- unsupported family.");
    transfer_name(cell, real);
    const DB_OUTPUT_PORT_TYPE le_port = le_port_of(cell);
    CDB_ATOM_OTERM* le_out = cell->get_output_term_by_type(le_port, 0);
    CUT_VIO_CHECK_TEXT(le_out != nullptr, "le_atom->implements(le_port)");
    if (input) {
      CDB_ATOM_OTERM* real_out = real->set_output_term_by_type(real_oport(real), 0);
      HDB_INSTANCE_NAME* base = cell->get_instance_name();
      // With the setting on, the name is first extended by "comb" and the term's name is derived
      // from that. A null result leaves the term without a name from here.
      if (base != nullptr && self.m_fix_pin_names) {
        base = HDB_INSTANCE_NAME::create_synthesized_name(base, "comb", false, true, nullptr);
      }
      if (base != nullptr) {
        platform::cut_io::name_term(
            real_out, HDB_INSTANCE_NAME::create_synthesized_name(base, "input", true, false, nullptr));
      }
      // Every fan-out moves, whatever the cell's fan-in.
      home->adopt_fanouts(real_out, le_out);
      CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(real, true);
      CUT_VIO_CHECK_TEXT(pad != nullptr, "pad != nullptr");
      CUT_VIO_CHECK_TEXT(pad->bit_is_legal(CDB_ATOM_BITS_INPUT), "pad->bit_is_legal(CDB_ATOM_BITS_INPUT)");
      pad->set_bit(CDB_ATOM_BITS_INPUT);
    } else {
      HDB_INSTANCE_NAME* name = cell->get_instance_name();
      const CDB_ATOM_OTERM* rep = cell->get_preferred_oterm();
      const HDB_BOOL_OPTION* clock_pin = HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_VIRTUAL_IO_CLOCK, true);
      // The option on the cell's own name comes first; the name of its preferred output term is
      // asked only when the cell has none.
      if (clock_pin == nullptr && rep != nullptr) {
        clock_pin = HDB_BOOL_OPTION::get_single_option(rep->get_instance_name(), ACF_VAR_VIRTUAL_IO_CLOCK, true);
      }
      CDB_ATOM_ITERM* real_in = real->set_input_term_by_type(real_iport(real), 0);
      CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(real, true);
      CUT_VIO_CHECK_TEXT(pad != nullptr, "pad != nullptr");
      CUT_VIO_CHECK_TEXT(pad->bit_is_legal(CDB_ATOM_BITS_OUTPUT), "pad->bit_is_legal(CDB_ATOM_BITS_OUTPUT)");
      pad->set_bit(CDB_ATOM_BITS_OUTPUT);
      // A clock pin sends out the cell's clock instead of its data. The clock input was cut above,
      // so the source comes from the record.
      if (clock_pin != nullptr && clock_pin->get_value()) {
        if (auto clock = self.m_vio_clock.find(cell); clock != self.m_vio_clock.end() && clock->second != nullptr) {
          home->connect(clock->second, real_in);
        }
        const CDB_ATOM_ITERM* clk = cell->get_input_term_by_type(DB_CLOCK, 0);
        // Only the connection was moved, so the clock input's inversion has to be carried over
        // separately.
        if (clk != nullptr && clk->is_inverted()) real_in->set_inverted(true);
        // A clock pin with no recorded clock would leave the real output open; it is tied to 0
        // instead.
        if (!real_in->is_connected(true)) home->tie_constant(real_in, false);
        // The data input goes with the saved connections; nothing else joins the real IO.
        self.m_vio_data_input[cell] = nullptr;
      } else {
        CDB_ATOM_ITERM* data = data_input_of(cell);
        debug("%s", "About to invert iterm...");
        // Must be recorded before connect_real_io, which disconnects this input; afterwards it
        // would look unconnected and the restoration would not reconnect it. Null stands for a
        // cell with no signal to move back.
        self.m_vio_data_input[cell] = data != nullptr && data->is_connected(false) ? data : nullptr;
        self.connect_real_io(self, real_in, data, cell, le_out);
      }
    }
    // Exactly one buffer is added per cell, in the order of m_vio_list. The restoration walks both
    // lists in step and relies on this.
    self.m_real_io_list.push_back(real);
    debug(" create %s as real io", path_of(real).c_str());
  }
  // Whatever still joins a set-aside atom to a listed one is cut and recorded.
  std::vector<CDB_ATOM_NODE*> set_aside(self.m_vio_list.begin(), self.m_vio_list.end());
  set_aside.insert(set_aside.end(), self.m_vio_feeder_list.begin(), self.m_vio_feeder_list.end());
  for (CDB_ATOM_NODE* atom : set_aside) {
    CDB_ATOM_NETLIST* home = atom->get_parent_netlist();
    for (CDB_ATOM_ITERM* iterm : iterms(atom)) {
      CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
      // A link between two set-aside atoms, such as a feeder and its virtual input cell, is left
      // in place and goes away and comes back with them.
      if (source == nullptr || aside.count(source->get_my_node()) != 0) continue;
      self.m_saved_connections.push_back({source, iterm});
      home->disconnect(iterm);
    }
    for (CDB_ATOM_OTERM* oterm : oterms(atom)) {
      // The sinks are copied first, because each disconnect changes the fan-out that the iterator
      // walks.
      std::vector<CDB_ATOM_ITERM*> sinks;
      for (CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(oterm)) {
        if (aside.count(sink->get_my_node()) == 0) sinks.push_back(sink);
      }
      for (CDB_ATOM_ITERM* sink : sinks) {
        // These are the sinks that were not moved to a real IO, for instance other logic driven by
        // a feeder. They stay undriven by this term until the restoration.
        self.m_saved_connections.push_back({oterm, sink});
        home->disconnect(sink);
      }
    }
  }
  // Set aside per netlist, one pass each.
  std::unordered_map<CDB_ATOM_NETLIST*, size_t> homes;
  // The cells come from a flattened walk and may belong to several netlists, so the expected count
  // is kept for each.
  for (CDB_ATOM_NODE* atom : set_aside) ++homes[atom->get_parent_netlist()];
  for (auto& [home, count] : homes) {
    // Unlisting takes the atoms out of the netlist but does not delete them: the lists and records
    // here still point to them, and list_atom puts the same atoms back.
    const size_t done = home->unlist_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return aside.count(atom) != 0; });
    // A difference would mean that an atom was not listed where its parent says, and the
    // restoration would then list it wrongly.
    CUT_VIO_CHECK(done == count);
  }
  // Nothing is changed in this loop. It confirms that every buffer still leads to a pad with the
  // right direction bit before the netlist is handed on.
  for (CDB_ATOM_NODE* buffer : self.m_real_io_list) {
    CUT_VIO_CHECK_TEXT(buffer != nullptr, "atom != 0");
    CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(buffer, true);
    CUT_VIO_CHECK_TEXT(pad != nullptr, "pad!=nullptr");
    CUT_VIO_CHECK_TEXT(pad->is_io_pad(), "pad->is_io_pad()");
    if (buffer->is_io_ibuf()) {
      debug(" adding %s as real input pad to netlist", path_of(pad).c_str());
      CUT_VIO_CHECK_TEXT(pad->test_bit(CDB_ATOM_BITS_INPUT), "pad->test_bit(CDB_ATOM_BITS_INPUT)");
    } else {
      debug(" adding %s as real output pad to netlist", path_of(pad).c_str());
      CUT_VIO_CHECK_TEXT(pad->test_bit(CDB_ATOM_BITS_OUTPUT), "pad->test_bit(CDB_ATOM_BITS_OUTPUT)");
    }
    debug(" adding %s as real buf to netlist", path_of(buffer).c_str());
  }
  if (dumps) write_netlist_dump("output_real_io_netlist.txt", netlist, false);
  return true;
}

void CUT_VIRTUAL_IO_UTIL::add_back_virtual_ios(CDB_ATOM_NETLIST* netlist) {
  CUT_VIRTUAL_IO_UTIL_IMPL& self = impl();
  CUT_VIO_CHECK_TEXT(!self.m_vios_in_netlist, "Virtual I/O's have not yet been removed from the netlist");
  CUT_VIO_CHECK_TEXT(netlist != nullptr, "netlist");
  if (!self.m_real_io_supported) return;
  debug("%s", "***** Adding back virtual I/Os");
  CUT_VIO_CHECK_TEXT(self.m_vio_list.size() == self.m_real_io_list.size(),
                     "virtual io list size does not equal to real io list size");
  // The set-aside atoms first, so that every connection below joins listed atoms.
  for (CDB_ATOM_NODE* cell : self.m_vio_list) {
    CUT_VIO_CHECK_TEXT(cell != nullptr, "virt_io_atom != 0");
    // The parent netlist is still asked of the unlisted atom, so each cell returns to the netlist
    // it came from.
    list_atom(cell->get_parent_netlist(), cell);
  }
  for (CDB_ATOM_NODE* feeder : self.m_vio_feeder_list) {
    CUT_VIO_CHECK_TEXT(feeder != nullptr, "virt_io_feeder_atom != 0");
    list_atom(feeder->get_parent_netlist(), feeder);
  }
  // Pads and buffers are gathered here and removed only after the loops below, since their terms
  // are needed until the last connection has moved off them.
  std::unordered_map<CDB_ATOM_NETLIST*, std::unordered_set<const CDB_ATOM_NODE*>> doomed;
  auto real = self.m_real_io_list.begin();
  for (CDB_ATOM_NODE* cell : self.m_vio_list) {
    CDB_ATOM_NODE* buffer = *real++;
    CUT_VIO_CHECK_TEXT(buffer != nullptr, "io_atom != 0");
    debug("Removing I/O %s and adding back virtual I/O %s", path_of(buffer).c_str(), path_of(cell).c_str());
    CDB_ATOM_NETLIST* home = cell->get_parent_netlist();
    // The record may hold a null source, which means there is nothing to connect; the test covers
    // that as well as a cell without a record.
    if (auto clock = self.m_vio_clock.find(cell); clock != self.m_vio_clock.end() && clock->second != nullptr) {
      CDB_ATOM_ITERM* clk = cell->get_input_term_by_type(DB_CLOCK, 0);
      CUT_VIO_CHECK_TEXT(clk != nullptr, "atom->implements(DB_CLOCK)");
      home->connect(clock->second, clk);
    }
    CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(buffer, true);
    CUT_VIO_CHECK_TEXT(pad != nullptr, "pad!=NULL");
    if (buffer->is_io_ibuf()) {
      CDB_ATOM_OTERM* le_out = cell->get_output_term_by_type(le_port_of(cell), 0);
      CUT_VIO_CHECK_TEXT(le_out != nullptr, "le_oterm");
      CDB_ATOM_OTERM* io_out = buffer->get_output_term_by_type(real_oport(buffer), 0);
      CUT_VIO_CHECK_TEXT(io_out != nullptr, "io_oterm");
      // The reverse of the move in the removal. It takes the fan-outs the buffer has now, so sinks
      // attached or dropped while the cells were away are respected.
      home->adopt_fanouts(le_out, io_out);
    } else {
      CDB_ATOM_ITERM* io_in = buffer->get_input_term_by_type(real_iport(buffer), 0);
      // The source is read from the real input as it stands now and not from a record, so a driver
      // changed in the meantime is the one the cell gets.
      CDB_ATOM_OTERM* source = io_in != nullptr ? io_in->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
      // The data input the removal moved (none for a constant cell or a clock pin).
      auto data = self.m_vio_data_input.find(cell);
      CDB_ATOM_ITERM* target = data != self.m_vio_data_input.end() ? data->second : nullptr;
      // For a clock pin or a constant cell the target is null. Nothing is moved then, and the real
      // input's connection stays on the buffer, which is removed below.
      if (target != nullptr && source != nullptr) {
        home->disconnect(io_in);
        home->connect(source, target);
      }
    }
    doomed[pad->get_parent_netlist()].insert(pad);
    doomed[buffer->get_parent_netlist()].insert(buffer);
  }
  // Runs after all cells and feeders are listed again. The clock and data inputs handled above are
  // not in this list, so nothing is connected twice.
  for (const SAVED_CONNECTION& saved : self.m_saved_connections) {
    saved.sink->get_my_node()->get_parent_netlist()->connect(saved.source, saved.sink);
  }
  for (auto& entry : doomed) {
    const std::unordered_set<const CDB_ATOM_NODE*>& atoms = entry.second;
    entry.first->remove_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return atoms.count(atom) != 0; });
  }
  if (cfg_is_on("cut_virtual_io_netlist_dump")) write_netlist_dump("output_restored_netlist.txt", netlist, true);
  // The buffers named by this list have just been removed, so their pointers must not outlive this
  // call; get_real_io finds nothing from here on.
  self.m_real_io_list.clear();
  self.m_vio_list.clear();
  self.m_vio_feeder_list.clear();
  self.m_vio_data_input.clear();
  self.m_saved_connections.clear();
  // Opens the way for the next removal, which checks this flag first.
  self.m_vios_in_netlist = true;
}
