// Unique atom names: the sanity check on netlists with shared names (the exact names afterwards), and
// the maker of unique synthesized names (new, reused and skipped candidates).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "tests/atomkit/passes/passes_fixture.h"

namespace {

using passes_test::oport;

std::string path_of(const HDB_INSTANCE_NAME* name) {
  return name != nullptr ? name->get_short_hpath() : "-";
}

// One atom of a fixture: its name ("" for none), the names of its outputs ("" for none), whether
// each output drives the sink atom, and whether it is an input pin.
struct ATOM_SPEC {
  std::string name;
  std::vector<std::string> outputs;
  bool outputs_drive = true;
  bool input_pin = false;
};

struct NAME_CASE {
  const char* what;
  std::vector<ATOM_SPEC> atoms;
  // Afterwards: per atom, "name:out0,out1,..." in the atoms' order; an output with a text has it
  // quoted after its name.
  std::vector<std::string> expected;
  int changed;
};

struct NAMES_DESIGN : passes_test::NAMED_NETLIST {
  NAMES_DESIGN() {
    platform::cfg_clear_overrides();
    platform::msg_debug_enable("CUT", 2);
    b.netlist().set_namespace(ns);
  }
  ~NAMES_DESIGN() {
    b.netlist().set_namespace(nullptr);
    platform::msg_debug_enable("CUT", 0);
    platform::cfg_clear_overrides();
  }

  HDB_INSTANCE_NAME* name(const std::string& text) {
    return text.empty() ? nullptr : HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), text);
  }

  void build(const std::vector<ATOM_SPEC>& specs) {
    CDB_ATOM_NODE* sink = b.lut("sink", 6);
    unsigned sink_input = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
      const ATOM_SPEC& spec = specs[i];
      std::vector<CDB_OPORT_SLOT> outs;
      for (size_t o = 0; o < spec.outputs.size(); ++o)
        outs.push_back({oport(9), static_cast<unsigned short>(o)});
      const CDB_ATOM_TYPE type =
          spec.input_pin ? CDB_ATOM_DRAVON_IO_PAD_ENUM : CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
      CDB_ATOM_NODE* atom = b.atom(type, "atom" + std::to_string(i), {}, outs);
      atom->set_instance_name(name(spec.name));
      if (spec.input_pin) atom->set_bit(CDB_ATOM_BITS_INPUT);
      for (size_t o = 0; o < spec.outputs.size(); ++o) {
        CDB_ATOM_OTERM* out = atom->get_output_term_by_type(oport(9), static_cast<unsigned short>(o));
        out->set_instance_name(name(spec.outputs[o]));
        if (spec.outputs_drive && sink_input < 6) {
          b.wire(out, sink, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + sink_input++));
        }
      }
      atoms.push_back(atom);
    }
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CDB_ATOM_NODE* atom : atoms) {
      std::string line = path_of(atom->get_instance_name()) + ":";
      bool first = true;
      for (const CDB_ATOM_OTERM* term : oterms(atom)) {
        line += (first ? "" : ",") + path_of(term->get_instance_name());
        // A renamed term's text, which a saved netlist keeps.
        if (term->get_name_index() != CDB_ATOM_OTERM::kNoName) line += "'" + term->get_name().str() + "'";
        first = false;
      }
      out.push_back(line);
    }
    return out;
  }

  std::vector<std::string> debug_texts() const {
    std::vector<std::string> out;
    for (const auto& line : capture.debug_lines()) out.push_back(line.text);
    return out;
  }

  std::vector<CDB_ATOM_NODE*> atoms;
};

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line == text) return true;
  }
  return false;
}

const NAME_CASE k_name_cases[] = {
    {"distinct names stay", {{"a", {"a"}}, {"b", {"b"}}}, {"a:a", "b:b"}, 0},
    {"three atoms share a name: the first keeps it, the others get d and d_1",
     {{"q", {}}, {"q", {}}, {"q", {}}},
     {"q:", "qd:", "qd_1:"},
     2},
    {"the first output may carry its atom's name, a second one may not",
     {{"m", {"m", "m"}}},
     {"m:m,md'md'"},
     1},
    {"an output carrying a later atom's name is renamed",
     {{"a", {"z"}}, {"z", {"z"}}},
     {"a:zd'zd'", "z:z"},
     1},
    {"an output repeating an earlier output's own new name", {{"a", {"x", "x"}}}, {"a:x,xd'xd'"}, 1},
    {"unnamed atoms and outputs are left alone",
     {{"", {""}}, {"", {""}}, {"n", {""}}},
     {"-:-", "-:-", "n:-"},
     0},
    {"an input pin's output without fan-out is not looked at",
     {{"p", {"w"}, false, true}, {"w", {"w"}}},
     {"p:w", "w:w"},
     0},
    {"an input pin's output with fan-out is looked at",
     {{"p", {"w"}, true, true}, {"w", {"w"}}},
     {"p:wd'wd'", "w:w"},
     1},
    {"a non-input atom's output without fan-out is looked at",
     {{"a", {"w"}, false}, {"w", {"w"}}},
     {"a:wd'wd'", "w:w"},
     1},
    {"atom names are claimed before any output", {{"a", {"b"}}, {"b", {"a"}}}, {"a:bd'bd'", "b:ad'ad'"}, 2},
};

