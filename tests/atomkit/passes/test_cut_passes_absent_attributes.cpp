// The netlist passes on atoms read from netlist text that lack what a definition lets them lack (a
// pad's direction mark, its reserved-pin kind, an output buffer's open-drain setting, a term's name
// object) or hold what no pass can use: each row gives the default's answer or a user error naming
// the atom, never an internal error, and a refusing pass leaves the netlist byte for byte as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_msg_factories.h"
#include "cut_post_syn_util.h"
#include "cut_virtual_io_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/atomkit/passes/passes_fixture.h"

namespace {

// Pads and buffers as a synthesis tool writes them: no direction mark, no reserved-pin kind, no
// open-drain setting.
const std::string k_in_pad =
    R"({"id":0,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"a","wys":42,"out":[["DB_PAD_OUT",0,{"name":"a","fanout":[[1,0]]}]]})";
// The numbers tie the atoms together: a fanout entry such as [2,0] names the driven atom's id and
// its input 0. Ids 0 to 4 thus form one path: pad a, its input buffer, the LUT, the output buffer,
// pad z. Changing an id means changing the fanout of the atom before it.
const std::string k_in_buffer =
    R"({"id":1,"type":"CDB_ATOM_IO_IBUF_43_ENUM","name":"a~input","wys":43,"in":[["DB_IBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"a~input","fanout":[[2,0]]}]]})";
const std::string k_lut =
    R"({"id":2,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"l","wys":45,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"name":"l","fanout":[[3,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[1,2]}}})";
const std::string k_out_buffer =
    R"({"id":3,"type":"CDB_ATOM_IO_OBUF_44_ENUM","name":"z~output","wys":44,"in":[["DB_OBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"z~output","fanout":[[4,0]]}]]})";
const std::string k_out_pad =
    R"({"id":4,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"z","wys":42,"in":[["DB_PAD_OBUF_IN",0]]})";
// A pad that nothing tells the direction of.
const std::string k_lone_pad = R"({"id":5,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"q","wys":42})";

// Selects which call the test body makes for a row; a new value needs its own case in that switch,
// or the row would run no pass at all.
enum class PASS { REPORT, CREATE_VIO, REMOVE_VIO, UNUSED_PINS, NAMES };

// One row of the table: the atoms to load, the pass to run on them and the outcome. Rows are
// written as positional initialisers, so the order of the fields matters.
struct ABSENT_CASE {
  const char* what;
  PASS pass;
  std::vector<std::string> atoms;
  // Each name gets its assignment after loading and before the pass. On success the number of
  // virtual IOs made must equal the size of this list.
  std::vector<std::string> virtual_pins;  // names given a VIRTUAL_PIN assignment
  // The user error's atom ("" for none); a refused pass leaves the netlist text unchanged.
  std::string error_atom;
  // What the pass wrote, checked on the netlist and the messages.
  std::function<void(CDB_ATOM_NETLIST&, const platform::MSG_CAPTURE&)> check;
};

// Needs an atom that has a name object; unlike the outputs in names_of, a missing one is not
// handled here.
std::string name_of(const CDB_ATOM_NODE* atom) {
  return atom->get_instance_name()->get_short_hpath();
}

// Writes one line per atom in walk order, so comparing the result also checks order and the
// absence of further atoms. An atom l whose output has no name object but carries the text l gives
// "l > - 'l'"; an atom without outputs gives just its name.
std::vector<std::string> names_of(CDB_ATOM_NETLIST& netlist) {
  std::vector<std::string> names;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    std::string line = name_of(atom);
    for (const CDB_ATOM_OTERM* out : oterms(atom)) {
      line +=
          " > " + (out->get_instance_name() != nullptr ? out->get_instance_name()->get_short_hpath() : "-");
      // The name object and the stored text are separate and either may be missing, so the text is
      // added only where the term holds one.
      if (out->get_name_index() != CDB_ATOM_OTERM::kNoName) line += " '" + out->get_name().str() + "'";
    }
    names.push_back(line);
  }
  return names;
}

// Takes ownership of the message a factory returns and frees it once its text is copied. Building
// expected texts from the factories keeps the message wording out of the tests.
template <typename MESSAGE>
std::string text_of(MESSAGE* message) {
  std::unique_ptr<MESSAGE> owned(message);
  return owned->get_text();
}

