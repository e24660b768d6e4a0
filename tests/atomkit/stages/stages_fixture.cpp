// The stage tests' designs and their own counts (stages_fixture.h).
#include "tests/atomkit/stages/stages_fixture.h"

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/design/khd_project_files.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_node.h"
#include "tests/support/example_project.h"
#include "tests/support/test_files.h"

namespace stages_test {

namespace fs = std::filesystem;

namespace {

// One connected carry or share term at either end is enough. The first cell of a chain has no
// source on its carry input but a used carry output, and the last cell has it the other way round,
// so both are found. A chain port that exists but is not connected does not make a chain cell.
bool is_chain_cell(const CDB_ATOM_NODE* atom) {
  for (const DB_INPUT_PORT_TYPE port : {DB_CARRY_IN, DB_SHARE_IN}) {
    const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(port, 0);
    if (in != nullptr && in->get_source() != nullptr) return true;
  }
  for (const DB_OUTPUT_PORT_TYPE port : {DB_CARRY_OUT, DB_SHARE_OUT}) {
    const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(port, 0);
    if (out != nullptr && out->fanout_count() != 0) return true;
  }
  return false;
}

// Connected terms of a port.
int connected_inputs(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  int n = 0;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    // Slots can be empty, so that is tested before the term's port and source are read.
    const CDB_ATOM_ITERM* in = atom->iterm_slot(slot);
    if (!in->is_empty_slot() && in->get_port_type() == port && in->get_source() != nullptr) ++n;
  }
  return n;
}
// The counterpart for outputs: an output counts as connected when something reads it, not merely
// when the term exists.
int connected_outputs(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  int n = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
    if (!out->is_empty_slot() && out->get_port_type() == port && out->fanout_count() != 0) ++n;
  }
  return n;
}

}  // namespace

// Counts in one flattened walk, so atoms inside blackbox contents are included. The two placed
// figures depend on the current device: without one, no site is found and they stay 0, while the
// other figures are unaffected.
NETLIST_COUNTS count_netlist(const CDB_ATOM_NETLIST& netlist) {
  NETLIST_COUNTS c;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_DIE_INFO* die = device != nullptr ? device->get_die_info() : nullptr;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    ++c.atoms;
    // Not every atom type has this flag, so the code asks whether the bit is legal before testing
    // it.
    const bool virtual_pin = atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    c.virtual_pins += virtual_pin ? 1 : 0;
    const DEV_PLACE_BLOCK* site = die != nullptr && atom->is_placed() ? die->get_block(atom->get_location_index()) : nullptr;
    if (atom->is_lcell_comb()) {
      (is_chain_cell(atom) ? c.carry_cells : c.luts) += 1;
      // A virtual pin's cell is still counted among luts or carry_cells above; only the placed
      // figure leaves it out.
      c.placed_logic_cells += site != nullptr && !virtual_pin ? 1 : 0;
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
        // Counts outputs, not cells: a cell whose sum and carry outputs are both read adds 2.
        c.driving_logic_outputs += !out->is_empty_slot() && out->fanout_count() != 0 ? 1 : 0;
      }
    }
    if (atom->is_ff()) {
      ++c.registers;
      c.placed_lab_registers += site != nullptr && site->phys_impl != ZELO_FF ? 1 : 0;
    }
    if (atom->is_io_pad()) {
      // The two tests are independent, so a pad used in both directions adds to both figures and
      // pins() counts it twice.
      if (connected_outputs(atom, DB_PAD_OUT) != 0) ++c.input_pins;
      if (connected_inputs(atom, DB_PAD_OBUF_IN) != 0) ++c.output_pins;
    }
    if (atom->is_ram()) {
      ++c.ram_blocks;
      // Port B is taken as the read port first. Only when none of its data outputs is connected
      // does port A give both figures, so outputs and addresses come from the same port.
      int words_bits = connected_inputs(atom, DB_IPORT_PORT_B_ADDRESS);
      int outs = connected_outputs(atom, DB_PORT_B_DATA_OUT);
      if (outs == 0) {
        outs = connected_outputs(atom, DB_PORT_A_DATA_OUT);
        words_bits = connected_inputs(atom, DB_PORT_A_ADDRESS);
      }
      // Eight connected outputs with ten address inputs give 8 << 10 = 8192 bits. The cast comes
      // before the shift so that the shift is done in long.
      c.ram_bits += static_cast<long>(outs) << words_bits;
    }
  }
  return c;
}

// Blanks before the number are skipped and commas inside it ignored; anything else ends the scan.
// "  12 %" gives 12, while "<1" and "-5" give -1 because another character comes before the first
// digit.
long leading_number(const std::string& text) {
  long value = 0;
  bool any = false;
  for (const char ch : text) {
    // isdigit takes the value of an unsigned char; a plain char may be negative for text beyond
    // ASCII.
    if (std::isdigit(static_cast<unsigned char>(ch)) != 0) {
      value = value * 10 + (ch - '0');
      any = true;
    } else if (ch == ',' && any) {
      continue;
    } else if (any || (ch != ' ' && ch != '\t')) {
      break;
    }
  }
  return any ? value : -1;
}

const char* kind_name(STAGE_DESIGN::KIND kind) { return kind == STAGE_DESIGN::EXAMPLE ? "Example" : "Generated"; }

