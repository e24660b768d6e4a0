// The netlist passes on designs loaded from disk, whose atoms carry only what their definitions
// require (pads without a direction mark or reserved-pin kind, output buffers without an open-drain
// setting): the results report, virtual IO creation, removal and restoration, unused pins, the name
// check and the invert fix-up, each checked against counts this test makes by walking the netlist.
// The bundled example always, and a small generated project for the virtual IO round trip; any project
// of tools/gen_example_project too when KORVAN_TEST_PROJECT names its directory (the revision is the
// directory's name).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "cut_lcell_util.h"
#include "cut_msg_factories.h"
#include "cut_post_syn_util.h"
#include "cut_virtual_io_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/passes/passes_fixture.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

std::string name_of(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  return name != nullptr ? name->get_short_hpath() : atom->get_name().str();
}

template <typename MESSAGE>
std::string text_of(MESSAGE* message) {
  std::unique_ptr<MESSAGE> owned(message);
  return owned->get_text();
}

// What a pin reads or drives, in this test's own terms: the atom and port of its signal's source and
// whether the way in inverts it.
struct SIGNAL {
  std::string source;
  bool inverted = false;
  bool operator==(const SIGNAL&) const = default;
};

// The design's pins as this test sees them: a pad is an input when its output feeds an input buffer,
// an output when an output buffer drives it.
struct PINS {
  std::vector<CDB_ATOM_NODE*> inputs, outputs;
  // Per output pad's name: what its buffer's data input reads.
  std::map<std::string, SIGNAL> driven;
};

SIGNAL signal_of(const CDB_ATOM_ITERM* iterm) {
  SIGNAL s;
  s.inverted = iterm->is_inverted();
  if (const CDB_ATOM_OTERM* source = iterm->get_source()) {
    s.source = name_of(source->get_my_node()) + ":" + std::to_string(source->get_port_type());
  } else {
    s.source = iterm->is_vcc() ? "vcc" : iterm->is_gnd() ? "gnd" : "open";
  }
  return s;
}

PINS pins_of(CDB_ATOM_NETLIST& netlist) {
  PINS pins;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_io_pad()) continue;
    if (const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_PAD_OUT, 0)) {
      for (const CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(out)) {
        if (sink->get_my_node()->is_io_ibuf()) {
          pins.inputs.push_back(atom);
          break;
        }
      }
    }
    const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
    const CDB_ATOM_OTERM* buf_out = in != nullptr ? in->get_source() : nullptr;
    if (buf_out != nullptr && buf_out->get_my_node()->is_io_obuf()) {
      pins.outputs.push_back(atom);
      const CDB_ATOM_ITERM* data = buf_out->get_my_node()->get_input_term_by_type(DB_OBUF_IN, 0);
      pins.driven[name_of(atom)] = data != nullptr ? signal_of(data) : SIGNAL{"none", false};
    }
  }
  return pins;
}

class PassesOnLoadedDesign : public testing::Test {
 protected:
  void SetUp() override {
    platform::cfg_clear_overrides();
    std::string error;
    const char* project = std::getenv("KORVAN_TEST_PROJECT");
    if (!m_generator_args.empty()) {
      m_facade = platform::test::open_generated_project(m_temp.dir(), m_generator_args, &error);
    } else if (project != nullptr && *project != '\0') {
      const fs::path source(project);
      m_facade = platform::test::open_project_copy(source, source.filename().string(), m_temp.dir(), &error);
    } else {
      m_facade = platform::test::open_example_copy(m_temp.dir(), &error);
      m_example = true;
    }
    ASSERT_TRUE(m_facade) << error;
    CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(m_facade.get());
    ASSERT_NE(chip, nullptr);
    m_netlist = chip->get_atom_netlist();
    ASSERT_NE(m_netlist, nullptr);
    // As a compilation stage meets it: the facade knows the design's family.
    ASSERT_TRUE(m_facade->get_assigned_family(&m_family, &error)) << error;
    m_facade->set_family(m_family);
    m_cga = std::make_unique<platform::CGA_SCOPED_FAMILY>(m_family);
    m_ns = m_netlist->get_namespace();
    ASSERT_NE(m_ns, nullptr);
  }
  void TearDown() override {
    m_cga.reset();
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
    platform::cfg_clear_overrides();
  }

  void assign_virtual(const std::vector<CDB_ATOM_NODE*>& pins) {
    for (const CDB_ATOM_NODE* pin : pins) passes_test::assign_virtual_pin(m_ns, name_of(pin));
  }
  std::vector<CDB_ATOM_NODE*> all_pins(const PINS& pins) {
    std::vector<CDB_ATOM_NODE*> all = pins.inputs;
    all.insert(all.end(), pins.outputs.begin(), pins.outputs.end());
    return all;
  }
  std::vector<std::string> errors() const { return m_capture.texts(MSG_TYPE_ERROR); }
  void virtual_io_round_trip();

