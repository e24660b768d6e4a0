// A netlist another tool wrote carries what its atoms' definitions require and may omit the rest.
// One row per stage: the example project with an optional attribute (or mark) taken out of its atoms
// in the snapshot text, loaded from disk, run through the stage. The stage reads the default or posts
// a user error that names the atom and the attribute, and goes on: never an internal error.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_seu_panel.h"
#include "cut_rpt_utility.h"
#include "cut_util.h"
#include "cut_virtual_io_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "tests/atomkit/stages/stages_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using stages_test::count_netlist;
using stages_test::NETLIST_COUNTS;
using stages_test::STAGE_DESIGN;
namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

// ---- edits of the snapshot's atoms

bool type_is(const boost::json::object& atom, const char* type) {
  // at() throws when the key is absent, so each atom object handed to the edits must carry a
  // "type".
  return atom.at("type").as_string() == type;
}

// Takes the attribute `name` of kind `kind` ("bool", "uint", ...) off the atoms of `type`.
STAGE_DESIGN::ATOM_EDIT without_attribute(const char* type, const char* kind, const char* name) {
  // The lambda copies the pointers, not the characters, so the strings must live as long as the
  // edit does. The rows pass literals and the constants below.
  return [=](boost::json::object& atom) {
    if (!type_is(atom, type) || !atom.contains("attrs")) return;
    boost::json::object& attrs = atom["attrs"].as_object();
    if (!attrs.contains(kind)) return;
    attrs[kind].as_object().erase(name);
    // Emptied containers go too, so the text looks as if the attribute had never been written: an
    // atom whose only attribute was one "uint" loses "uint" and then "attrs".
    if (attrs[kind].as_object().empty()) attrs.erase(kind);
    // This must stay last, since attrs refers into the object being erased.
    if (attrs.empty()) atom.erase("attrs");
  };
}

// Takes every flag bit and every `kinds` attribute off the atoms of `type`.
STAGE_DESIGN::ATOM_EDIT without_marks(const char* type, std::vector<std::string> kinds) {
  // The flag bits go whatever kinds holds. The register rows rely on this: they pass an empty list
  // and so take off the bits alone.
  return [=](boost::json::object& atom) {
    if (!type_is(atom, type)) return;
    atom.erase("bits");
    if (!atom.contains("attrs")) return;
    for (const std::string& kind : kinds) atom["attrs"].as_object().erase(kind);
    if (atom["attrs"].as_object().empty()) atom.erase("attrs");
  };
}

// Runs a and then b on the same atom. Both are held by copy, so temporaries may be passed in.
STAGE_DESIGN::ATOM_EDIT both(STAGE_DESIGN::ATOM_EDIT a, STAGE_DESIGN::ATOM_EDIT b) {
  return [=](boost::json::object& atom) {
    a(atom);
    b(atom);
  };
}

// RAM blocks read through port A: their data outputs become port-A outputs, without the slice
// information (logical name, bit, addresses) a compiler keeps for them.
void ram_read_through_port_a(boost::json::object& atom) {
  // Only the output ports are renamed; the address inputs stay as they were. That leaves a block
  // whose outputs and addresses do not match, which is what the whole-netlist row expects to be
  // refused.
  if (!type_is(atom, "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM")) return;
  for (boost::json::value& out : atom["out"].as_array()) {
    if (out.is_array() && out.as_array()[0] == "DB_PORT_B_DATA_OUT") out.as_array()[0] = "DB_PORT_A_DATA_OUT";
  }
  if (atom.contains("attrs")) atom["attrs"].as_object().erase("uint_vector");
}

// The atom types exactly as the snapshot text spells them. A spelling that matches no atom would
// make an edit do nothing, and a row could then pass with nothing taken out.
const char* const k_pad = "CDB_ATOM_IO_PAD_42_ENUM";
const char* const k_obuf = "CDB_ATOM_IO_OBUF_44_ENUM";
const char* const k_ram = "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM";
const char* const k_ff = "CDB_ATOM_FF_46_ENUM";