// The summary lines of the results report for these pin counts and resources.
void expect_report(const platform::MSG_CAPTURE& capture, int resources, int ipins, int opins, int lcells) {
  // The whole list of info messages is compared, so an extra, missing or reordered line fails as
  // well as a wrong count.
  std::vector<std::string> expected = {text_of(make_ICUT_CUT_TM_SUMMARY(resources)),
                                       text_of(make_ICUT_CUT_TM_IPINS(ipins)),
                                       text_of(make_ICUT_CUT_TM_OPINS(opins))};
  // With no logic cells the report is expected to leave this line out, while the input and output
  // pin lines are expected even at zero.
  if (lcells > 0) expected.push_back(text_of(make_ICUT_CUT_TM_LCELLS(lcells)));
  EXPECT_EQ(capture.texts(MSG_TYPE_INFO), expected);
}

// Takes the predicate as a member function pointer, so one walk serves for any const yes-or-no
// query of an atom. The walk is flattened, so atoms in child netlists would count too.
size_t count(CDB_ATOM_NETLIST& netlist, bool (CDB_ATOM_NODE::*kind)() const) {
  size_t n = 0;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) n += (atom->*kind)() ? 1 : 0;
  return n;
}

// Has to stay below the atom strings and above k_cases: objects at namespace scope in one source
// file are initialised in the order they are defined, and each of these copies the earlier ones.
// It uses ids 0 to 4, which is why the atoms added to it take id 5.
const std::vector<std::string> k_design = {k_in_pad, k_in_buffer, k_lut, k_out_buffer, k_out_pad};
// Takes the list by value, so the shared design is not altered by the rows that extend it.
std::vector<std::string> with(std::vector<std::string> atoms, const std::string& more) {
  atoms.push_back(more);
  return atoms;
}

