// Every stage of a compilation over designs users have: the bundled example project and a generated
// project, each loaded from disk. The stages run in the order a compilation runs them (legality and
// the post-synthesis passes, parameter lists and equations, dumps, the subgraph documents, the
// reports), each to its end without an internal error, and their figures are checked against counts
// made here by walking the netlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cut_atom_dumper.h"
#include "cut_atom_io_assignment_legality.h"
#include "cut_atom_legality.h"
#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_eqn_util.h"
#include "cut_parameter_util.h"
#include "cut_post_syn_util.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_assignment.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_seu_panel.h"
#include "cut_rpt_utility.h"
#include "cut_util.h"
#include "cut_virtual_io_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"
#include "tests/atomkit/stages/stages_fixture.h"
#include "tests/atomkit/subgraph/subgraph_documents.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/test_files.h"

namespace {

using stages_test::count_netlist;
using stages_test::leading_number;
using stages_test::NETLIST_COUNTS;
using stages_test::STAGE_DESIGN;
namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
namespace fs = std::filesystem;

// The messages of `id_name` that were posted (sub-messages included).
std::vector<const platform::MSG_RECORD*> posted(const platform::MSG_CAPTURE& capture, const std::string& id_name) {
  std::vector<const platform::MSG_RECORD*> out;
  for (const platform::MSG_RECORD& r : capture.messages())
    if (r.id_name == id_name) out.push_back(&r);
  return out;
}

std::vector<std::string> error_texts(const platform::MSG_CAPTURE& capture) {
  std::vector<std::string> out;
  for (const platform::MSG_RECORD& r : capture.messages())
    if (r.type == MSG_TYPE_ERROR) out.push_back(r.line());
  return out;
}

// Runs the stages one after another; each one that ends in an internal error is a failure naming
// the stage, and the next stage still runs.
class STAGE_RUNNER {
 public:
  explicit STAGE_RUNNER(const char* design) : m_design(design) {}
  void run(const char* stage, const std::function<void()>& body) {
    SCOPED_TRACE(std::string(m_design) + ": " + stage);
    try {
      body();
    } catch (const platform::internal_error& e) {
      ADD_FAILURE() << m_design << ": stage \"" << stage << "\" ended in the internal error \"" << e.text()
                    << "\" (" << e.module() << ")";
    }
  }

 private:
  const char* m_design;
};

// A netlist's logic cells that exist only to feed one register's data input (the results report
// counts them with the register, as one logic cell): the cell's value, its combinational output or a
// carry cell's sum, feeds that input and nothing else. A carry cell's carry output is not its value.
int luts_feeding_only_a_register(const CDB_ATOM_NETLIST& netlist) {
  int n = 0;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_lcell_comb()) continue;
    int values = 0;
    const CDB_ATOM_OTERM* value = nullptr;
    for (const DB_OUTPUT_PORT_TYPE port : {DB_COMB_OUT, DB_SUM_OUT}) {
      const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(port, 0);
      if (out == nullptr || out->fanout_count() == 0) continue;
      ++values;
      value = out;
    }
    if (values != 1 || value->fanout_count() != 1) continue;
    const CDB_ATOM_ITERM* sink = value->get_first_fanout(CDB_TRAVERSE::RAW);
    n += sink != nullptr && sink->get_my_node()->is_ff() && sink->get_port_type() == DB_DATA_IN ? 1 : 0;
  }
  return n;
}

// The subgraph import keeps every written path and names the outputs that had no name: the
// re-exported document is the first one apart from those generated names.
void expect_same_document(const std::string& first, const std::string& second) {
  const std::string& a = first;
  const std::string b = cut_subgraph_test::document_without_generated_names(second);
  const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(differ.first == a.end()) << "the documents differ at byte " << differ.first - a.begin() << ": \""
                                       << a.substr(static_cast<size_t>(differ.first - a.begin()), 80)
                                       << "\" against \""
                                       << b.substr(static_cast<size_t>(differ.second - b.begin()), 80) << "\"";
}