TEST(NameSanityCheck, FixturesWithSharedNamesGetTheExactNames) {
  for (const NAME_CASE& c : k_name_cases) {
    SCOPED_TRACE(c.what);
    NAMES_DESIGN d;
    d.build(c.atoms);
    cut_sanity_check_atom_names(&d.b.netlist());
    EXPECT_EQ(d.names(), c.expected);
    const std::vector<std::string> lines = d.debug_texts();
    EXPECT_TRUE(has_line(lines, "Changed " + std::to_string(c.changed) + " names to prevent collisions"));
    EXPECT_FALSE(has_line(lines, "WARNING : innocent."));
  }
}

TEST(NameSanityCheck, ParanoidModeExplainsEachNewNameAndWarnsOnlyWhenSomethingChanged) {
  for (bool duplicates : {false, true}) {
    NAMES_DESIGN d;
    platform::cfg_set_override("scl_paranoid", "on");
    d.build(duplicates ? std::vector<ATOM_SPEC>{{"q", {}}, {"q", {}}} : std::vector<ATOM_SPEC>{{"q", {}}});
    cut_sanity_check_atom_names(&d.b.netlist());
    const std::vector<std::string> lines = d.debug_texts();
    EXPECT_EQ(has_line(lines, "WARNING : the name q is used on multiple atoms.  Created qd"), duplicates);
    EXPECT_EQ(has_line(lines, "WARNING : In an ideal world there would not be duplicate"), duplicates);
    EXPECT_EQ(has_line(lines, "WARNING : innocent."), duplicates);
  }
}

TEST(NameSanityCheck, OnlyOutputsWithFanoutWhenTheSwitchIsOn) {
  // The switch is read once per process: a child process that runs this test afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [] {
    NAMES_DESIGN d;
    platform::cfg_set_override("scl_dont_sanity_check_all_names", "on");
    d.build({{"a", {"w"}, false}, {"w", {"w"}}, {"b", {"w"}, true}});
    cut_sanity_check_atom_names(&d.b.netlist());
    const bool ok = d.names() == std::vector<std::string>{"a:w", "w:w", "b:wd'wd'"};
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(NameSanityCheck, NullNetlistIsAnInternalError) {
  NAMES_DESIGN d;
  EXPECT_THROW(cut_sanity_check_atom_names(nullptr), platform::internal_error);
}

TEST(UniqueSynthesizedName, HandsOutNewReusedAndSkippedNames) {
  NAMES_DESIGN d;
  HDB_INSTANCE_NAME* root = d.ns->get_rooted_at();
  HDB_INSTANCE_NAME* base = HDB_INSTANCE_NAME::create_name(root, "u");
  auto made = [&](const char* ext) { return path_of(cut_get_unique_synthesized_name(base, ext)); };

  // A new base: the extension itself, then numbered ones.
  EXPECT_EQ(made("x"), "ux");
  EXPECT_EQ(made("x"), "ux_1");
  // A numbered candidate that exists and is not reusable is skipped; one that is reusable is taken.
  HDB_INSTANCE_NAME::create_name(root, "ux_2");
  HDB_INSTANCE_NAME* reusable = HDB_INSTANCE_NAME::create_name(root, "ux_3");
  reusable->get_flag().set_registered(true);
  EXPECT_EQ(made("x"), "ux_3");
  EXPECT_EQ(made("x"), "ux_4");

  // A reusable base the table does not know yet is handed out itself, then numbering follows.
  HDB_INSTANCE_NAME* old = HDB_INSTANCE_NAME::create_name(root, "uy");
  old->get_flag().set_registered(true);
  d.capture.clear();
  EXPECT_EQ(made("y"), "uy");
  EXPECT_TRUE(has_line(d.debug_texts(), "Reusing name uy"));
  EXPECT_EQ(made("y"), "uy_1");

  // A base that is not reusable and unknown to the table starts numbering at 1.
  HDB_INSTANCE_NAME::create_name(root, "uz");
  EXPECT_EQ(made("z"), "uz_1");

  // Every handed-out name is a distinct name object, marked synthesized and registered.
  HDB_INSTANCE_NAME* n = cut_get_unique_synthesized_name(base, "x");
  EXPECT_TRUE(n->test_flag(HDB_INAME_SYNTHESIZED));
  EXPECT_TRUE(n->test_flag(HDB_INAME_REGISTERED));
}

TEST(UniqueSynthesizedName, NullArgumentsAreInternalErrors) {
  NAMES_DESIGN d;
  HDB_INSTANCE_NAME* base = HDB_INSTANCE_NAME::create_name(d.ns->get_rooted_at(), "v");
  EXPECT_THROW(cut_get_unique_synthesized_name(nullptr, "d"), platform::internal_error);
  EXPECT_THROW(cut_get_unique_synthesized_name(base, nullptr), platform::internal_error);
}

}  // namespace