// Rows with an empty error atom must finish without a user error. Rows that name one must give
// exactly one error, and those that refuse carry no check function because the unchanged netlist
// text is their whole result.
const ABSENT_CASE k_cases[] = {
    {"report: pads without a direction mark count by their buffers",
     PASS::REPORT,
     k_design,
     {},
     "",
     [](CDB_ATOM_NETLIST&, const platform::MSG_CAPTURE& capture) {
       // Three resources: one input pin, one output pin and one logic cell. The buffers add
       // nothing to the total.
       expect_report(capture, 3, 1, 1, 1);
       EXPECT_TRUE(capture.texts(MSG_TYPE_WARNING).empty());
     }},
    {"report: a pad with both buffers and no direction mark is bidirectional",
     PASS::REPORT,
     {R"({"id":0,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"b","wys":42,"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0,{"name":"b","fanout":[[1,0]]}]]})",
      R"({"id":1,"type":"CDB_ATOM_IO_IBUF_43_ENUM","name":"b~input","wys":43,"in":[["DB_IBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"b~input","fanout":[[2,0]]}]]})",
      R"({"id":2,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"l","wys":45,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"name":"l","fanout":[[3,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[1,2]}}})",
      R"({"id":3,"type":"CDB_ATOM_IO_OBUF_44_ENUM","name":"b~output","wys":44,"in":[["DB_OBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"b~output","fanout":[[0,0]]}]]})"},
     {},
     "",
     [](CDB_ATOM_NETLIST&, const platform::MSG_CAPTURE& capture) {
       // The total is 2, one bidirectional pin and one logic cell. The pad is counted once and in
       // neither single direction, so both of those lines show 0. This list is spelled out because
       // expect_report has no bidirectional line.
       const std::vector<std::string> infos = capture.texts(MSG_TYPE_INFO);
       EXPECT_EQ(infos, (std::vector<std::string>{text_of(make_ICUT_CUT_TM_SUMMARY(2)), text_of(make_ICUT_CUT_TM_IPINS(0)),
                                                  text_of(make_ICUT_CUT_TM_OPINS(0)), text_of(make_ICUT_CUT_TM_BIDIRS(1)),
                                                  text_of(make_ICUT_CUT_TM_LCELLS(1))}));
     }},
    {"report: a pad nothing tells the direction of is no pin",
     PASS::REPORT,
     with(k_design, k_lone_pad),
     {},
     "q",
     [](CDB_ATOM_NETLIST&, const platform::MSG_CAPTURE& capture) { expect_report(capture, 4, 1, 1, 1); }},
    {"report: an input pad without reserved-pin kind whose buffer drives nothing is unused",
     PASS::REPORT,
     {k_in_pad,
      R"({"id":1,"type":"CDB_ATOM_IO_IBUF_43_ENUM","name":"a~input","wys":43,"in":[["DB_IBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"a~input"}]]})"},
     {},
     "",
     [](CDB_ATOM_NETLIST&, const platform::MSG_CAPTURE& capture) {
       // A header carrying the number of pins comes first, then a line per pin. The size is
       // asserted first, since the lines below index into the list.
       const std::vector<std::string> warnings = capture.texts(MSG_TYPE_WARNING);
       ASSERT_EQ(warnings.size(), 2u);
       EXPECT_EQ(warnings[0], text_of(make_WCUT_CUT_UNNECESSARY_INPUT_PIN_HDR(1)));
       EXPECT_NE(warnings[1].find("\"a\""), std::string::npos) << warnings[1];
     }},
    {"report: an input pad without a buffer is judged by its own fan-out",
     PASS::REPORT,
     {R"({"id":0,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"b","wys":42,"bits":["CDB_ATOM_BITS_INPUT"]})"},
     {},
     "",
     [](CDB_ATOM_NETLIST&, const platform::MSG_CAPTURE& capture) {
       // The pad is marked as an input in its bits, so it counts as one input pin even without a
       // buffer. As it drives nothing, the same header and pin line are expected as warnings.
       expect_report(capture, 1, 1, 0, 0);
       EXPECT_EQ(capture.texts(MSG_TYPE_WARNING).size(), 2u);
     }},
    {"virtual IO: pads without marks and a buffer without open drain are made virtual",
     PASS::CREATE_VIO,
     k_design,
     {"a", "z"},
     "",
     [](CDB_ATOM_NETLIST& netlist, const platform::MSG_CAPTURE&) {
       EXPECT_EQ(count(netlist, &CDB_ATOM_NODE::is_io_pad), 0u);
       // Both pads and both buffers are gone and only the LUT is left of the old atoms. The two
       // new cells take over the pad names and come after it in the walk.
       EXPECT_EQ(names_of(netlist), (std::vector<std::string>{"l > - 'l'", "a > a 'a'", "z > z 'z'"}));
       const CDB_ATOM_NODE* in = netlist.find_atom_by_path("a");
       const CDB_ATOM_NODE* out = netlist.find_atom_by_path("z");
       ASSERT_TRUE(in != nullptr && out != nullptr);
       EXPECT_TRUE(in->get_instance_name()->test_flag(0x4));
       EXPECT_TRUE(out->get_instance_name()->test_flag(0x8));
       // The cell that replaces the output pad reads its data on port C. Its source must be the
       // LUT itself, which shows that the connection was carried over when the output buffer was
       // removed.
       const CDB_ATOM_ITERM* data = out->get_input_term_by_type(DB_DATA_C, 0);
       ASSERT_TRUE(data != nullptr && data->get_source() != nullptr);
       EXPECT_EQ(name_of(data->get_source()->get_my_node()), "l");
     }},
    {"virtual IO: a pad nothing tells the direction of refuses the pass",
     PASS::CREATE_VIO,
     with(k_design, k_lone_pad),
     {"a", "z", "q"},
     "q",
     nullptr},
    {"virtual IO: an input pad without its buffer refuses the pass",
     PASS::CREATE_VIO,
     with(k_design,
          R"({"id":5,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"b","wys":42,"bits":["CDB_ATOM_BITS_INPUT"]})"),
     {"a", "b"},
     "b",
     nullptr},
    {"virtual IO removal: a marked cell without a logic output refuses the pass",
     PASS::REMOVE_VIO,
     with(
         k_design,
         R"({"id":5,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"v","wys":45,"bits":["CDB_ATOM_BITS_VIRTUAL_IO"],"in":[["DB_DATA_C",0]]})"),
     {},
     "v",
     nullptr},
    {"unused pins: a pad nothing tells the direction of stays",
     PASS::UNUSED_PINS,
     with(k_design, k_lone_pad),
     {},
     "",
     [](CDB_ATOM_NETLIST& netlist, const platform::MSG_CAPTURE&) {
       // The two connected pads of the design and the lone one: the pass may neither drop the
       // unknown pad nor touch the used ones.
       EXPECT_EQ(count(netlist, &CDB_ATOM_NODE::is_io_pad), 3u);
     }},
    {"names: an input buffer's term carrying its pad's name gets a name of its own",
     PASS::NAMES,
     {R"({"id":0,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"pin_a","wys":42,"out":[["DB_PAD_OUT",0,{"name":"pin_a","fanout":[[1,0]]}]]})",
      R"({"id":1,"type":"CDB_ATOM_IO_IBUF_43_ENUM","name":"pin_a~input","wys":43,"in":[["DB_IBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"pin_a","fanout":[[2,0]]}]]})",
      R"({"id":2,"type":"CDB_ATOM_FF_46_ENUM","name":"r","wys":46,"in":[["DB_DATA_IN",0]],"out":[["DB_REG_OUT",0,{"name":"pin_z","fanout":[[3,0]]}]]})",
      R"({"id":3,"type":"CDB_ATOM_IO_OBUF_44_ENUM","name":"pin_z~output","wys":44,"in":[["DB_OBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"name":"pin_z~output","fanout":[[4,0]]}]]})",
      R"({"id":4,"type":"CDB_ATOM_IO_PAD_42_ENUM","name":"pin_z","wys":42,"in":[["DB_PAD_OBUF_IN",0]]})"},
     {},
     "",
     [](CDB_ATOM_NETLIST& netlist, const platform::MSG_CAPTURE&) {
       // The buffer's output text pin_a is the name of another atom, the pad, so it becomes
       // pin_ad; the register's pin_z becomes pin_zd for the same reason. The pad's own output
       // keeps pin_a, because a term may share the name of the atom it belongs to. Only renamed
       // terms gain a name object, hence the dashes elsewhere.
       EXPECT_EQ(names_of(netlist), (std::vector<std::string>{
                                        "pin_a > - 'pin_a'", "pin_a~input > pin_ad 'pin_ad'",
                                        "r > pin_zd 'pin_zd'", "pin_z~output > - 'pin_z~output'", "pin_z"}));
     }},
    {"names: a term whose text is another atom's path below the top gets a name of its own", PASS::NAMES,
     {R"({"id":0,"type":"CDB_ATOM_FF_46_ENUM","name":"core|q","wys":46,"out":[["DB_REG_OUT",0,{"name":"core|q"}]]})",
      R"({"id":1,"type":"CDB_ATOM_FF_46_ENUM","name":"core|r","wys":46,"out":[["DB_REG_OUT",0,{"name":"core|q"}]]})"},
     {}, "",
     [](CDB_ATOM_NETLIST& netlist, const platform::MSG_CAPTURE&) {
       // The first register's output matches its own atom and stays. The second holds the first
       // one's path, and the letter is added to the last part only, so the term remains below
       // core.
       EXPECT_EQ(names_of(netlist), (std::vector<std::string>{"core|q > - 'core|q'", "core|r > core|qd 'core|qd'"}));
     }},
    {"names: terms sharing a text no atom holds get names of their own after the first", PASS::NAMES,
     {R"({"id":0,"type":"CDB_ATOM_FF_46_ENUM","name":"r1","wys":46,"out":[["DB_REG_OUT",0,{"name":"shared"}]]})",
      R"({"id":1,"type":"CDB_ATOM_FF_46_ENUM","name":"r2","wys":46,"out":[["DB_REG_OUT",0,{"name":"shared"}]]})"},
     {}, "",
     [](CDB_ATOM_NETLIST& netlist, const platform::MSG_CAPTURE&) {
       EXPECT_EQ(names_of(netlist), (std::vector<std::string>{"r1 > - 'shared'", "r2 > sharedd 'sharedd'"}));
     }},
};