// The summary-panel value of `key` as a number (-1 without the row).
long summary_number(const RDB_FOLDER_OBJECT& folder, const std::string& panel, const std::string& key) {
  const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary(panel);
  if (summary == nullptr) return -1;
  const std::string* value = summary->get_data(key);
  return value == nullptr ? -1 : leading_number(*value);
}

// The column titled `name`; -1 without one. Titles are matched whole: "ALMs" is not "ALMs needed".
int column_of(const RDB_TABLE_OBJECT& table, const std::string& name) {
  const RDB_ROW& header = table.get_header();
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i]->get_text() == name) return static_cast<int>(i);
  return -1;
}

// What a count of ALMs must lie within: each holds at most two LUTs (of up to five inputs, as these
// designs' are), and each one used holds at least one LUT or register.
void expect_plausible_alms(long alms, const NETLIST_COUNTS& counts) {
  EXPECT_GE(alms, (counts.logic_cells() + 1) / 2);
  EXPECT_LE(alms, counts.logic_cells() + counts.registers);
}

std::string header_text(const RDB_TABLE_OBJECT& table) {
  std::string text;
  for (const auto& cell : table.get_header()) text += "[" + cell->get_text() + "]";
  return text;
}

// The whole-design figure of a column of an entity table: its first row's total (a cell shows the
// total first, its own share after it in parentheses).
long first_row_number(const RDB_TABLE_OBJECT& table, const std::string& column) {
  const int c = column_of(table, column);
  if (c < 0 || table.get_rows().empty()) return -1;
  return leading_number(table.get_rows().front()[static_cast<size_t>(c)]->get_text());
}

class Stages : public testing::TestWithParam<STAGE_DESIGN::KIND> {
 protected:
  void TearDown() override {
    for (const char* name : {"cut_atom_dumper_force_text_dump", "cut_atom_dumper_sort_netlist_by_atom_hpath"})
      platform::cfg_clear_override(name);
    CUT_RPT_ATOM_LOCATIONS::unset_placer_stored_block_locations();
  }
};