// The directory is remembered before the generator runs, so a failure is not tried again: later
// calls return the same error and an empty path. On success *error is overwritten with an empty
// string, so the pointer must not be null.
fs::path generated_project(std::string* error) {
  static platform::test::SCOPED_TEMP_DIR* s_temp = nullptr;
  static std::string s_error;
  if (s_temp == nullptr) {
    // Lives to the end of the program: every test copies from it.
    s_temp = new platform::test::SCOPED_TEMP_DIR("korvan_stages_generated");
    platform::test::make_generated_project(s_temp->dir() / "generated", "generated",
                                           "--stages " + std::to_string(STAGE_DESIGN::k_generated_stages) +
                                               " --rams " + std::to_string(STAGE_DESIGN::k_generated_rams),
                                           &s_error);
  }
  *error = s_error;
  return s_error.empty() ? s_temp->dir() / "generated" : fs::path();
}

// Takes down the shared state that open() set up, so that the next STAGE_DESIGN can attach its own
// facade. It also runs after an open() that stopped halfway, when m_facade may be null.
STAGE_DESIGN::~STAGE_DESIGN() {
  ACF_MANAGER::get_acf_manager()->close_project();
  m_facade.reset();
  KHD_ROOT::get().detach();
}

namespace {

// Sends every atom line of a snapshot's netlist text through `edit` and sets the text's new length in
// its "netlist N" record. The writer puts the record last and each atom on a line of its own.
bool edit_snapshot(const fs::path& path, const STAGE_DESIGN::ATOM_EDIT& edit, std::string* error) {
  const std::string text = platform::test::read_all(path.string());
  // Searches from the end because the record is the last one. The newline in the pattern makes it
  // match only at the start of a line, and the netlist text begins after that line's own end.
  const size_t record = text.rfind("\nnetlist ");
  const size_t start = record == std::string::npos ? std::string::npos : text.find('\n', record + 1);
  if (start == std::string::npos) {
    *error = path.string() + ": no netlist record";
    return false;
  }
  std::string netlist;
  size_t at = start + 1;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Keeps the newline with its line; a last line without one runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    // rfind with position 0 tests for a prefix only. Lines that do not begin an atom are copied
    // unchanged.
    if (line.rfind("{\"id\":", 0) == 0) {
      // An atom: "{...}," or "{...}" and the line end.
      size_t close = line.find_last_of('}');
      // The comma after an atom is not part of its JSON, so parsing stops at the last brace and
      // the remainder is put back after the edit.
      boost::json::object atom = boost::json::parse(std::string_view(line).substr(0, close + 1)).as_object();
      edit(atom);
      line = boost::json::serialize(atom) + line.substr(close + 1);
    }
    netlist += line;
    at = end;
  }
  // The record states the netlist's length in bytes, which the edits change: taking 5 bytes out of
  // a 120-byte text must turn "netlist 120" into "netlist 115".
  platform::test::write_all(path.string(),
                            text.substr(0, record + 1) + "netlist " + std::to_string(netlist.size()) + "\n" + netlist);
  return true;
}

}  // namespace

// Meant to be called once per object: the copy does not overwrite, so a second call for the same
// project would throw on the files already there. After a false return, error() tells which step
// stopped.
bool STAGE_DESIGN::open(KIND kind, const ATOM_EDIT& edit) {
  fs::path source;
  std::string revision;
  if (kind == EXAMPLE) {
    source = fs::path(platform::test::source_root()) / "examples" / "sampler";
    revision = "sampler";
  } else {
    source = generated_project(&m_error);
    if (source.empty()) return false;
    revision = "generated";
  }
  m_dir = m_temp.dir() / revision;
  fs::copy(source, m_dir, fs::copy_options::recursive);
  if (edit) {
    // The edits must be on disk before the facade opens the copy and load_design reads the
    // snapshot.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir / "db")) {
      if (entry.path().extension() == ".kdb" && !edit_snapshot(entry.path(), edit, &m_error)) return false;
    }
  }
  m_facade = CMP_FACADE::open(m_dir.string(), revision, "", &m_error);
  if (!m_facade) return false;
  if (!KHD_ROOT::get().attach_facade(m_facade.get())) {
    m_error = "the design root refused the facade";
    return false;
  }
  KHD_DESIGN* design = KHD_ROOT::get().open_design("");
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  if (!db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &m_error)) return false;
  // The name tree comes from the loaded state, so the facade can only be given it after
  // load_design has succeeded.
  m_facade->set_hdb(design->get_current_state()->get_hdb(), 0);
  if (chip() == nullptr || chip()->get_atom_netlist() == nullptr) {
    m_error = "the snapshot holds no netlist";
    return false;
  }
  // The family the settings assign, as the console program takes it.
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  // The family comes from the settings and the part from the loaded chip. The chip then gets both
  // the assigned family and the base family derived from it, so chip and facade agree before a
  // stage runs.
  if (!m_facade->get_assigned_family(&family, &m_error)) return false;
  m_facade->set_family(family);
  m_facade->set_part(chip()->get_part_enum());
  chip()->set_base_family_enum(DEV_FAMILY_MANAGER().get_base_family_enum(family));
  chip()->set_user_family_enum(family);
  return true;
}

CDB_ATOM_NETLIST* STAGE_DESIGN::netlist() const { return chip()->get_atom_netlist(); }

HDB_NAMESPACE* STAGE_DESIGN::names() const { return netlist()->get_namespace(); }

}  // namespace stages_test