// Joins the row parameter with the named netlist helper, which supplies the namespace and the
// message capture used by the test body. Switch overrides are process-wide state, so they are
// cleared both before and after each row.
class PassesAbsentAttributes : public testing::TestWithParam<ABSENT_CASE>, public passes_test::NAMED_NETLIST {
 protected:
  PassesAbsentAttributes() { platform::cfg_clear_overrides(); }
  ~PassesAbsentAttributes() override {
    // This body runs before the members are destroyed, so the netlist is already detached from the
    // namespace when it goes. The test is for a row that ends before anything was loaded.
    if (m_loaded) m_loaded->set_namespace(nullptr);
    platform::cfg_clear_overrides();
  }

  // The fixture keeps ownership, so the returned reference holds only until the next load or the
  // end of the test. The namespace is attached after reading, and callers must load first, since
  // the passes work on the netlist's names.
  CDB_ATOM_NETLIST& load(const std::vector<std::string>& atoms) {
    std::string error;
    EXPECT_TRUE(platform::cdb_netlist_from_json(platform::test::netlist_text_of(atoms), "design.json",
                                                &m_loaded, &error))
        << error;
    m_loaded->set_namespace(ns);
    return *m_loaded;
  }

  std::unique_ptr<CDB_ATOM_NETLIST> m_loaded;
};