// ---- the rows

struct RUN {
  // Both members are references, so a RUN is valid only while the test body that made it is
  // running.
  STAGE_DESIGN& design;
  platform::MSG_CAPTURE& capture;
  CDB_ATOM_NETLIST* netlist() const { return design.netlist(); }
  DEV_FAMILY_ENUM family() const { return design.family(); }
  // Returns pointers into the capture's own records, in the order they were posted, so they are
  // for use only while the capture lives.
  std::vector<const platform::MSG_RECORD*> posted(const std::string& id_name) const {
    std::vector<const platform::MSG_RECORD*> out;
    for (const platform::MSG_RECORD& r : capture.messages())
      if (r.id_name == id_name) out.push_back(&r);
    return out;
  }
  // Counts errors alone; warnings and info messages do not affect the rows that expect 0.
  int errors() const {
    int n = 0;
    for (const platform::MSG_RECORD& r : capture.messages()) n += r.type == MSG_TYPE_ERROR ? 1 : 0;
    return n;
  }
};

// One stage run on one altered design. A null edit loads the snapshot as it is; such a row makes
// its change in run, on the loaded design.
struct ABSENT_ROW {
  const char* stage;
  const char* absent;  // what the atoms lack
  STAGE_DESIGN::ATOM_EDIT edit;
  std::function<void(RUN&)> run;  // runs the stage and checks its answer
};

// A plain function, so that several rows can share it by name. Besides the flag bits it takes off
// the whole "enum" and "bool" groups, so each of these rows runs without all of those marks, even
// where its text names just one.
void pads_without_marks(boost::json::object& atom) { without_marks(k_pad, {"enum", "bool"})(atom); }

