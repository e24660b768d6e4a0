// The IO queries of pads, pairs and transceiver pins on designs loaded from disk: the bundled
// example and a generated project, whose pads carry what synthesis writes (no complement-side mark,
// no direction mark on some), and small netlist texts for the shapes those designs lack (a pad
// whose way to its pin branches, pairs through a true differential buffer with and without the
// mark, pads, buffers and nodes a file wires wrongly). None may end in an internal error; each
// answers as for a missing part, naming the atom where the file holds something it cannot follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "cut_cdr_util.h"
#include "cut_hssi_util.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using namespace cut_io_test;

// What the queries of this table find on one design's pads.
struct PAD_FIGURES {
  int pads = 0;
  int named_by_port = 0;  // pads whose user name is a boundary port's
  int complements = 0;    // pads with a pad on the other leg of a true differential buffer
  int pseudo_diff = 0;    // pads with a complement through a pseudo-differential node
  int positive = 0;       // positive pads of a pair
  int transceiver = 0;    // transceiver differential pins
  int with_pma = 0;       // pads with a transceiver PMA
  bool operator==(const PAD_FIGURES&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PAD_FIGURES& f) {
  return out << "pads " << f.pads << ", named by a port " << f.named_by_port << ", complements " << f.complements
             << ", through a node " << f.pseudo_diff << ", positive " << f.positive << ", transceiver "
             << f.transceiver << ", with a PMA " << f.with_pma;
}

// The queries on every pad of the netlist, each checked against the test's own reading of the pad
// where it has one.
PAD_FIGURES pad_figures(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  const std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, false));
  PAD_FIGURES f;
  for (CDB_ATOM_NODE* pad : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!pad->is_io_pad()) continue;
    ++f.pads;
    SCOPED_TRACE(pad->get_string_hpath());
    bool on_bar = true;
    CDB_ATOM_NODE* complement = CUT_ATOM_IO::get_complement_pad_atom_if_exists(pad, &on_bar);
    if (complement != nullptr) {
      ++f.complements;
      bool back = !on_bar;
      EXPECT_EQ(CUT_ATOM_IO::get_complement_pad_atom_if_exists(complement, &back), pad);
      EXPECT_NE(back, on_bar) << "the two pads sit on the two legs";
    }
    bool is_neg = false;
    bool without = false;
    f.pseudo_diff += io->get_complement_pad_connected_to_pseudo_diff_atom(pad, &is_neg, &without) != nullptr;
    f.positive += io->is_differential_pos_pad(pad);
    bool shared = false;
    f.transceiver += CUT_CDR_UTIL::is_hssi_differential_pin(pad, &shared);
    f.with_pma += CUT_ATOM_IO::get_pma_from_transceiver_pad(pad) != nullptr;
    EXPECT_EQ(CUT_ATOM_IO::find_pll_from_transceiver_pad(pad), nullptr);
    const CDB_ATOM_NODE* port = CUT_ATOM_IO::get_bp_from_io_pad(pad);
    f.named_by_port += port != nullptr;
    const CDB_ATOM_NODE* named = port != nullptr ? port : pad;
    EXPECT_EQ(CUT_ATOM_IO::get_user_pin_name(pad), named->get_string_hpath());
    EXPECT_EQ(CUT_ATOM_IO::get_user_pin_iname(pad), named->get_instance_name());
  }
  return f;
}

struct DESIGN_ROW {
  const char* what;
  std::string generator_args;  // "": the bundled example
  PAD_FIGURES figures;
};