TEST_P(PassesAbsentAttributes, DefaultOrUserErrorNeverInternalError) {
  const ABSENT_CASE& c = GetParam();
  CDB_ATOM_NETLIST& netlist = load(c.atoms);
  for (const std::string& pin : c.virtual_pins) passes_test::assign_virtual_pin(ns, pin);
  // Taken after the namespace and the pin assignments are in place, so that a later difference can
  // come only from the pass.
  const std::string before = platform::cdb_netlist_to_json(netlist);
  try {
    switch (c.pass) {
      case PASS::REPORT:
        cut_report_results(&netlist, DEV_FAMILY_PELGAR, true);
        break;
      case PASS::CREATE_VIO: {
        CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
        const int made = vio.create_virtual_ios(DEV_FAMILY_PELGAR, &netlist, ns, nullptr, nullptr);
        // Creation is all or nothing. With a, z and q assigned and q refused, the count must be 0,
        // although a and z alone would give 2.
        EXPECT_EQ(made, c.error_atom.empty() ? static_cast<int>(c.virtual_pins.size()) : 0);
        break;
      }
      case PASS::REMOVE_VIO: {
        CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
        EXPECT_EQ(vio.remove_virtual_ios(&netlist), c.error_atom.empty());
        break;
      }
      case PASS::UNUSED_PINS:
        cut_remove_unused_pins(&netlist);
        break;
      case PASS::NAMES:
        cut_sanity_check_atom_names(&netlist);
        break;
    }
  } catch (const platform::internal_error& e) {
    // FAIL returns from the test body, so the checks below do not run on a netlist that a pass
    // left halfway through its work.
    FAIL() << c.what << ": internal error " << e.what();
  }
  const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
  if (c.error_atom.empty()) {
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.front();
  } else {
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors.front().find("\"" + c.error_atom + "\""), std::string::npos) << errors.front();
    // A report that meets an unusable pad still prints its summary, so it is not a refusal; its
    // row checks the counts instead.
    if (c.pass != PASS::REPORT) {
      EXPECT_EQ(platform::cdb_netlist_to_json(netlist), before) << c.what;
    }
  }
  if (c.check) c.check(netlist, capture);
}

INSTANTIATE_TEST_SUITE_P(Rows, PassesAbsentAttributes, testing::ValuesIn(k_cases));

// A reloaded netlist keeps its names' registered mark: the name the maker would hand out first may
// be held already, by an atom walked before the two that share a name or after them. It is passed
// over, and its holder keeps it.
TEST(PassesReloadedNames, ARegisteredNameHeldByAnAtomIsPassedOver) {
  struct ROW {
    const char* base;
    std::vector<std::string> order;  // the atoms' names in file order
    std::vector<std::string> after;
  };
  // In the first row the second early|q would become early|qd, but the first atom holds that name,
  // so it becomes early|qd_1. In the second row the holder comes last, and the name must be passed
  // over before the walk has reached it.
  const ROW rows[] = {
      {"early", {"early|qd", "early|q", "early|q"}, {"early|qd", "early|q", "early|qd_1"}},
      {"late", {"late|q", "late|q", "late|qd"}, {"late|q", "late|qd_1", "late|qd"}},
  };
  for (const ROW& row : rows) {
    passes_test::NAMED_NETLIST design;
    std::vector<std::string> lines;
    for (const std::string& name : row.order) {
      // The id is the number of lines so far, read before the new one is added, so ids run 0, 1, 2
      // in file order.
      lines.push_back(R"({"id":)" + std::to_string(lines.size()) +
                      R"(,"type":"CDB_ATOM_FF_46_ENUM","name":")" + name + R"(","wys":46})");
    }
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(platform::test::netlist_text_of(lines), "design.json",
                                                &netlist, &error))
        << error;
    netlist->set_namespace(design.ns);
    // The atom lines carry no such mark, so it is set by hand. This has to come after the
    // namespace is attached and before the pass runs.
    design.ns->find_name(std::string(row.base) + "|qd")->get_flag().set_flag(HDB_INAME_REGISTERED, true);
    cut_sanity_check_atom_names(netlist.get());
    std::vector<std::string> names, texts;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      names.push_back(name_of(atom));
      texts.push_back(atom->get_name().str());
    }
    EXPECT_EQ(names, row.after) << row.base;
    // The new name is in the atom's text, so that a saved netlist keeps it.
    EXPECT_EQ(texts, row.after) << row.base;
    // The netlist is declared after the design and so is destroyed first; it is detached here
    // while the namespace still exists.
    netlist->set_namespace(nullptr);
  }
}