// Built on first use and kept, so that the test names and the test bodies, which refer to a row by
// its index, see the same list.
const std::vector<ABSENT_ROW>& rows() {
  static const std::vector<ABSENT_ROW> k_rows = {
      {"legality of each atom", "pads without direction marks and reserved-pin kind, output buffers without OPEN_DRAIN",
       both(pads_without_marks, without_attribute(k_obuf, "bool", "CGA_BOOL_OPEN_DRAIN")),
       [](RUN& r) {
         // These attributes are optional for the check, so their absence must not make a single
         // atom illegal.
         CUT_ATOM_LEGALITY checker(r.family());
         int illegal = 0;
         for (CDB_ATOM_NODE* atom : r.netlist()->nodes(CDB_TRAVERSE::FLATTEN))
           illegal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER) ? 0 : 1;
         EXPECT_EQ(illegal, 0);
       }},
      {"legality of each RAM block", "RAM blocks without CGA_UINT_FIRST_ADDRESS",
       without_attribute(k_ram, "uint", "CGA_UINT_FIRST_ADDRESS"),
       [](RUN& r) {
         // The verdicts are dropped because either answer is accepted here. What counts is that
         // any error posted names a RAM block and that no internal error ends the walk.
         CUT_ATOM_LEGALITY checker(r.family());
         for (CDB_ATOM_NODE* atom : r.netlist()->nodes(CDB_TRAVERSE::FLATTEN))
           if (atom->is_ram()) (void)checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER);
         // What the check cannot read it names: the block and the attribute.
         for (const platform::MSG_RECORD& m : r.capture.messages())
           if (m.type == MSG_TYPE_ERROR) EXPECT_NE(m.text.find("ram_"), std::string::npos) << m.line();
       }},
      {"legality of the whole netlist", "RAM blocks read through port A without slice information",
       ram_read_through_port_a,
       [](RUN& r) {
         // A simple dual-port block that reads through port A is wired wrongly, and says so; the
         // logical names it keeps none of are not compared.
         // (The shipped part migrates, so each failing atom also carries the migration note.)
         EXPECT_FALSE(cut_legality_check_atom_netlist(r.family(), boost::none, r.netlist(), nullptr, false, false, {}));
         // Apart from the migration note, the wrong wiring is the only finding allowed. An error
         // with another id would mean that the absent slice information was itself reported.
         for (const platform::MSG_RECORD& m : r.capture.messages()) {
           if (m.type == MSG_TYPE_ERROR && m.id_name != "ECUT_CUT_LEGALITY_MAY_HAVE_FAILED_BECAUSE_OF_MIGRATION")
             EXPECT_EQ(m.id, 15327u) << m.line();
         }
         // Without this the loop above would also pass when nothing was posted.
         EXPECT_GT(r.errors(), 0);
       }},
      {"parameter lists", "RAM blocks without CGA_UINT_FIRST_ADDRESS", without_attribute(k_ram, "uint", "CGA_UINT_FIRST_ADDRESS"),
       [](RUN& r) {
         // params is given a pointer to util, so util is declared first and destroyed last.
         CUT_UTIL util(r.family(), nullptr);
         CUT_PARAMETER_UTIL params(&util);
         int listed = 0;
         for (CDB_ATOM_NODE* atom : r.netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
           std::vector<CUT_ATOM_PARAMETER> list;
           params.get_parameter_list(atom, &list, true, true);
           listed += list.empty() ? 0 : 1;
         }
         const NETLIST_COUNTS c = count_netlist(*r.netlist());
         // Each RAM is named in an error with what it lacks (its list ends where it stopped); every
         // atom but the pads (whose definition has no parameters) has a list.
         const auto refused = r.posted("ECUT_ATOM_CONTENT_NOT_SUPPORTED");
         // The number is asserted first because front() below needs at least one message.
         ASSERT_EQ(static_cast<int>(refused.size()), c.ram_blocks);
         EXPECT_NE(refused.front()->text.find("core|ram_a"), std::string::npos) << refused.front()->text;
         EXPECT_NE(refused.front()->text.find("CGA_UINT_FIRST_ADDRESS"), std::string::npos) << refused.front()->text;
         // pins() stands for the number of pads here. That works as long as each pad is used in
         // one direction; a pad used both ways would be subtracted twice, and an unconnected one
         // not at all.
         EXPECT_EQ(listed, c.atoms - c.pins());
       }},
      {"equations", "RAM blocks without CGA_UINT_FIRST_ADDRESS", without_attribute(k_ram, "uint", "CGA_UINT_FIRST_ADDRESS"),
       [](RUN& r) {
         // The second stream is null, so the equations are collected in this one only.
         std::ostringstream text;
         cut_write_netlist_equations(*r.netlist(), CUT_EQN_WRITE_SETTINGS{r.family(), true},
                                     CUT_EQN_FILE_STREAMS{&text, nullptr});
         // The registers' equations are all there.
         int registers = 0;
         // Counts the hits one after another, starting each search one character past the last
         // hit. The text no longer changes at this point, so positions found in one copy from
         // str() hold in the next.
         for (size_t at = text.str().find(" = DFFEAS("); at != std::string::npos;
              at = text.str().find(" = DFFEAS(", at + 1))
           ++registers;
         EXPECT_EQ(registers, count_netlist(*r.netlist()).registers);
       }},
      {"IO assignment legality tables", "pads without a reserved-pin kind", pads_without_marks,
       [](RUN& r) {
         CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(r.design.facade(), r.netlist());
         // Not reserved: every pin is checked, and named once.
         const RDB_FOLDER_OBJECT* folder = r.design.facade()->get_report()->get_current_folder();
         // A pin may be listed under errors or warnings, so the rows of both tables are added up.
         // A table that was not made adds nothing.
         size_t rows = 0;
         for (const char* name : {"I/O Assignment Errors", "I/O Assignment Warnings"})
           if (const RDB_TABLE_OBJECT* table = folder->find_table(name)) rows += table->get_rows().size();
         EXPECT_EQ(static_cast<int>(rows), count_netlist(*r.netlist()).pins());
       }},
      {"IO assignment legality tables, unnamed pin", "an output pad whose name the name tree refuses",
       [](boost::json::object& atom) {
         // Renames a single pad by putting a control character into its name. The comparison in
         // the check below must use the same spelling.
         if (type_is(atom, k_pad) && atom.at("name") == "dout[0]") atom["name"] = "dout\u0001[0]";
       },
       [](RUN& r) {
         CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(r.design.facade(), r.netlist());
         // The pin has no assignments of its own; its row names it by its netlist text.
         const RDB_FOLDER_OBJECT* folder = r.design.facade()->get_report()->get_current_folder();
         // The two counts show different things: rows, that the pin was not dropped from the
         // tables, and unnamed, that exactly one row carries its raw text in the first column.
         int rows = 0;
         int unnamed = 0;
         for (const char* name : {"I/O Assignment Errors", "I/O Assignment Warnings"}) {
           const RDB_TABLE_OBJECT* table = folder->find_table(name);
           if (table == nullptr) continue;
           for (const RDB_ROW& row : table->get_rows()) {
             ++rows;
             unnamed += row[0]->get_text() == "dout\u0001[0]" ? 1 : 0;
           }
         }
         EXPECT_EQ(rows, count_netlist(*r.netlist()).pins());
         EXPECT_EQ(unnamed, 1);
       }},
      {"results report", "pads without direction marks and reserved-pin kind", pads_without_marks,
       [](RUN& r) {
         cut_report_results(r.netlist(), r.family(), true);
         EXPECT_EQ(r.posted("ICUT_CUT_TM_SUMMARY").size(), 1u);
       }},
      {"virtual IO creation", "output buffers without OPEN_DRAIN", without_attribute(k_obuf, "bool", "CGA_BOOL_OPEN_DRAIN"),
       [](RUN& r) {
         // The assignments are added to the loaded name tree, so they must be in place before
         // create_virtual_ios reads them.
         for (const char* pin : {"dout[0]", "dout[1]"})
           platform::test::add_assignment(r.design.names(), ACF_VAR_VIRTUAL_PIN, "ON", pin, "", ACF_SECTION_INDIVIDUAL_NODES);
         CUT_VIRTUAL_IO_UTIL vio(r.family());
         // Not open drain: both become virtual.
         EXPECT_EQ(vio.create_virtual_ios(r.family(), r.netlist(), r.design.names(), nullptr, nullptr), 2);
       }},
      {"unused pins", "pads without a reserved-pin kind", pads_without_marks,
       [](RUN& r) {
         // pins() counts connected pads only, so what must stay the same is the number of pins in
         // use.
         const int before = count_netlist(*r.netlist()).pins();
         cut_remove_unused_pins(r.netlist());
         EXPECT_EQ(count_netlist(*r.netlist()).pins(), before);
       }},
      {"name sanity and unique names", "pads without direction marks", pads_without_marks,
       [](RUN& r) {
         // Counts atoms of all types, so one added or removed by the name check would show.
         const int before = count_netlist(*r.netlist()).atoms;
         cut_sanity_check_atom_names(r.netlist());
         EXPECT_EQ(count_netlist(*r.netlist()).atoms, before);
       }},
      {"invert fix-up", "output buffers without OPEN_DRAIN", without_attribute(k_obuf, "bool", "CGA_BOOL_OPEN_DRAIN"),
       [](RUN& r) {
         // Other atoms may change in the inversion pass; the row requires only that no register is
         // lost or added.
         const int registers = count_netlist(*r.netlist()).registers;
         cut_fix_programmable_inverts(r.design.facade(), r.netlist(), false, nullptr);
         EXPECT_EQ(count_netlist(*r.netlist()).registers, registers);
       }},
      {"readable dump", "RAM blocks without CGA_UINT_FIRST_ADDRESS", without_attribute(k_ram, "uint", "CGA_UINT_FIRST_ADDRESS"),
       [](RUN& r) {
         // The override applies to the whole process, so it is cleared straight after the dump and
         // does not carry over into the rows that follow.
         platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
         CUT_ATOM_DUMPER(r.design.chip()).dump_atom_netlist(FIO_PATH((r.design.dir() / "plain.dump").string()),
                                                            r.netlist(), true, true);
         platform::cfg_clear_override("cut_atom_dumper_force_text_dump");
         // A debug dump raises no finding against the design.
         EXPECT_EQ(r.errors(), 0);
       }},
      {"atom-file dump", "pads without direction marks", pads_without_marks,
       [](RUN& r) {
         // The same call as in the readable dump but without the text override, and to a file with
         // another extension. The file goes into the design's scratch copy and disappears with it.
         CUT_ATOM_DUMPER(r.design.chip()).dump_atom_netlist(FIO_PATH((r.design.dir() / "design.atm").string()),
                                                            r.netlist(), true, true);
         EXPECT_EQ(r.errors(), 0);
       }},
      {"subgraph export and import", "RAM blocks without CGA_UINT_FIRST_ADDRESS",
       without_attribute(k_ram, "uint", "CGA_UINT_FIRST_ADDRESS"),
       [](RUN& r) {
         // Exporting all the ids makes this a round trip: the imported netlist must have as many
         // atoms as the design.
         SG::ATOM_ID_SET all;
         for (const CDB_ATOM_NODE* atom : r.netlist()->nodes(CDB_TRAVERSE::FLATTEN))
           all.insert(static_cast<int>(atom->get_id()));
         const boost::json::object document = SG::filter_and_export_subgraph(all, r.netlist(), CDB_TRAVERSE::FLATTEN);
         // Names the document carries (a RAM's logical name) need a name space to be held in.
         HDB_NAME_MGR names;
         // Declared after names and before back, so that the imported netlist is destroyed first,
         // then its parent, and the name manager that owns the name space last.
         CDB_ATOM_NETLIST parent{"parent"};
         parent.set_namespace(names.create_namespace("imported"));
         std::unique_ptr<CDB_ATOM_NETLIST> back(SG::import_subgraph_for_test(document, r.family(), &parent));
         ASSERT_NE(back, nullptr);
         EXPECT_EQ(count_netlist(*back).atoms, count_netlist(*r.netlist()).atoms);
       }},
      {"resource counters", "pads without a reserved-pin kind", pads_without_marks,
       [](RUN& r) {
         // The expected figures come from the fixture's own walk of the atoms, so the report's
         // counters are not compared with themselves.
         const NETLIST_COUNTS c = count_netlist(*r.netlist());
         EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(r.netlist()), c.pins());
         EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(r.netlist(), nullptr), c.ram_bits);
       }},
      {"summaries", "a root instance without an entity name", nullptr,
       [](RUN& r) {
         // The root instance is not an atom, so an edit of the snapshot's atoms cannot reach it.
         // Its entity name is cleared in the loaded name tree instead.
         r.design.names()->get_rooted_at()->set_entity("", "");
         CUT_RPT_UTILITY rpt(r.design.facade());
         // Folders of the test's own, apart from the project's report, so the summary found below
         // can only come from this call.
         RDB_FOLDER_OBJECT flow("Flow");
         RDB_FOLDER_OBJECT synthesis("Synthesis");
         rpt.update_summaries(flow, synthesis, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL,
                              false);
         EXPECT_NE(synthesis.find_summary("Synthesis Summary"), nullptr);
       }},
      {"ALE counting", "registers without a register mode", without_marks(k_ff, {}),
       [](RUN& r) {
         // The locations have to be read from the placed netlist first, because the ALE counts are
         // worked out from them.
         CUT_RPT_ATOM_LOCATIONS locations(r.netlist());
         locations.get_locations_from_placed_netlist();
         CUT_RPT_ALE_COUNT counts;
         counts.update_ale_counts_from_placement(r.netlist(), &locations, r.family(), r.design.names());
         // Registers placed on Zelo sites are no part of an ALE: the rest are counted.
         const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
         // Counted by the same rule as placed_lab_registers in count_netlist: the register must be
         // placed, its site must exist, and the site must not be a Zelo one.
         unsigned lab_registers = 0;
         for (const CDB_ATOM_NODE* atom : r.netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
           if (!atom->is_ff() || !atom->is_placed()) continue;
           const DEV_PLACE_BLOCK* block = die.get_block(atom->get_location_index());
           if (block != nullptr && block->phys_impl != ZELO_FF) ++lab_registers;
         }
         // Guards the comparison below, which would also hold if both sides were 0.
         EXPECT_GT(lab_registers, 0u);
         EXPECT_EQ(counts.get_primary_reg_count() + counts.get_secondary_reg_count(), lab_registers);
       }},
      {"entity table", "a root instance without an entity name", nullptr,
       [](RUN& r) {
         // As in the summaries row, the name is cleared on the loaded design because atom edits
         // cannot reach an instance.
         r.design.names()->get_rooted_at()->set_entity("", "");
         // The utility object is a temporary that ends with this statement, while the table
         // belongs to the test and outlives it.
         std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY(r.design.facade()).collect_entity_utilization_table(false, true, true));
         EXPECT_NE(table, nullptr);
       }},
      {"SEU panel", "registers without a register mode", without_marks(k_ff, {}),
       [](RUN& r) {
         // The setting is switched on in the loaded name tree before the panel is made, since the
         // example is loaded here with only its registers altered.
         platform::test::add_assignment(r.design.names(), ACF_VAR_SEU_FIT_REPORT, "ON", "", "", ACF_SECTION_SEU);
         std::unique_ptr<RDB_OBJECT> panel(CUT_RPT_SEU_PANEL::create_panel(r.design.facade(), true));
         EXPECT_NE(panel, nullptr);
       }},
  };
  return k_rows;
}