TEST_P(Stages, EveryStageRunsToTheEndWithItsFigures) {
  STAGE_DESIGN design;
  ASSERT_TRUE(design.open(GetParam())) << design.error();
  CDB_ATOM_NETLIST* netlist = design.netlist();
  const DEV_FAMILY_ENUM family = design.family();
  platform::CGA_SCOPED_FAMILY cga(family);
  platform::MSG_CAPTURE capture;
  STAGE_RUNNER stage(stages_test::kind_name(GetParam()));
  const NETLIST_COUNTS loaded = count_netlist(*netlist);
  // The designs are what the checks below are about: pins, registers, LUTs and RAMs.
  ASSERT_GT(loaded.input_pins, 0);
  ASSERT_GT(loaded.output_pins, 0);
  ASSERT_GT(loaded.registers, 0);
  ASSERT_GT(loaded.luts, 0);
  ASSERT_GT(loaded.ram_blocks, 1);

  // ---- legality, as synthesis ends
  stage.run("legality of each atom", [&] {
    CUT_ATOM_LEGALITY checker(family);
    std::vector<std::string> illegal;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN))
      if (!checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER)) illegal.push_back(atom->get_name());
    EXPECT_TRUE(illegal.empty()) << illegal.size() << " illegal atoms, the first " << illegal.front();
  });
  stage.run("legality of the whole netlist", [&] {
    bool non_wysiwyg_failure = true;
    EXPECT_TRUE(cut_legality_check_atom_netlist(family, boost::none, netlist, &non_wysiwyg_failure, false, false, {}));
    EXPECT_FALSE(non_wysiwyg_failure);
  });
  EXPECT_TRUE(error_texts(capture).empty()) << error_texts(capture).front();
  capture.clear();

  // ---- the post-synthesis passes
  stage.run("results report", [&] {
    const NETLIST_COUNTS now = count_netlist(*netlist);
    const int absorbed = luts_feeding_only_a_register(*netlist);
    cut_report_results(netlist, family, true);
    const auto number_of = [&](const char* id) -> long {
      const auto found = posted(capture, id);
      return found.size() == 1 ? leading_number(found.front()->text.substr(std::string("Implemented ").size())) : -1;
    };
    EXPECT_EQ(number_of("ICUT_CUT_TM_IPINS"), now.input_pins);
    EXPECT_EQ(number_of("ICUT_CUT_TM_OPINS"), now.output_pins);
    EXPECT_EQ(number_of("ICUT_CUT_TM_LCELLS"), now.logic_cells() - absorbed + now.registers);
    EXPECT_EQ(number_of("ICUT_CUT_TM_RAMS"), now.ram_blocks);
    // Every atom but the buffers and the LUTs counted with their register.
    const int buffers = now.input_pins + now.output_pins;
    EXPECT_EQ(number_of("ICUT_CUT_TM_SUMMARY"), now.atoms - buffers - absorbed);
    // Every input pin of these designs drives logic.
    EXPECT_TRUE(posted(capture, "WCUT_CUT_UNNECESSARY_INPUT_PIN_HDR").empty());
  });
  stage.run("unused pins", [&] {
    const NETLIST_COUNTS before = count_netlist(*netlist);
    cut_remove_unused_pins(netlist);
    const NETLIST_COUNTS after = count_netlist(*netlist);
    EXPECT_EQ(after.atoms, before.atoms);
    EXPECT_EQ(after.pins(), before.pins());
  });
  stage.run("name sanity", [&] {
    cut_sanity_check_atom_names(netlist);
    // No atom name twice, and no output term named after another atom.
    std::map<std::string, const CDB_ATOM_NODE*> owner;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN))
      EXPECT_TRUE(owner.emplace(atom->get_name(), atom).second) << atom->get_name();
    int foreign = 0;
    std::string first;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
        if (out->is_empty_slot()) continue;
        const HDB_INSTANCE_NAME* name = out->get_instance_name();
        std::string text = name != nullptr ? name->get_short_hpath(HDB_HPATH_SHORT) : std::string();
        if (text.empty()) out->append_name_to(text);
        const auto it = owner.find(text);
        if (it != owner.end() && it->second != atom) {
          if (foreign++ == 0) first = text;
        }
      }
    }
    EXPECT_EQ(foreign, 0) << "the first: " << first;
  });
  stage.run("unique names", [&] {
    CDB_ATOM_NODE* lut = nullptr;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN))
      if (lut == nullptr && atom->is_lcell_comb()) lut = atom;
    ASSERT_NE(lut, nullptr);
    HDB_INSTANCE_NAME* a = cut_get_unique_synthesized_name(lut->get_instance_name(), "d");
    HDB_INSTANCE_NAME* b = cut_get_unique_synthesized_name(lut->get_instance_name(), "d");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      EXPECT_NE(atom->get_instance_name(), a);
      EXPECT_NE(atom->get_instance_name(), b);
    }
  });
  stage.run("invert fix-up", [&] {
    const NETLIST_COUNTS before = count_netlist(*netlist);
    cut_fix_programmable_inverts(design.facade(), netlist, false, nullptr);
    // No LUT data input keeps an inversion or a VCC tie: each reads a cell now.
    int left = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_lcell_comb()) continue;
      for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F}) {
        const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(port, 0);
        if (in != nullptr && (in->is_inverted() || in->is_vcc())) ++left;
      }
    }
    EXPECT_EQ(left, 0);
    const NETLIST_COUNTS after = count_netlist(*netlist);
    EXPECT_EQ(after.registers, before.registers);
    EXPECT_EQ(after.pins(), before.pins());
    EXPECT_GE(after.luts, before.luts);
  });
  stage.run("virtual IO creation, removal and restoration", [&] {
    // Three pins the user marks virtual: two outputs and an input.
    for (const char* pin : {"dout[0]", "dout[1]", "din[0]"})
      platform::test::add_assignment(design.names(), ACF_VAR_VIRTUAL_PIN, "ON", pin, "", ACF_SECTION_INDIVIDUAL_NODES);
    const NETLIST_COUNTS before = count_netlist(*netlist);
    CUT_VIRTUAL_IO_UTIL vio(family);
    EXPECT_EQ(vio.create_virtual_ios(family, netlist, design.names(), nullptr, nullptr), 3);
    EXPECT_TRUE(vio.last_legality_check_passed());
    const auto virtual_cells = [&] {
      int n = 0;
      for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN))
        n += atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO) ? 1 : 0;
      return n;
    };
    EXPECT_EQ(virtual_cells(), 3);
    EXPECT_EQ(count_netlist(*netlist).pins(), before.pins() - 3);
    ASSERT_TRUE(vio.remove_virtual_ios(netlist));
    EXPECT_EQ(count_netlist(*netlist).pins(), before.pins());
    vio.add_back_virtual_ios(netlist);
    EXPECT_EQ(virtual_cells(), 3);
    EXPECT_EQ(count_netlist(*netlist).pins(), before.pins() - 3);
  });
  EXPECT_TRUE(error_texts(capture).empty()) << error_texts(capture).front();
  capture.clear();

  const NETLIST_COUNTS counts = count_netlist(*netlist);

  // ---- parameter lists and equations
  stage.run("parameter lists", [&] {
    CUT_UTIL util(family, nullptr);
    CUT_PARAMETER_UTIL params(&util);
    int luts_with_mask = 0;
    int empty = 0;
    int empty_pads = 0;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      std::vector<CUT_ATOM_PARAMETER> list;
      params.get_parameter_list(atom, &list, true, true);
      // A pad's definition has no parameters: its list is empty; every other atom has settings.
      (atom->is_io_pad() ? empty_pads : empty) += list.empty() ? 1 : 0;
      if (atom->is_lcell_comb()) {
        luts_with_mask += std::any_of(list.begin(), list.end(), [](const CUT_ATOM_PARAMETER& p) {
          return p.get_name() == "lut_mask";
        });
      }
    }
    EXPECT_EQ(luts_with_mask, counts.logic_cells());
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(empty_pads, counts.pins());
  });
  stage.run("equations", [&] {
    std::ostringstream text;
    std::ostringstream html;
    cut_write_netlist_equations(*netlist, CUT_EQN_WRITE_SETTINGS{family, true}, CUT_EQN_FILE_STREAMS{&text, &html});
    const std::string eqn = text.str();
    // One equation per written output: of a logic cell each output that feeds something (a virtual
    // output pin's cell feeds nothing and is not written), of a register and of an input pin. The
    // family's logic cells have no equation builder yet: each output reads as unsupported.
    int luts = 0;
    int registers = 0;
    int inputs = 0;
    std::istringstream lines(eqn);
    for (std::string line; std::getline(lines, line);) {
      luts += line.find(" = EQUATION NOT SUPPORTED;") != std::string::npos ? 1 : 0;
      registers += line.find(" = DFFEAS(") != std::string::npos ? 1 : 0;
      inputs += line.find(" = INPUT();") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(luts, counts.driving_logic_outputs);
    EXPECT_EQ(registers, counts.registers);
    EXPECT_EQ(inputs, counts.input_pins);
    EXPECT_FALSE(html.str().empty());
  });
  EXPECT_TRUE(posted(capture, "ECUT_ATOM_CONTENT_NOT_SUPPORTED").empty()) << capture.lines().front();
  capture.clear();

  // ---- dumps
  const auto dumped_atoms = [](const std::string& text) {
    int n = 0;
    for (size_t at = text.find("\n- ATOM ---"); at != std::string::npos; at = text.find("\n- ATOM ---", at + 1)) ++n;
    return n;
  };
  for (const bool sorted : {false, true}) {
    stage.run(sorted ? "readable dump, sorted" : "readable dump", [&] {
      platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
      platform::cfg_set_override("cut_atom_dumper_sort_netlist_by_atom_hpath", sorted ? "on" : "off");
      const fs::path path = design.dir() / (sorted ? "sorted.dump" : "plain.dump");
      CUT_ATOM_DUMPER(design.chip()).dump_atom_netlist(FIO_PATH(path.string()), netlist, true, true);
      const std::string text = platform::test::read_all(path.string());
      EXPECT_EQ(dumped_atoms(text), counts.atoms);
    });
  }
  platform::cfg_clear_override("cut_atom_dumper_force_text_dump");
  stage.run("atom-file dump and its constraints companion", [&] {
    const fs::path path = design.dir() / "design.atm";
    CUT_ATOM_DUMPER(design.chip()).dump_atom_netlist(FIO_PATH(path.string()), netlist, true, true);
    std::unique_ptr<CDB_ATOM_NETLIST> back;
    std::string error;
    ASSERT_TRUE(platform::cdb_read_netlist_file(path.string(), &back, &error)) << error;
    EXPECT_EQ(count_netlist(*back).atoms, counts.atoms);
  });
  // A debug dump raises no finding against the design.
  EXPECT_TRUE(error_texts(capture).empty()) << error_texts(capture).front();
  capture.clear();

  // ---- subgraph documents
  stage.run("subgraph export and import of the whole netlist", [&] {
    SG::ATOM_ID_SET all;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) all.insert(static_cast<int>(atom->get_id()));
    const boost::json::object document = SG::filter_and_export_subgraph(all, netlist, CDB_TRAVERSE::FLATTEN);
    EXPECT_EQ(static_cast<int>(document.at("node-info").as_array().size()), counts.atoms);
    // The atoms' paths are made again below a name space rooted as the design's is.
    HDB_NAME_MGR names;
    CDB_ATOM_NETLIST parent{"parent"};
    parent.set_namespace(names.create_namespace(netlist->get_namespace()->get_rooted_at()->get_name()));
    std::unique_ptr<CDB_ATOM_NETLIST> back(SG::import_subgraph_for_test(document, family, &parent));
    ASSERT_NE(back, nullptr);
    const NETLIST_COUNTS imported = count_netlist(*back);
    EXPECT_EQ(imported.atoms, counts.atoms);
    EXPECT_EQ(imported.luts, counts.luts);
    EXPECT_EQ(imported.registers, counts.registers);
    SG::ATOM_ID_SET again;
    for (const CDB_ATOM_NODE* atom : back->nodes(CDB_TRAVERSE::FLATTEN)) again.insert(static_cast<int>(atom->get_id()));
    expect_same_document(SG::document_to_text(document),
                         SG::document_to_text(SG::filter_and_export_subgraph(again, back.get(), CDB_TRAVERSE::FLATTEN)));
  });
  stage.run("subgraph export of a region", [&] {
    // The RAMs and what they feed and what feeds them.
    SG::ATOM_ID_SET rams;
    std::set<int> neighbours;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_ram()) continue;
      rams.insert(static_cast<int>(atom->get_id()));
    }
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_ram()) continue;
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* in = atom->iterm_slot(slot);
        if (in->is_empty_slot() || in->get_source() == nullptr) continue;
        neighbours.insert(static_cast<int>(in->get_source()->get_my_node()->get_id()));
      }
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
        if (out->is_empty_slot()) continue;
        for (const CDB_ATOM_ITERM* in : CDB_OTERM_DEST_ITER_OF(out))
          neighbours.insert(static_cast<int>(in->get_my_node()->get_id()));
      }
    }
    for (const int ram : rams) neighbours.erase(ram);
    const boost::json::object document = SG::filter_and_export_subgraph(rams, netlist, CDB_TRAVERSE::FLATTEN);
    EXPECT_EQ(document.at("node-info").as_array().size(), rams.size() + neighbours.size());
    // Names the document carries (a RAM's logical name) need a name space to be held in.
    HDB_NAME_MGR names;
    CDB_ATOM_NETLIST parent{"parent"};
    parent.set_namespace(names.create_namespace("imported"));
    std::unique_ptr<CDB_ATOM_NETLIST> back(SG::import_subgraph_for_test(document, family, &parent));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(count_netlist(*back).ram_bits, counts.ram_bits);
  });
  capture.clear();

  // ---- the reports, as the fitter writes them
  CUT_RPT_UTILITY rpt(design.facade());
  stage.run("synthesis summary", [&] {
    RDB_FOLDER_OBJECT flow("Flow");
    RDB_FOLDER_OBJECT synthesis("Synthesis");
    rpt.update_summaries(flow, synthesis, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL,
                         false);
    // A family with Zelo registers calls every register, Zelo or logic-array, a dedicated one.
    EXPECT_EQ(summary_number(synthesis, "Synthesis Summary", RDB_TOTAL_DEDICATED_LOGIC_REGISTERS), counts.registers);
    EXPECT_EQ(summary_number(synthesis, "Synthesis Summary", RDB_TOTAL_REGISTERS), -1);
    expect_plausible_alms(summary_number(synthesis, "Synthesis Summary", RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS),
                          counts);
    // Pins and memory are placed by the fitter: the synthesis summary has no rows for them.
    EXPECT_EQ(summary_number(synthesis, "Synthesis Summary", RDB_TOTAL_PINS), -1);
    EXPECT_EQ(summary_number(synthesis, "Synthesis Summary", RDB_TOTAL_BLOCK_MEMORY_BITS), -1);
  });
  stage.run("resource counters", [&] {
    EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(netlist), counts.registers);
    EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(netlist), counts.pins());
    EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used_synth(netlist), counts.pins());
    EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(netlist, nullptr), counts.ram_bits);
  });
  // The placer has stored the locations of a fitted design.
  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  CUT_RPT_ALE_COUNT ales;
  stage.run("ALE counting", [&] {
    CUT_RPT_ATOM_LOCATIONS locations(netlist);
    locations.get_locations_from_placed_netlist();
    ales.update_ale_counts_from_placement(netlist, &locations, family, design.names());
    // The count reads the placement: registers on Zelo sites are outside the ALEs, and cells the
    // passes added after the fit (virtual pins, inverters) have no site yet.
    EXPECT_EQ(ales.get_primary_reg_count() + ales.get_secondary_reg_count(), counts.placed_lab_registers);
    // A LUT of up to five inputs fills one half of an ALE.
    EXPECT_EQ(ales.get_comb_only_half_ale_count() + ales.get_comb_with_reg_half_ale_count(),
              counts.placed_logic_cells);
    expect_plausible_alms(ales.get_ale_count(), counts);
  });
  stage.run("fitter summary", [&] {
    RDB_FOLDER_OBJECT flow("Flow");
    RDB_FOLDER_OBJECT fitter("Fitter");
    rpt.update_summaries(flow, fitter, CUT_SUMMARY_FIT, CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL, true);
    EXPECT_EQ(summary_number(fitter, "Fitter Summary", RDB_TOTAL_DEDICATED_LOGIC_REGISTERS), counts.registers);
    EXPECT_EQ(summary_number(fitter, "Fitter Summary", RDB_TOTAL_PINS), counts.pins());
    EXPECT_EQ(summary_number(fitter, "Fitter Summary", RDB_TOTAL_BLOCK_MEMORY_BITS), counts.ram_bits);
    const long alms = summary_number(fitter, "Fitter Summary", RDB_LOGIC_UTILIZATION_IN_ALMS);
    expect_plausible_alms(alms, counts);
  });
  stage.run("entity table", [&] {
    std::unique_ptr<RDB_OBJECT> object(rpt.collect_entity_utilization_table(false, true, true));
    auto* table = dynamic_cast<RDB_TABLE_OBJECT*>(object.get());
    ASSERT_NE(table, nullptr);
    // A virtual pin's cell is counted as a virtual pin, not as logic.
    EXPECT_EQ(first_row_number(*table, "Combinational ALUTs"), counts.logic_cells() - counts.virtual_pins)
        << header_text(*table);
    EXPECT_EQ(first_row_number(*table, "Virtual Pins"), counts.virtual_pins) << header_text(*table);
    EXPECT_EQ(first_row_number(*table, "Dedicated Logic Registers"), counts.registers) << header_text(*table);
    EXPECT_EQ(first_row_number(*table, "Block Memory Bits"), counts.ram_bits) << header_text(*table);
    EXPECT_EQ(first_row_number(*table, "Pins"), counts.pins()) << header_text(*table);
    expect_plausible_alms(first_row_number(*table, "ALMs"), counts);
    EXPECT_EQ(first_row_number(*table, "Carry Chain LCs"), counts.carry_cells) << header_text(*table);
  });
  stage.run("fractional entity table", [&] {
    std::unique_ptr<RDB_OBJECT> object(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
        netlist, design.names(), family, true, CUT_RPT_REPORT_MODE_NORMAL));
    auto* table = dynamic_cast<RDB_TABLE_OBJECT*>(object.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(first_row_number(*table, "Dedicated Logic Registers"), counts.registers) << header_text(*table);
  });
  stage.run("assignment table", [&] {
    RDB_TABLE_OBJECT table("Assignments", 5);
    CUT_RPT_ASSIGNMENT::set_table_header(table);
    CUT_RPT_ASSIGNMENT::set_table_contents(table, *design.facade()->get_revision_namespace());
    // The settings: a location for every pin and RAM, the family and the part.
    EXPECT_EQ(static_cast<int>(table.get_rows().size()), loaded.pins() + loaded.ram_blocks + 2);
  });
  stage.run("SEU panel and its input panel", [&] {
    // The user asks for the report.
    platform::test::add_assignment(design.names(), ACF_VAR_SEU_FIT_REPORT, "ON", "", "", ACF_SECTION_SEU);
    std::unique_ptr<RDB_OBJECT> panel(CUT_RPT_SEU_PANEL::create_panel(design.facade(), true));
    ASSERT_NE(panel, nullptr);
    int64_t luts = 0;
    for (const int64_t n : CUT_RPT_SEU_PANEL::get_counters().luts_by_inputs) luts += n;
    EXPECT_EQ(luts, counts.logic_cells());
    std::unique_ptr<RDB_OBJECT> input(CUT_RPT_SEU_PANEL::create_panel_seu_input(design.facade(), true));
    auto* table = dynamic_cast<RDB_TABLE_OBJECT*>(input.get());
    ASSERT_NE(table, nullptr);
    const RDB_ROW* device = table->find_row("Device");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->back()->get_text().empty());
  });
  stage.run("IO assignment legality tables", [&] {
    RDB_FOLDER_OBJECT* folder = design.facade()->get_report()->get_current_folder();
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(design.facade(), netlist);
    // No pin of these designs has an IO standard: each is named once, in one of the two tables.
    size_t rows = 0;
    for (const char* name : {"I/O Assignment Errors", "I/O Assignment Warnings"}) {
      if (const RDB_TABLE_OBJECT* table = folder->find_table(name)) rows += table->get_rows().size();
    }
    EXPECT_EQ(static_cast<int>(rows), count_netlist(*netlist).pins());
  });
}

INSTANTIATE_TEST_SUITE_P(Designs, Stages, testing::Values(STAGE_DESIGN::EXAMPLE, STAGE_DESIGN::GENERATED),
                         [](const testing::TestParamInfo<STAGE_DESIGN::KIND>& info) {
                           return std::string(stages_test::kind_name(info.param));
                         });

}  // namespace