// Output texts of a loaded netlist that two atoms hold: the second gets the text "d" makes from it,
// also where the text's path leaves the name tree before its last part; a text the tree refuses
// names nothing and both keep it.
TEST(PassesReloadedNames, OutputTextsHeldTwiceTheSecondIsRenamed) {
  struct ROW {
    const char* what;
    const char* text;  // JSON text of both outputs' name
    std::vector<std::string> after;
  };
  const ROW rows[] = {
      {"a leaf the tree has not made yet", "t", {"t", "td"}},
      {"a path whose first part the tree has not made yet", "x|y", {"x|y", "x|yd"}},
      {"a text the tree refuses", "w\\u007f", {"w\x7f", "w\x7f"}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    passes_test::NAMED_NETLIST design;
    std::vector<std::string> lines;
    // Two atoms with different names share one output text, so the clash lies between the outputs
    // alone and not between an output and an atom.
    for (const char* atom : {"a", "b"}) {
      lines.push_back(R"({"id":)" + std::to_string(lines.size()) +
                      R"(,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":")" + atom +
                      R"(","wys":9,"out":[["DB_COMB_OUT",0,{"name":")" + row.text + R"("}]]})");
    }
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(platform::test::netlist_text_of(lines), "design.json",
                                                &netlist, &error))
        << error;
    netlist->set_namespace(design.ns);
    cut_sanity_check_atom_names(netlist.get());
    std::vector<std::string> texts;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      texts.push_back(atom->get_output_term_by_type(DB_COMB_OUT, 0)->get_name().str());
    }
    EXPECT_EQ(texts, row.after);
    // A refused text must stay quiet as well as unchanged: the pass passes over it without a user
    // error.
    EXPECT_TRUE(design.capture.texts(MSG_TYPE_ERROR).empty());
    netlist->set_namespace(nullptr);
  }
}

// Inside a blackbox the output texts name terms below the blackbox's name: held twice, the second
// is renamed there.
TEST(PassesReloadedNames, OutputTextsHeldTwiceInsideABlackbox) {
  passes_test::NAMED_NETLIST design;
  std::string text = R"({"id":0,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"bb","wys":387,"child":{"name":"bb","flatten":1,"modifiable":true,"atoms":[)";
  // The blackbox has id 0, so its child atoms take 1 and 2. The separator goes in front of each
  // atom, with a comma only before the second, to keep the array valid.
  for (int id : {1, 2}) {
    text += std::string(id == 1 ? "\n" : ",\n") + R"({"id":)" + std::to_string(id) +
            R"(,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":")" + (id == 1 ? "a" : "b") +
            R"(","wys":9,"out":[["DB_COMB_OUT",0,{"name":"t"}]]})";
  }
  text += "\n]}}";
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(platform::test::netlist_text_of({text}), "design.json", &netlist, &error))
      << error;
  netlist->set_namespace(design.ns);
  cut_sanity_check_atom_names(netlist.get());
  std::vector<std::string> texts;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    // The flattened walk also yields the blackbox itself, which has no such output; the null test
    // leaves it out of the list.
    if (const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_COMB_OUT, 0)) texts.push_back(out->get_name().str());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"t", "td"}));
  // The stored text is only td, relative to the blackbox, while the name object must sit at the
  // full path below bb.
  EXPECT_NE(design.ns->find_name("bb|td"), nullptr);
  EXPECT_TRUE(design.capture.texts(MSG_TYPE_ERROR).empty());
  netlist->set_namespace(nullptr);
}

}  // namespace
