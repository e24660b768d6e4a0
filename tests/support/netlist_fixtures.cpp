// The netlist builder of the tests and the loader of the example netlist files.
#include "tests/support/netlist_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/test_files.h"

namespace platform::test {

namespace {

// Builds atom netlists through one thin layer over the netlist's own create, connect and tie
// calls, and finds and reads the JSON fixtures. The wiring and tie calls that take an atom and a
// port resolve them through in() and out(), which throw on a missing term, so a mistyped port
// stops the test before the netlist is touched. A builder either owns its root netlist or only
// points at one, and child() gives the second kind for working inside a blackbox.
std::string port_text(DB_INPUT_PORT_TYPE port, unsigned short index) {
  const char* name = dsym_enum_to_string(port);
  // An enum value without a name is shown as its number. The temporary string behind c_str() lives
  // to the end of the full expression, by which time its text has been copied.
  return std::string(name ? name : std::to_string(port).c_str()) + "[" + std::to_string(index) + "]";
}

std::string port_text(DB_OUTPUT_PORT_TYPE port, unsigned short index) {
  const char* name = dsym_enum_to_string(port);
  return std::string(name ? name : std::to_string(port).c_str()) + "[" + std::to_string(index) + "]";
}

}  // namespace

// m_netlist is taken from m_owned, so m_owned has to be initialized first, as the member order
// ensures. The raw pointer stays set after release(), so the builder can go on being used while
// the released netlist lives.
NETLIST_BUILDER::NETLIST_BUILDER(const std::string& name)
    : m_owned(std::make_unique<CDB_ATOM_NETLIST>(name)), m_netlist(m_owned.get()) {}

// m_owned stays null here, so the caller must keep the netlist alive for as long as the builder is
// used.
NETLIST_BUILDER::NETLIST_BUILDER(CDB_ATOM_NETLIST& netlist) : m_netlist(&netlist) {}

CDB_ATOM_NODE* NETLIST_BUILDER::lut(const std::string& name, unsigned inputs) {
  static constexpr DB_INPUT_PORT_TYPE k_data[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C,
                                                  DB_DATA_D, DB_DATA_E, DB_DATA_F};
  // Checked before the loop because k_data has six entries: a count of 7 would read past its end.
  if (inputs < 1 || inputs > 6)
    throw std::logic_error("a LUT has 1 to 6 inputs, not " + std::to_string(inputs));
  std::vector<CDB_IPORT_SLOT> in;
  // Each data input is a port type of its own at index 0, so 3 inputs give A[0], B[0] and C[0],
  // not one port with three indexes.
  for (unsigned i = 0; i < inputs; ++i) in.push_back({k_data[i], 0});
  return atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, in, {{DB_COMB_OUT, 0}});
}

CDB_ATOM_NODE* NETLIST_BUILDER::ff(const std::string& name) {
  return atom(CDB_ATOM_DRAVON_FF_ENUM, name, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}},
              {{DB_REG_OUT, 0}});
}

CDB_ATOM_NODE* NETLIST_BUILDER::atom(CDB_ATOM_TYPE type, const std::string& name,
                                     const std::vector<CDB_IPORT_SLOT>& in,
                                     const std::vector<CDB_OPORT_SLOT>& out) {
  return m_netlist->create_atom(type, name, in, out);
}

CDB_ATOM_BLACKBOX* NETLIST_BUILDER::box(const std::string& name, const std::vector<CDB_IPORT_SLOT>& in,
                                        const std::vector<CDB_OPORT_SLOT>& out) {
  return m_netlist->create_blackbox(name, in, out);
}

NETLIST_BUILDER NETLIST_BUILDER::child(CDB_ATOM_BLACKBOX* box, const std::string& name, bool flattenable) {
  // The child is created through the netlist that holds the box, not through m_netlist. The
  // returned builder does not own it.
  return NETLIST_BUILDER(*box->get_parent_netlist()->create_child_netlist(box, name, flattenable));
}

CDB_ATOM_ITERM* NETLIST_BUILDER::in(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
  CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, index);
  if (term == nullptr) throw std::logic_error(atom->get_name() + " has no input " + port_text(port, index));
  return term;
}