  // Saves the design as a snapshot, reads it back and saves it again: the two payloads are equal,
  // and every output term that holds a name object holds, read back, that name's path as its text,
  // which names it in the loaded names. Returns how many terms held a name object.
  int expect_snapshot_keeps_term_names() {
    CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(m_facade.get());
    std::string saved, error;
    EXPECT_TRUE(platform::khd_snapshot_text("sampler", 2, *chip, *m_ns, &saved, &error)) << error;
    std::unique_ptr<KHD_DESIGN_STATE> state;
    std::string revision;
    uint64_t id = 0;
    if (!platform::khd_parse_snapshot_text(saved, "sampler.2.kdb", &state, &revision, &id, &error)) {
      ADD_FAILURE() << error;
      return 0;
    }
    std::string again;
    EXPECT_TRUE(platform::khd_snapshot_text(revision, id, *state->get_chip_entry(), *state->get_hdb(), &again,
                                            &error))
        << error;
    EXPECT_TRUE(saved == again) << "a snapshot read back is written differently";
    std::vector<CDB_ATOM_NODE*> before, after;
    for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) before.push_back(atom);
    for (CDB_ATOM_NODE* atom : state->get_chip_entry()->get_atom_netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
      after.push_back(atom);
    }
    EXPECT_EQ(before.size(), after.size());
    int named = 0;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
      for (unsigned slot = 0; slot < before[i]->oterm_slot_count(); ++slot) {
        const HDB_INSTANCE_NAME* name = before[i]->oterm_slot(slot)->get_instance_name();
        if (name == nullptr) continue;
        ++named;
        const CDB_ATOM_OTERM* read = after[i]->oterm_slot(slot);
        const std::string text =
            read->get_name_index() != CDB_ATOM_OTERM::kNoName ? read->get_name().str() : "-";
        EXPECT_EQ(text, name->get_short_hpath()) << name_of(before[i]) << " output " << slot;
        EXPECT_NE(state->get_hdb()->find_name(text), nullptr) << text;
      }
    }
    return named;
  }

  // The options of the example's generator for a generated project; empty for the example.
  std::string m_generator_args;
  platform::SCOPED_CURRENT_DEVICE m_no_device;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_passes_loaded"};
  std::unique_ptr<CMP_FACADE> m_facade;
  bool m_example = false;  // the bundled example, not a project named by KORVAN_TEST_PROJECT
  CDB_ATOM_NETLIST* m_netlist = nullptr;
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
  HDB_NAMESPACE* m_ns = nullptr;
  std::unique_ptr<platform::CGA_SCOPED_FAMILY> m_cga;
  platform::SCOPED_INTERNAL_ERROR_THROW m_throws;
  platform::MSG_CAPTURE m_capture;
};

// A project of the example's generator, with several stages and RAMs.
class PassesOnGeneratedDesign : public PassesOnLoadedDesign {
 protected:
  void SetUp() override {
    m_generator_args = "--stages 20 --rams 6";
    PassesOnLoadedDesign::SetUp();
  }
};

TEST_F(PassesOnLoadedDesign, ResultsReportCountsWhatTheDesignHolds) {
  const PINS pins = pins_of(*m_netlist);
  ASSERT_FALSE(pins.inputs.empty());
  ASSERT_FALSE(pins.outputs.empty());
  int atoms = 0, buffers = 0, lcells = 0, rams = 0, feeding_register = 0;
  std::vector<std::string> unused;
  for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    ++atoms;
    buffers += atom->is_io_ibuf() || atom->is_io_obuf() ? 1 : 0;
    rams += atom->is_ram() || atom->is_lutram() ? 1 : 0;
    if (atom->is_ff()) ++lcells;
    if (!atom->is_lcell_comb()) continue;
    // A logic cell whose one use is a register's data input is no resource of its own; a carry
    // cell's carry out into the next cell of its chain is no such use (the cell sits with its
    // register, the carry runs along the chain).
    int uses = 0;
    const CDB_ATOM_ITERM* only = nullptr;
    for (const CDB_ATOM_OTERM* out : oterms(atom)) {
      if (out->get_port_type() == DB_CARRY_OUT && out->fanout_count() <= 1) continue;
      for (const CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(out)) {
        ++uses;
        only = sink;
      }
    }
    if (uses == 1 && only->get_my_node()->is_ff() && only->get_port_type() == DB_DATA_IN) {
      ++feeding_register;
    } else {
      ++lcells;
    }
  }
  for (const CDB_ATOM_NODE* pad : pins.inputs) {
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pad, nullptr);
    bool drives = false;
    for (const CDB_ATOM_OTERM* out : oterms(buffer)) drives |= out->has_fanout(CDB_TRAVERSE::FLATTEN);
    if (!drives) unused.push_back(name_of(pad));
  }
  if (m_example) {
    // The example's 80 LUTs and 24 carry cells (its counter and the adder of stage 3) each feed one
    // register: the report counts its 120 registers and nothing beside them.
    EXPECT_EQ(feeding_register, 104);
    EXPECT_EQ(lcells, 120);
  }
  cut_report_results(m_netlist, m_family, true);
  EXPECT_TRUE(errors().empty()) << errors().front();
  RecordProperty("atoms", atoms);
  RecordProperty("resources", atoms - buffers - feeding_register);
  RecordProperty("logic_cells", lcells);
  const std::vector<std::string> texts = m_capture.texts(MSG_TYPE_INFO);
  const std::vector<std::string> expected = {
      text_of(make_ICUT_CUT_TM_SUMMARY(atoms - buffers - feeding_register)),
      text_of(make_ICUT_CUT_TM_IPINS(static_cast<int>(pins.inputs.size()))),
      text_of(make_ICUT_CUT_TM_OPINS(static_cast<int>(pins.outputs.size()))),
      text_of(make_ICUT_CUT_TM_LCELLS(lcells)),
      text_of(make_ICUT_CUT_TM_RAMS(rams)),
  };
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(m_capture.texts(MSG_TYPE_WARNING).size(), unused.empty() ? 0u : unused.size() + 1);
}