// The example and a generated project as loaded from disk: 34 single-ended pads each, no pair, no
// transceiver pin; the 16 output pads' buffers take their data from a data output, which the PMA
// lookup takes as its source. Every query answers and none posts an error.
TEST(CutAtomIoLoadedDesigns, PadPairAndTransceiverQueriesOnTheExampleAndAGeneratedProject) {
  const DESIGN_ROW rows[] = {
      {"the bundled example", "", {34, 0, 0, 0, 0, 0, 16}},
      {"a generated project", "--stages 12 --rams 3", {34, 0, 0, 0, 0, 0, 16}},
  };
  for (const DESIGN_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // The device the project makes current is the project's: the next tests find none.
    const platform::SCOPED_CURRENT_DEVICE no_device_after;
    platform::test::SCOPED_TEMP_DIR temp("korvan_io_loaded");
    std::string error;
    std::unique_ptr<CMP_FACADE> facade =
        row.generator_args.empty()
            ? platform::test::open_example_copy(temp.dir() / "sampler", &error)
            : platform::test::open_generated_project(temp.dir() / "sampler", row.generator_args, &error);
    ASSERT_TRUE(facade) << error;
    const platform::HDB_SCOPED_CURRENT_NAME_MGR names(facade->get_hdb()->get_name_mgr());
    CDB_CHIP_DB_ENTRY* chip = KHD_ROOT::get().open_design("")->get_current_state()->get_chip_entry();
    const auto family = static_cast<DEV_FAMILY_ENUM>(chip->get_user_family_enum());
    const platform::CGA_SCOPED_FAMILY cga{family};
    platform::MSG_CAPTURE capture;
    PAD_FIGURES figures;
    EXPECT_EQ(internal_error_of([&] { figures = pad_figures(*chip->get_atom_netlist(), family); }), "");
    EXPECT_EQ(figures, row.figures);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ACF_MANAGER::get_acf_manager()->close_project();
    facade.reset();
    KHD_ROOT::get().detach();
  }
}

// Atoms of a netlist text, ids from 0; a pad's direction is its mark.
std::string netlist_of(const std::string& atoms) {
  return R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
)" + atoms + "\n]}}\n";
}
// An output pad `name` with id `id`, driven at its input 25 from the buffer's output `leg` (114 the
// true leg, 115 the bar leg; the buffer lists the fan-out), with `attrs` (an "attrs" member or "").
std::string out_pad(int id, const std::string& name, const std::string& attrs = "") {
  return R"({"id":)" + std::to_string(id) + R"(,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":")" + name +
         R"(","bits":["CDB_ATOM_BITS_OUTPUT"],"in":[[25,0],[3657,0]],"out":[[116,0],[4830,0]])" + attrs + "}";
}
// A true differential output buffer (id 2) on pads 0 (true leg) and 1 (bar leg), fed by LUT 3.
const std::string k_true_diff_pair =
    out_pad(0, "p") + ",\n" + out_pad(1, "n") + ",\n" +
    R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0],[22,0],[577,0]],"out":[[114,0,{"fanout":[[0,0]]}],[115,0,{"fanout":[[1,0]]}]]},
{"id":3,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"out":[["DB_COMB_OUT",0,{"fanout":[[2,0]]}]]})";

struct SHAPE_ROW {
  const char* what;
  std::string atoms;
  std::function<std::string(CDB_ATOM_NETLIST&)> run;  // the answer, as text
  std::string answer;
  std::string error;  // a part of the one user error expected; "": none
};

// The atom of that path, in the netlist or a blackbox's (boundary ports included).
CDB_ATOM_NODE* find_in(CDB_ATOM_NETLIST& netlist, const std::string& name) {
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
    if (atom->get_string_hpath() == name) return atom;
  }
  for (const auto& child : netlist.child_netlists()) {
    if (CDB_ATOM_NODE* atom = find_in(*child, name)) return atom;
  }
  return nullptr;
}
CDB_ATOM_NODE* at(CDB_ATOM_NETLIST& netlist, const char* name) {
  CDB_ATOM_NODE* atom = find_in(netlist, name);
  EXPECT_NE(atom, nullptr) << name;
  return atom;
}
std::string path_of(const CDB_ATOM_NODE* atom) { return atom != nullptr ? atom->get_string_hpath() : "-"; }
std::string complement_of(CDB_ATOM_NETLIST& n, const char* pad) {
  bool on_bar = false;
  const CDB_ATOM_NODE* complement = CUT_ATOM_IO::get_complement_pad_atom_if_exists(at(n, pad), &on_bar);
  return path_of(complement) + (on_bar ? " bar" : " true");
}
std::unique_ptr<CUT_ATOM_IO> io_util() {
  return std::unique_ptr<CUT_ATOM_IO>(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_DRAVON, false));
}

// A pad "bb|pin" inside blackbox "bb" whose output toward its pin drives `fanout` ([[atom, slot],
// ...]): the blackbox's output boundary port "bb|out0" (id 1) takes slot 0, a LUT "bb|l" (id 3) its
// dataa.
std::string pad_to_port(const std::string& fanout) {
  return R"({"id":0,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"bb","wys":387,"out":[["DB_COMB_OUT",0]],"child":{"name":"bb","flatten":1,"modifiable":true,"atoms":[
{"id":1,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"out0","wys":2,"boundary":["output",0],"in":[["DB_OBUF_IN",0]]},
{"id":2,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pin","bits":["CDB_ATOM_BITS_OUTPUT"],"in":[[25,0],[3657,0]],"out":[[116,0],[4830,0,{"fanout":)" +
         fanout + R"(}]]},
{"id":3,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]}
]}})";
}