class AbsentAttribute : public testing::TestWithParam<size_t> {
 protected:
  // Clears the setting the test body makes with set_placer_stored_block_locations. It is done here
  // and not at the end of the body so that it also happens when an assertion returns early or a
  // stage throws.
  void TearDown() override { CUT_RPT_ATOM_LOCATIONS::unset_placer_stored_block_locations(); }
};

// The capture starts after the design is open, so messages from loading do not reach the rows'
// counts. Locals are destroyed in reverse order, so the capture and the family scope end while the
// design still exists.
TEST_P(AbsentAttribute, TheStageReadsTheDefaultOrNamesTheAtom) {
  const ABSENT_ROW& row = rows()[GetParam()];
  SCOPED_TRACE(std::string(row.stage) + ", " + row.absent);
  STAGE_DESIGN design;
  ASSERT_TRUE(design.open(STAGE_DESIGN::EXAMPLE, row.edit)) << design.error();
  platform::CGA_SCOPED_FAMILY cga(design.family());
  platform::MSG_CAPTURE capture;
  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  RUN run{design, capture};
  // An internal error is turned into an ordinary failure that names the stage, its text and its
  // module, which tells more than an uncaught exception would.
  try {
    row.run(run);
  } catch (const platform::internal_error& e) {
    ADD_FAILURE() << row.stage << " ended in the internal error \"" << e.text() << "\" (" << e.module() << ")";
  }
}

// The range follows the number of rows, so a new row becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Stages, AbsentAttribute, testing::Range<size_t>(0, rows().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name, so other characters are replaced: "IO assignment legality
                           // tables, unnamed pin" becomes
                           // "IO_assignment_legality_tables__unnamed_pin". Names must be unique,
                           // so two stage texts may not differ in punctuation alone.
                           std::string name = rows()[info.param].stage;
                           for (char& ch : name)
                             if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
                           return name;
                         });

}  // namespace