// Every pin made virtual, the cells replaced by real IOs and put back: each cell stands where its
// pin stood, every output pin drives after removal exactly the signal it drove before creation, and
// restoration gives back the netlist that creation left. Snapshots saved with the cells in and with
// the real IOs back keep every output term's name.
void PassesOnLoadedDesign::virtual_io_round_trip() {
  const PINS before = pins_of(*m_netlist);
  const int pin_count = static_cast<int>(before.inputs.size() + before.outputs.size());
  // What each input buffer drove.
  std::map<std::string, std::vector<const CDB_ATOM_ITERM*>> fed;
  for (CDB_ATOM_NODE* pad : before.inputs) {
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pad, nullptr);
    for (const CDB_ATOM_OTERM* out : oterms(buffer)) {
      for (const CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(out)) fed[name_of(pad)].push_back(sink);
    }
  }
  assign_virtual(all_pins(before));
  CUT_VIRTUAL_IO_UTIL vio(m_family);
  ASSERT_EQ(vio.create_virtual_ios(m_family, m_netlist, m_ns, nullptr, nullptr), pin_count);
  EXPECT_TRUE(errors().empty()) << errors().front();
  std::string problem;
  ASSERT_TRUE(m_netlist->verify(&problem)) << problem;

  std::vector<CDB_ATOM_NODE*> cells;
  for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    EXPECT_FALSE(atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf()) << name_of(atom);
    if (!atom->is_lcell_comb() || !atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) continue;
    cells.push_back(atom);
    const std::string name = name_of(atom);
    if (auto it = fed.find(name); it != fed.end()) {
      // An input cell drives constant zero into every sink its buffer drove.
      EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(atom), 0u) << name;
      std::vector<const CDB_ATOM_ITERM*> now;
      for (const CDB_ATOM_OTERM* out : oterms(atom)) {
        for (const CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(out)) now.push_back(sink);
      }
      EXPECT_EQ(now, it->second) << name;
    } else {
      // An output cell reads its buffer's data on data input C, through its mask.
      ASSERT_EQ(before.driven.count(name), 1u) << name;
      const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(DB_DATA_C, 0);
      ASSERT_NE(data, nullptr) << name;
      EXPECT_EQ(signal_of(data).source, before.driven.at(name).source) << name;
    }
  }
  EXPECT_EQ(static_cast<int>(cells.size()), pin_count);
  // Each cell's output holds the cell's name, and a snapshot saved now keeps it.
  const int named_after_create = expect_snapshot_keeps_term_names();
  EXPECT_GE(named_after_create, pin_count);
  RecordProperty("virtual_cells", pin_count);
  RecordProperty("named_terms_after_create", named_after_create);
  const std::string after_create = platform::cdb_netlist_to_json(*m_netlist);

  ASSERT_TRUE(vio.remove_virtual_ios(m_netlist));
  ASSERT_TRUE(m_netlist->verify(&problem)) << problem;
  const PINS real = pins_of(*m_netlist);
  // Each real IO is a pad of the cell's name and a buffer named below it.
  for (CDB_ATOM_NODE* cell : cells) {
    const CDB_ATOM_NODE* buffer = vio.get_real_io(cell);
    ASSERT_NE(buffer, nullptr) << name_of(cell);
    EXPECT_EQ(name_of(buffer), name_of(cell) + (fed.count(name_of(cell)) != 0 ? "|input" : "|output"));
  }
  EXPECT_EQ(real.inputs.size(), before.inputs.size());
  EXPECT_EQ(real.driven, before.driven);
  // The real IOs' outputs are named, and a snapshot keeps their names.
  const int named_after_removal = expect_snapshot_keeps_term_names();
  EXPECT_GE(named_after_removal, pin_count);
  RecordProperty("named_terms_after_removal", named_after_removal);
  int inverted = 0;
  for (const auto& [name, signal] : before.driven) inverted += signal.inverted ? 1 : 0;
  RecordProperty("inverted_outputs", inverted);

  vio.add_back_virtual_ios(m_netlist);
  ASSERT_TRUE(m_netlist->verify(&problem)) << problem;
  EXPECT_EQ(platform::cdb_netlist_to_json(*m_netlist), after_create);
}