TEST(CutAtomIoLoadedDesigns, ShapesTheDesignsLack) {
  const SHAPE_ROW rows[] = {
      {"a pair through a true differential buffer, the pads without the input-side mark", k_true_diff_pair,
       [](CDB_ATOM_NETLIST& n) { return complement_of(n, "p") + "|" + complement_of(n, "n"); }, "n true|p bar", ""},
      {"the same with the mark off", out_pad(0, "p", R"(,"attrs":{"bool":{"CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT":0}})") +
           ",\n" + out_pad(1, "n") + ",\n" +
           R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0]],"out":[[114,0,{"fanout":[[0,0]]}],[115,0,{"fanout":[[1,0]]}]]})",
       [](CDB_ATOM_NETLIST& n) { return complement_of(n, "p"); }, "n true", ""},
      {"the mark on: the complement is looked for on the input side, which has no buffer",
       out_pad(0, "p", R"(,"attrs":{"bool":{"CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT":1}})") + ",\n" + out_pad(1, "n") +
           ",\n" +
           R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0]],"out":[[114,0,{"fanout":[[0,0]]}],[115,0,{"fanout":[[1,0]]}]]})",
       [](CDB_ATOM_NETLIST& n) { return complement_of(n, "p"); }, "- true", ""},
      {"a single-ended pad without the mark has no complement",
       out_pad(0, "p") + ",\n" +
           R"({"id":1,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0]],"out":[[114,0,{"fanout":[[0,0]]}]]})",
       [](CDB_ATOM_NETLIST& n) { return complement_of(n, "p"); }, "- true", ""},
      {"the pair queries on a pad without the mark", k_true_diff_pair,
       [](CDB_ATOM_NETLIST& n) {
         bool shared = true;
         bool is_neg = true;
         bool without = true;
         const std::string pseudo =
             path_of(io_util()->get_complement_pad_connected_to_pseudo_diff_atom(at(n, "p"), &is_neg, &without));
         return std::to_string(CUT_CDR_UTIL::is_hssi_differential_pin(at(n, "p"), &shared)) +
                std::to_string(shared) + " " + pseudo + " " + std::to_string(without);
       },
       "00 - 0", ""},
      {"a pad whose output toward its pin has one destination, a boundary port", pad_to_port("[[1,0]]"),
       [](CDB_ATOM_NETLIST& n) {
         return path_of(CUT_ATOM_IO::get_bp_from_io_pad(at(n, "bb|pin"))) + " " +
                CUT_ATOM_IO::get_user_pin_name(at(n, "bb|pin"));
       },
       "bb|out0 bb|out0", ""},
      {"a pad whose output toward its pin feeds a logic cell, no boundary port: the pad names the pin",
       pad_to_port("[[3,0]]"),
       [](CDB_ATOM_NETLIST& n) {
         return path_of(CUT_ATOM_IO::get_bp_from_io_pad(at(n, "bb|pin"))) + " " +
                CUT_ATOM_IO::get_user_pin_name(at(n, "bb|pin"));
       },
       "- bb|pin", ""},
      {"the same output with two destinations: no port is followed, the pad names the pin",
       pad_to_port("[[1,0],[3,0]]"),
       [](CDB_ATOM_NETLIST& n) {
         return path_of(CUT_ATOM_IO::get_bp_from_io_pad(at(n, "bb|pin"))) + " " +
                CUT_ATOM_IO::get_user_pin_name(at(n, "bb|pin"));
       },
       "- bb|pin",
       R"(Atom "pin" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: its output toward its pin has 2 destinations instead of one)"},
      {"the user pin's instance name on the same pad", pad_to_port("[[3,0],[1,0]]"),
       [](CDB_ATOM_NETLIST& n) {
         const HDB_INSTANCE_NAME* name = CUT_ATOM_IO::get_user_pin_iname(at(n, "bb|pin"));
         return name != nullptr ? name->get_short_hpath() : "-";
       },
       "bb|pin", "2 destinations instead of one"},
      {"an output buffer whose output reaches no pad is no buffer of a pair",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0]],"out":[[114,0,{"fanout":[[1,0]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})",
       [](CDB_ATOM_NETLIST& n) {
         return std::to_string(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(at(n, "ob"), true)) + " " +
                path_of(CUT_ATOM_IO::get_output_buffer_from_complement_io(at(n, "ob")));
       },
       "0 -", R"(its output drives "l" instead of one pad)"},
      {"a pad whose recorded complement is driven by a logic cell",
       out_pad(0, "p", R"(,"attrs":{"int":{"CGA_INT_COMPLEMENT_IO":1}})") + ",\n" + out_pad(1, "n") + ",\n" +
           R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]})",
       [](CDB_ATOM_NETLIST& n) { return path_of(CUT_ATOM_IO::get_output_buffer_from_complement_io(at(n, "p"))); },
       "-", R"(the pad is driven by "l", which is no output buffer)"},
      {"a buffer fed by a node's output that is neither its true nor its bar output",
       out_pad(0, "p") + ",\n" +
           R"({"id":1,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0]],"out":[[114,0,{"fanout":[[0,0]]}]]},
{"id":2,"type":"CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM","name":"node","in":[[10,0]],"out":[[114,0],[115,0],[116,0,{"fanout":[[1,0]]}]]})",
       [](CDB_ATOM_NETLIST& n) {
         bool is_neg = false;
         return path_of(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(at(n, "ob"), &is_neg));
       },
       "-", "from an output that is neither its true nor its bar output"},
      {"a true differential buffer with a pad on its bar leg only is no legal pair",
       out_pad(0, "n") + ",\n" +
           R"({"id":1,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","in":[[9,0]],"out":[[114,0],[115,0,{"fanout":[[0,0]]}]]})",
       [](CDB_ATOM_NETLIST& n) {
         return std::to_string(io_util()->check_legality_for_true_diff(at(n, "ob"), false)) +
                std::to_string(io_util()->check_legality_for_true_diff(at(n, "ob"), true));
       },
       "00", "it serves no pad on its true leg; it is no legal differential buffer"},
      {"a pseudo-differential node whose buffers drive no pads is no legal pair",
       R"({"id":0,"type":"CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM","name":"node","in":[[10,0]],"out":[[114,0,{"fanout":[[1,0]]}],[115,0,{"fanout":[[2,0]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"obp","in":[[9,0]],"out":[[114,0]]},
{"id":2,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"obn","in":[[9,0]],"out":[[114,0]]})",
       [](CDB_ATOM_NETLIST& n) {
         return std::to_string(io_util()->check_legality_for_pseudo_diff_out(at(n, "node"), false)) +
                std::to_string(io_util()->check_legality_for_pseudo_diff_out(at(n, "node"), true));
       },
       "00", R"(Atom "obp" of type "CDB_ATOM_DRAVON_IO_OBUF_ENUM" cannot be handled: it drives no pad on its output)"},
      {"a boundary port that leads to no pad has no buffer usage",
       pad_to_port("[[3,0]]"),
       [](CDB_ATOM_NETLIST& n) { return std::to_string(CUT_ATOM_IO::is_inpackage_pad(at(n, "bb|out0"))); }, "0",
       "the boundary port leads to no pad; it has no buffer usage"},
      {"a pseudo-differential node that drives no buffer has no buffer usage",
       R"({"id":0,"type":"CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM","name":"node","in":[[10,0]],"out":[[114,0],[115,0]]})",
       [](CDB_ATOM_NETLIST& n) { return std::to_string(CUT_ATOM_IO::is_inpackage_pad(at(n, "node"))); }, "0",
       "the node drives no output buffer; it has no buffer usage"},
      {"a transceiver pad without its PMA: the PLL lookups answer none", out_pad(0, "p"),
       [](CDB_ATOM_NETLIST& n) {
         return path_of(CUT_ATOM_IO::get_pll_from_transceiver_tx_pad(at(n, "p"))) + " " +
                path_of(CUT_ATOM_IO::find_pll_from_transceiver_tx_pad(at(n, "p")));
       },
       "- -", "it has no transmit PMA; its transceiver PLL is taken as none"},
  };
  platform::test::SCOPED_TEMP_DIR temp("korvan_io_shapes");
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_DRAVON};
  PAIR_DEVICE device;
  for (const SHAPE_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = temp.path("netlist.json");
    platform::test::write_all(path, netlist_of(row.atoms));
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    ASSERT_TRUE(platform::cdb_read_netlist_file(path, &netlist, &error)) << error;
    HDB_NAME_MGR names;
    netlist->set_namespace(names.create_namespace("top"));
    expect_row([&] { return row.run(*netlist); }, row.answer, row.error);
    netlist->set_namespace(nullptr);
  }
}

}  // namespace