CDB_ATOM_OTERM* NETLIST_BUILDER::out(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
  CDB_ATOM_OTERM* term = atom->get_output_term_by_type(port, index);
  if (term == nullptr) throw std::logic_error(atom->get_name() + " has no output " + port_text(port, index));
  return term;
}

CDB_ATOM_OTERM* NETLIST_BUILDER::inside(CDB_ATOM_BLACKBOX* box, DB_INPUT_PORT_TYPE port,
                                        unsigned short index) {
  const CDB_ATOM_ITERM* outer = in(box, port, index);
  // The slot number is the distance from the box's first input term, which relies on input terms
  // lying next to each other in slot order. The third term, for example, gives slot 2.
  const unsigned slot = static_cast<unsigned>(outer - box->iterm_slot(0));
  CDB_ATOM_BOUNDARY_PORT* boundary = box->get_input_boundary(slot);
  if (boundary == nullptr)
    throw std::logic_error(box->get_name() + " has no boundary port for " + port_text(port, index));
  // The boundary port stands for the box input on the inner side, so the signal leaves it there
  // through its single-slot output, which is what inner atoms are wired from.
  return boundary->oterm_slot(0);
}

CDB_ATOM_ITERM* NETLIST_BUILDER::inside(CDB_ATOM_BLACKBOX* box, DB_OUTPUT_PORT_TYPE port,
                                        unsigned short index) {
  const CDB_ATOM_OTERM* outer = out(box, port, index);
  // The output's slot is found by comparing term addresses slot by slot. A matching slot without a
  // boundary port does not return, so the loop runs out and the throw below reports it.
  for (unsigned slot = 0; slot < box->oterm_slot_count(); ++slot) {
    if (box->oterm_slot(slot) != outer) continue;
    if (CDB_ATOM_BOUNDARY_PORT* boundary = box->get_output_boundary(slot)) return boundary->iterm_slot(0);
  }
  throw std::logic_error(box->get_name() + " has no boundary port for " + port_text(port, index));
}

void NETLIST_BUILDER::wire(CDB_ATOM_OTERM* from, CDB_ATOM_ITERM* to) {
  m_netlist->connect(from, to);
}

void NETLIST_BUILDER::wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE out_port, CDB_ATOM_NODE* to,
                           DB_INPUT_PORT_TYPE in_port, unsigned short out_index, unsigned short in_index) {
  // Both terms are looked up before anything is connected, so a missing port on either side throws
  // and leaves the netlist unchanged.
  wire(out(from, out_port, out_index), in(to, in_port, in_index));
}

void NETLIST_BUILDER::wire(CDB_ATOM_OTERM* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE in_port,
                           unsigned short in_index) {
  wire(from, in(to, in_port, in_index));
}

void NETLIST_BUILDER::wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE out_port, CDB_ATOM_ITERM* to) {
  wire(out(from, out_port), to);
}

void NETLIST_BUILDER::vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
  m_netlist->tie_constant(in(atom, port, index), true);
}

void NETLIST_BUILDER::gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
  m_netlist->tie_constant(in(atom, port, index), false);
}

std::string test_data_dir() {
  const char* dir = std::getenv("KORVAN_TEST_DATA");
  // A variable that is set but empty counts as unset, which avoids paths that start at
  // "/netlists".
  return dir != nullptr && *dir != '\0' ? std::string(dir) : platform::test::source_root() + "/tests/data";
}

std::string netlist_text_of(const std::vector<std::string>& atoms) {
  std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)";
  // A comma follows each atom but the last, since JSON allows no trailing one: two atoms give
  // "\nA,\nB". The atom texts go in as they are, so each must already be valid JSON.
  for (size_t i = 0; i < atoms.size(); ++i) text += "\n" + atoms[i] + (i + 1 < atoms.size() ? "," : "");
  return text + "\n]}}\n";
}

std::string fixture_path(const std::string& name) {
  return test_data_dir() + "/netlists/" + name + ".json";
}

std::unique_ptr<CDB_ATOM_NETLIST> load_fixture(const std::string& name) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  if (!cdb_read_netlist_file(fixture_path(name), &netlist, &error)) {
    ADD_FAILURE() << "fixture " << name << ": " << error;
    return nullptr;
  }
  return netlist;
}

}  // namespace platform::test