TEST_F(PassesOnLoadedDesign, VirtualIoRoundTripKeepsEveryPinsSignal) {
  virtual_io_round_trip();
}
TEST_F(PassesOnGeneratedDesign, VirtualIoRoundTripKeepsEveryPinsSignal) {
  virtual_io_round_trip();
}

// One output pad that lost its buffer, met after pins the pass would accept: the pass reports it by
// name and leaves the netlist byte for byte as it was.
TEST_F(PassesOnLoadedDesign, VirtualIoPassRefusedHalfWayChangesNothing) {
  const PINS pins = pins_of(*m_netlist);
  ASSERT_GE(pins.outputs.size(), 2u);
  CDB_ATOM_NODE* last = pins.outputs.back();
  CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(last, nullptr);
  const std::string lone = name_of(last);
  m_netlist->remove_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return atom == buffer; });
  assign_virtual(all_pins(pins));
  const std::string before = platform::cdb_netlist_to_json(*m_netlist);
  CUT_VIRTUAL_IO_UTIL vio(m_family);
  EXPECT_EQ(vio.create_virtual_ios(m_family, m_netlist, m_ns, nullptr, nullptr), 0);
  EXPECT_EQ(platform::cdb_netlist_to_json(*m_netlist), before);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("\"" + lone + "\""), std::string::npos) << errors().front();
  EXPECT_NE(errors().front().find("an output pad without an output buffer"), std::string::npos) << errors().front();
}

// Unused pins and the name check run to the end and leave a design alone that has no unused input
// pin and no shared name.
TEST_F(PassesOnLoadedDesign, UnusedPinsAndNamesLeaveASoundDesignAlone) {
  const std::string before = platform::cdb_netlist_to_json(*m_netlist);
  cut_remove_unused_pins(m_netlist);
  cut_sanity_check_atom_names(m_netlist);
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(platform::cdb_netlist_to_json(*m_netlist), before);
}

// The invert fix-up gives every LUT data input tied to VCC one new VCC cell, and changes nothing else
// on a design without inverted inputs.
TEST_F(PassesOnLoadedDesign, InvertFixUpDrivesTheVccDataInputsFromOneCell) {
  std::vector<CDB_ATOM_ITERM*> vcc_data;
  int atoms = 0, inverted = 0;
  for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    ++atoms;
    for (CDB_ATOM_ITERM* iterm : iterms(atom)) {
      inverted += iterm->is_inverted() ? 1 : 0;
      const int port = iterm->get_port_type();
      if (atom->is_lcell_comb() && port >= DB_DATA_A && port <= DB_DATA_A + 7 && iterm->is_vcc()) {
        vcc_data.push_back(iterm);
      }
    }
  }
  ASSERT_EQ(inverted, 0);
  cut_fix_programmable_inverts(m_facade.get(), m_netlist, false, nullptr);
  EXPECT_TRUE(errors().empty()) << errors().front();
  int after = 0;
  for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) after += atom ? 1 : 0;
  EXPECT_EQ(after, atoms + (vcc_data.empty() ? 0 : 1));
  const CDB_ATOM_OTERM* cell_out = nullptr;
  for (const CDB_ATOM_ITERM* iterm : vcc_data) {
    ASSERT_NE(iterm->get_source(), nullptr);
    EXPECT_FALSE(iterm->is_inverted());
    if (cell_out == nullptr) cell_out = iterm->get_source();
    EXPECT_EQ(iterm->get_source(), cell_out);
  }
  if (cell_out != nullptr) {
    EXPECT_NE(cell_out->get_instance_name(), nullptr);
    EXPECT_GE(expect_snapshot_keeps_term_names(), 1);
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(cell_out->get_my_node()), ~std::uint64_t{0});
    EXPECT_NE(name_of(cell_out->get_my_node()).find("|~KORVAN_CREATED_VCCI"), std::string::npos)
        << name_of(cell_out->get_my_node());
  }
}

}  // namespace
