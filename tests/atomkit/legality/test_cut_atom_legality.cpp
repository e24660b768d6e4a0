// The legality checker: posting once per atom per run, limits, quiet mode, always-post-warnings, the
// current checker, the plug-in library and its registry, bus widths, the port-connection checks, the
// per-type dispatch, device compatibility and the silicon-revision check.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdlib>
#include <functional>

#include "cut_msg_factories.h"
#include "legality_fixture.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cal_atom_legality.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

// Adds nothing to the shared fixture; it gives the tests of this file their own suite name.
class CutAtomLegalityTest : public LEGALITY_TEST {};

// ---------------------------------------------------------------------------------------------------
// Posting once per atom

TEST_F(CutAtomLegalityTest, OncePerAtomTable) {
  struct CASE {
    const char* name;
    bool always_post_warnings;
    bool warning;  // else an error
    // Both -1 and 0 leave the number of posts unlimited; a positive value is the number of atoms
    // that may be reported for one kind of message.
    int limit;
    int atoms;          // distinct atoms, each reported twice
    int expected_posts;  // messages shown
  };
  // With three atoms in two rounds there are six attempts. Under a limit of 2 the first round
  // posts l0 and l1 and suppresses l2, and the second round adds nothing, giving 2; under a limit
  // of 0 the first round posts all three, giving 3. The always-post row has one atom and two
  // attempts, both shown.
  const CASE cases[] = {
      {"warning twice per atom posts once", false, true, -1, 1, 1},
      {"always-post warnings bypass the record", true, true, -1, 1, 2},
      {"always-post does not apply to errors", true, false, -1, 1, 1},
      {"a limit of 2 reports two atoms", false, false, 2, 3, 2},
      {"a limit of 0 means none", false, false, 0, 3, 3},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    std::vector<CDB_ATOM_NODE*> atoms;
    for (int i = 0; i < c.atoms; ++i) atoms.push_back(b.lut("l" + std::to_string(i), 1));
    // A new checker for each row starts with an empty record; a shared one would carry the reports
    // of earlier rows into the counts.
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    checker.set_always_post_warnings(c.always_post_warnings);
    // The second round repeats the same atoms, so any post it adds is one that got past the
    // record.
    for (int round = 0; round < 2; ++round) {
      for (CDB_ATOM_NODE* atom : atoms) {
        // The two factories return different pointer types, so one branch is cast to the common
        // base to give the conditional expression a single type. The test keeps ownership of the
        // message and passes only the raw pointer on.
        std::unique_ptr<MSG_POST> msg(c.warning ? static_cast<MSG_POST*>(make_WCUT_CUT_ATOM_PORT_SHOULD_NOT_BE_CONNECTED("a", "p", "r"))
                                                : make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
        checker.get_impl()->post_msg_once_per_atom(msg.get(), atom, c.limit);
      }
    }
    EXPECT_EQ(static_cast<int>(posted_ids().size()), c.expected_posts);
  }
}

TEST_F(CutAtomLegalityTest, OncePerAtomAnswersTrueThenFalse) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.lut("l", 1);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  std::unique_ptr<MSG_POST> msg(make_WCUT_CUT_ATOM_PORT_SHOULD_NOT_BE_CONNECTED("a", "p", "r"));
  // The return value says whether this call reported the message, so a caller can tell a first
  // report from a suppressed repeat.
  EXPECT_TRUE(checker.get_impl()->post_msg_once_per_atom(msg.get(), atom, -1));
  EXPECT_FALSE(checker.get_impl()->post_msg_once_per_atom(msg.get(), atom, -1));
  // A limit already reached: later atoms are suppressed, a limit of 0 lets them through.
  std::unique_ptr<MSG_POST> err(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
  CDB_ATOM_NODE* other = b.lut("m", 1);
  CDB_ATOM_NODE* third = b.lut("n", 1);
  // The warning already reported for this atom does not stand in the way of the error: the record
  // is kept per kind of message as well as per atom. This post also uses up the limit of 1, which
  // is why the next atom is refused.
  EXPECT_TRUE(checker.get_impl()->post_msg_once_per_atom(err.get(), atom, 1));
  EXPECT_FALSE(checker.get_impl()->post_msg_once_per_atom(err.get(), other, 1));
  EXPECT_TRUE(checker.get_impl()->post_msg_once_per_atom(err.get(), third, 0));
}

// The record belongs to one run: a later checker, another netlist, or a real run after a quiet one
// reports again.
TEST_F(CutAtomLegalityTest, RecordIsPerRunNetlistAndShownMessage) {
  NETLIST_BUILDER b1("one");
  NETLIST_BUILDER b2("two");
  CDB_ATOM_NODE* a1 = b1.lut("l", 1);
  CDB_ATOM_NODE* a2 = b2.lut("l", 1);
  // The test depends on both atoms having the same id. If the ids differed, a record keyed by id
  // alone would pass as well, and the last post in the block below would prove nothing.
  ASSERT_EQ(a1->get_id(), a2->get_id());
  // Each call creates a new message object of the same kind, so a repeat that is suppressed must
  // have been recognised by its kind and atom, not by the object's address.
  auto post = [](CUT_ATOM_LEGALITY& checker, CDB_ATOM_NODE* atom) {
    std::unique_ptr<MSG_POST> msg(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
    return checker.get_impl()->post_msg_once_per_atom(msg.get(), atom, -1);
  };
  {
    CUT_ATOM_LEGALITY quiet(DEV_FAMILY_DRAVON);
    quiet.set_dont_post_error_messages(true);
    // The answer is true although nothing is posted, because the message did go out, on the debug
    // channel. It must not enter the record, or the same report would be lost once quiet mode is
    // switched off.
    EXPECT_TRUE(post(quiet, a1));
    EXPECT_TRUE(debug_has("atom check failure: ATOM \"a\" has port p that cannot be connected r"));
    EXPECT_TRUE(posted_ids().empty());
    // Printed, not shown: the same run still reports it once it is no longer quiet.
    quiet.set_dont_post_error_messages(false);
    EXPECT_TRUE(post(quiet, a1));
    EXPECT_FALSE(post(quiet, a1));
    EXPECT_TRUE(post(quiet, a2));  // same id, other netlist
  }
  // The two posts are a1 after quiet mode was switched off and a2 from the other netlist; the
  // quiet report and the repeat of a1 add nothing.
  EXPECT_EQ(posted_ids().size(), 2u);
  // The first checker is gone by now. A new one reports a1 again, which brings the total to three,
  // so the record does not outlive the checker it belongs to.
  CUT_ATOM_LEGALITY second(DEV_FAMILY_DRAVON);
  EXPECT_TRUE(post(second, a1));
  EXPECT_EQ(posted_ids().size(), 3u);
}

TEST_F(CutAtomLegalityTest, NullMessageOrAtomIsInternalError) {
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  NETLIST_BUILDER b("top");
  std::unique_ptr<MSG_POST> msg(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
  // A null message and a null atom are treated as programming errors and stop with an exception;
  // they are neither skipped silently nor turned into a finding about the design.
  EXPECT_THROW(checker.get_impl()->post_msg_once_per_atom(nullptr, b.lut("l", 1), -1), platform::internal_error);
  EXPECT_THROW(checker.get_impl()->post_msg_once_per_atom(msg.get(), nullptr, -1), platform::internal_error);
  EXPECT_THROW(checker.get_impl()->post_error_msg(nullptr), platform::internal_error);
}

// ---------------------------------------------------------------------------------------------------
// The current checker

TEST_F(CutAtomLegalityTest, DestroyingAnOlderCheckerKeepsTheCurrentOne) {
  // Held by pointer so that it can be destroyed while the newer checker is still alive, the
  // reverse of the order in which two local variables would go.
  auto older = std::make_unique<CUT_ATOM_LEGALITY>(DEV_FAMILY_DRAVON);
  CUT_ATOM_LEGALITY newer(DEV_FAMILY_DRAVON);
  // Marks the newer checker so that the outcome shows which one was used: had the message bypassed
  // it, the message would be posted instead of printed.
  newer.set_dont_post_error_messages(true);
  older.reset();
  // The destructor of the older checker must clear the current pointer only if it points to
  // itself; clearing it unconditionally would leave null here.
  EXPECT_EQ(cut_current_legality_impl(), newer.get_impl());
  std::unique_ptr<MSG_E> msg(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
  CUT_ATOM_LEGALITY::process_error_msg(msg.get());
  EXPECT_TRUE(posted_ids().empty());  // the quiet current checker printed it
}

TEST_F(CutAtomLegalityTest, ProcessErrorMsgWithoutCheckerPosts) {
  {
    // The inner scope destroys this checker while it is the current one, so there is none
    // afterwards. Making it quiet shows that its mode does not linger: the message below is posted
    // normally.
    CUT_ATOM_LEGALITY quiet(DEV_FAMILY_DRAVON);
    quiet.set_dont_post_error_messages(true);
  }
  EXPECT_EQ(cut_current_legality_impl(), nullptr);
  std::unique_ptr<MSG_E> msg(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
  CUT_ATOM_LEGALITY::process_error_msg(msg.get());
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED});
}

TEST_F(CutAtomLegalityTest, FlagsFromSwitchesAndSetters) {
  // The overrides are set before the checker is constructed, and both getters report them without
  // any setter having been called.
  platform::cfg_set_override("cut_atom_legality_post_fit_mode", "on");
  platform::cfg_set_override("cut_atom_legality_always_post_warnings", "on");
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_TRUE(checker.is_post_fit_mode());
  EXPECT_TRUE(checker.is_always_post_warnings());
  EXPECT_TRUE(checker.is_legal());
  checker.set_post_clkbuf_merge_mode(true);
  EXPECT_TRUE(checker.is_post_clkbuf_merge_mode());
  // A setter has the last word over the switch: the override is still on, yet the mode is now off.
  checker.set_post_fit_mode(false);
  EXPECT_FALSE(checker.is_post_fit_mode());
}

// ---------------------------------------------------------------------------------------------------
// Plug-ins

class EMPTY_PLUGIN : public CUT_ATOM_LEGALITY_PLUGIN {
 public:
  // Passes the claimed types straight to the base class. A null list with a count of 0 claims no
  // type, so such a plug-in can be registered without clashing with the ones already loaded.
  EMPTY_PLUGIN(const CDB_ATOM_TYPE* types, uint32_t count) : CUT_ATOM_LEGALITY_PLUGIN(types, count) {}
  // Counts its calls, so a test can tell whether the checker handed an atom to this plug-in.
  bool check(CUT_ATOM_LEGALITY*, CDB_ATOM_NODE*) override {
    ++calls;
    return answer;
  }
  int calls = 0;
  bool answer = true;
};

TEST_F(CutAtomLegalityTest, PluginLibraryLoadsOnceByFullPathAndClaimsPeripheryTypes) {
  CUT_ATOM_LEGALITY first(DEV_FAMILY_DRAVON);
  // Read after the first checker exists, since constructing a checker is what loads the plug-in
  // library.
  const size_t count = platform::cut_legality_plugin_count();
  EXPECT_GE(count, 3u);
  { CUT_ATOM_LEGALITY second(DEV_FAMILY_PELGAR); }
  // The count must not grow with a second checker, not even one for another family: loading again
  // would try to claim types that are already taken.
  EXPECT_EQ(platform::cut_legality_plugin_count(), count);
  const std::string path = platform::cut_legality_plugin_library_path("periph", "vokr");
  // A leading slash means the library is named by its full path, so finding it does not depend on
  // the working directory or the loader's search path.
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("/libperiph_vokr.so"), std::string::npos);
  const struct {
    CDB_ATOM_TYPE type;
    bool claimed;
  } table[] = {
      {CDB_ATOM_DRAVON_IO_IBUF_ENUM, true}, {CDB_ATOM_IO_IBUF_43_ENUM, true},   {CDB_ATOM_DRAVON_IO_OBUF_ENUM, true},
      {CDB_ATOM_IO_OBUF_44_ENUM, true},     {legality_test::clkbuf_type(), true}, {CDB_ATOM_DRAVON_FF_ENUM, false},
      {CDB_ATOM_DRAVON_IO_PAD_ENUM, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(cdb_atom_type_name(row.type));
    // A null answer means that no plug-in claims the type, and the checker then judges such an
    // atom on its built-in path.
    EXPECT_EQ(platform::cut_legality_plugin_for(row.type) != nullptr, row.claimed);
  }
}

TEST_F(CutAtomLegalityTest, PluginRegistryOwnershipAndDuplicateClaims) {
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  const size_t before = platform::cut_legality_plugin_count();
  // Allocated with new and never deleted here, because add_plugin hands it to the registry, which
  // owns it from then on. The pointer is kept only to read the call count at the end.
  auto* empty = new EMPTY_PLUGIN(nullptr, 0);
  CUT_ATOM_LEGALITY::add_plugin(empty);
  EXPECT_EQ(platform::cut_legality_plugin_count(), before + 1);
  // This input buffer type is already claimed by the loaded library, which provokes the clash.
  // Static storage keeps the array valid however long the registry holds the plug-in.
  static const CDB_ATOM_TYPE claimed[] = {CDB_ATOM_DRAVON_IO_IBUF_ENUM};
  if (const auto e = platform::test::internal_error_of(
          [&] { CUT_ATOM_LEGALITY::add_plugin(new EMPTY_PLUGIN(claimed, 1)); })) {
    // The text is the condition that failed: the table entry of a type must be empty before a
    // plug-in may claim it.
    EXPECT_EQ(e->text(), "s_atom_plugin[supported_atom_types[j]] == 0");
  }
  // Appended before the claim failed: the registry owns it.
  EXPECT_EQ(platform::cut_legality_plugin_count(), before + 2);
  NETLIST_BUILDER b("top");
  // A LUT is of a type that neither registered plug-in claims. Being in the registry is not enough
  // to be asked about an atom, so the call count stays at zero.
  checker.check_atom(b.lut("l", 1), KVTGEN_FLOW_TYPE_MAPPER);
  EXPECT_EQ(empty->calls, 0);
}

TEST_F(CutAtomLegalityTest, IoPluginJudgesWithRules) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad", {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
  CDB_ATOM_NODE* good = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "good", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  CDB_ATOM_NODE* bad = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "bad", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  CDB_ATOM_NODE* lut = b.lut("core", 1);
  CDB_ATOM_NODE* sink = b.lut("sink", 2);
  b.wire(pad, DB_PAD_OUT, good, DB_IBUF_IN);
  // The only difference from the good buffer: its input comes from logic instead of a pad. Both
  // outputs are connected, so no warning about an unused output mixes with the finding.
  b.wire(lut, DB_COMB_OUT, bad, DB_IBUF_IN);
  b.wire(good, DB_BUFFER_OUT, sink, DB_DATA_A);
  b.wire(bad, DB_BUFFER_OUT, sink, DB_DATA_B);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_TRUE(checker.check_atom(good, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_TRUE(posted_ids().empty());
  EXPECT_FALSE(checker.check_atom(bad, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{129001});
  // The finding has two levels: one main message for the atom, and below it a sub-message for the
  // violated rule.
  EXPECT_EQ(sub_ids(), std::vector<unsigned>{129010});
  // On the plug-in path the legal flag is only ever cleared.
  EXPECT_FALSE(checker.is_legal());
  // The return value judges this atom alone, while the flag remembers the earlier bad one. A
  // caller that wants the verdict for one plug-in atom must therefore use the return value and not
  // is_legal().
  EXPECT_TRUE(checker.check_atom(good, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_FALSE(checker.is_legal());
}

// The periphery plug-ins, rule by rule, each with its passing side: an input buffer's pad input and
// complement leg, its unused output (a warning); an output buffer's driven input and its outputs
// that may drive pads only; a clock buffer's driven input; and a primitive that lacks a port the
// rules examine.
TEST_F(CutAtomLegalityTest, PeripheryPluginRules) {
  enum KIND { IBUF, OBUF, CLKBUF };
  struct CASE {
    const char* what;
    KIND kind;
    // Makes the row's connections on an atom that already exists; the terms themselves are fixed
    // by the kind of buffer and are the same in every row of that kind.
    std::function<void(NETLIST_BUILDER&, CDB_ATOM_NODE*)> wire;
    bool legal;
    std::vector<unsigned> ids;
  };
  // Input and output violations have separate message ids, so a row also pins down which side of
  // the buffer was found at fault, not just that something was.
  const unsigned k_in = CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E;
  const unsigned k_out = CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E;
  const auto pad = [](NETLIST_BUILDER& b, const std::string& name) {
    return b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
  };
  // The legal base wiring that other rows extend. It connects the output too, because an input
  // buffer with an unused output draws a warning, which would show up in the list of ids.
  const auto ibuf_ok = [pad](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
    b.wire(pad(b, "p"), DB_PAD_OUT, a, DB_IBUF_IN);
    b.wire(a, DB_BUFFER_OUT, b.lut("sink", 1), DB_DATA_A);
  };
  const auto obuf_ok = [pad](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
    // The input has to be driven in the passing case; a row that adds a complement output to this
    // base can then fail on that output only.
    b.wire(b.lut("drv", 1), DB_COMB_OUT, a, DB_OBUF_IN);
    b.wire(a, DB_BUFFER_OUT, pad(b, "p"), DB_PAD_OBUF_IN);
  };
  const std::vector<CASE> cases = {
      {"input buffer from a pad", IBUF, ibuf_ok, true, {}},
      {"input buffer from a pad, its output unused", IBUF,
       [pad](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.wire(pad(b, "p"), DB_PAD_OUT, a, DB_IBUF_IN); }, true,
       {CUT_MSG_ID_WCUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_W}},
      {"input buffer, complement leg from a pad", IBUF,
       [pad, ibuf_ok](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         ibuf_ok(b, a);
         b.wire(pad(b, "pbar"), DB_PAD_OUT, a, DB_NDATA);
       },
       true, {}},
      {"input buffer, complement leg from logic", IBUF,
       [ibuf_ok](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         // Starts from legal wiring and adds one fault, so the single expected id can come only
         // from the complement leg.
         ibuf_ok(b, a);
         b.wire(b.lut("bar", 1), DB_COMB_OUT, a, DB_NDATA);
       },
       false, {k_in}},
      {"output buffer to a pad", OBUF, obuf_ok, true, {}},
      {"output buffer with its input open", OBUF,
       [pad](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.wire(a, DB_BUFFER_OUT, pad(b, "p"), DB_PAD_OBUF_IN); }, false,
       {k_in}},
      {"output buffer driving logic", OBUF,
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         // The input is driven here, which leaves the logic sink on the output as the sole
         // violation.
         b.wire(b.lut("drv", 1), DB_COMB_OUT, a, DB_OBUF_IN);
         b.wire(a, DB_BUFFER_OUT, b.lut("sink", 1), DB_DATA_A);
       },
       false, {k_out}},
      {"output buffer, complement output to a pad", OBUF,
       [pad, obuf_ok](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         obuf_ok(b, a);
         b.wire(a, DB_BUFFER_OUTBAR, pad(b, "pbar"), DB_PAD_OBUF_IN);
       },
       true, {}},
      {"output buffer, complement output to logic", OBUF,
       [obuf_ok](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         obuf_ok(b, a);
         b.wire(a, DB_BUFFER_OUTBAR, b.lut("sink", 1), DB_DATA_A);
       },
       false, {k_out}},
      {"clock buffer driven", CLKBUF,
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         b.wire(b.lut("src", 1), DB_COMB_OUT, a, DB_IN_CLK);
         b.wire(a, DB_CLOCK_OUT, b.lut("sink", 1), DB_DATA_A);
       },
       true, {}},
      {"clock buffer with its input open", CLKBUF,
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.wire(a, DB_CLOCK_OUT, b.lut("sink", 1), DB_DATA_A); }, false,
       {k_in}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    m_capture.clear();
    // A netlist per row lets the callbacks reuse names such as "p", "drv" and "sink" without
    // clashing.
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = nullptr;
    switch (c.kind) {
      case IBUF:
        // The complement input exists in every input buffer row, also where nothing is wired to
        // it. The first row shows that leaving it open is legal.
        atom = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "buf", {{DB_IBUF_IN, 0}, {DB_NDATA, 0}}, {{DB_BUFFER_OUT, 0}});
        break;
      case OBUF:
        atom = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "buf", {{DB_OBUF_IN, 0}},
                      {{DB_BUFFER_OUT, 0}, {DB_BUFFER_OUTBAR, 0}});
        break;
      case CLKBUF:
        atom = b.atom(legality_test::clkbuf_type(), "buf", {{DB_IN_CLK, 0}}, {{DB_CLOCK_OUT, 0}});
        break;
    }
    c.wire(b, atom);
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    // The verdict and the list of ids are compared separately, because a posted warning does not
    // make an atom illegal: the row with the unused output expects true together with one id.
    EXPECT_EQ(checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER), c.legal);
    EXPECT_EQ(posted_ids(), c.ids);
  }
}

// A buffer whose primitive lacks a port the rules examine is reported and illegal, the rules not run.
TEST_F(CutAtomLegalityTest, PeripheryPluginsRefuseAPrimitiveWithoutTheirPorts) {
  for (const CDB_ATOM_TYPE type : {CDB_ATOM_DRAVON_IO_IBUF_ENUM, CDB_ATOM_DRAVON_IO_OBUF_ENUM}) {
    SCOPED_TRACE(type);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = b.atom(type, "odd", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
    // The atom keeps its buffer type, so the plug-in is still asked, but its primitive becomes
    // that of a LUT, which does not have the ports the buffer rules look up.
    atom->set_wysiwyg_type(b.lut("l", 1)->get_wysiwyg_type());
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    EXPECT_FALSE(checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER));
    // Exactly one message is expected. If the rules ran in spite of the missing port, their own
    // findings on this unconnected atom could be added to it.
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_NE(texts()[0].find("has no port"), std::string::npos) << texts()[0];
  }
  // An output buffer whose primitive has its input but no output.
  platform::WYS_DYNAMIC_PRIMITIVE prim;
  prim.name = "lgl_obuf_without_output";
  prim.element = "IO_OUTPUT_BUFFER";
  // The primitive has the input port the rules need and nothing else, so the lookup of the output
  // is the one that fails.
  prim.ports = {{"i", DB_OBUF_IN, 1, CVE_DODIWYG_PORT_INPUT}};
  const CVE_DODIWYG_TYPE input_only = platform::wys_register_dynamic(prim);
  m_capture.clear();
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "in_only", {{DB_OBUF_IN, 0}}, {});
  atom->set_wysiwyg_type(input_only);
  // With the input properly driven, an open input cannot be the reason for the finding.
  b.wire(b.lut("drv", 1), DB_COMB_OUT, atom, DB_OBUF_IN);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_FALSE(checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER));
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_NE(texts()[0].find("has no port"), std::string::npos) << texts()[0];
}

TEST_F(CutAtomLegalityTest, ClockBufferPluginWarnsOnUnusedOutput) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.lut("src", 1);
  CDB_ATOM_NODE* buf = b.atom(legality_test::clkbuf_type(), "gclk", {{DB_IN_CLK, 0}}, {{DB_CLOCK_OUT, 0}});
  // The input is driven and the output is left open. An open input would be an error, so wiring it
  // leaves the warning alone, and the atom stays legal.
  b.wire(src, DB_COMB_OUT, buf, DB_IN_CLK);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_TRUE(checker.check_atom(buf, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{129014});
}

// ---------------------------------------------------------------------------------------------------
// Bus widths

TEST_F(CutAtomLegalityTest, BusWidthTable) {
  struct CASE {
    const char* name;
    std::vector<unsigned short> a_bits;  // terms of the 4-bit input "da"
    std::vector<unsigned short> r_bits;  // terms of the 1-bit output "r"
    bool legal;
    std::string text;
    // The defaults let most rows stop after the text; the last two rows name the other bus and
    // give its terms.
    const char* bus = "da";                // the port the finding names
    std::vector<unsigned short> d_bits{};  // terms of the 3-bit input "dd"
  };
  // A bit index equal to or above the port's width makes the atom illegal: on the 4-bit bus bit 3
  // passes and bit 4 fails. The number in the text is the count of all terms on the port, not of
  // those beyond it, so bits 0 to 5 give 6, and bit 7 alone gives 1. The last row uses bit 3,
  // which would fit the 4-bit bus but not the 3-bit one.
  const CASE cases[] = {
      {"within the width", {0, 1, 2, 3}, {0}, true, ""},
      {"only the last bit", {3}, {0}, true, ""},
      {"only the first bit beyond", {4}, {0}, false, "has 1 connections, but the maximum bus width of port da is 4"},
      {"only bit 65535", {65535}, {0}, false, "has 1 connections, but the maximum bus width of port da is 4"},
      {"two beyond", {0, 1, 2, 3, 4, 5}, {0}, false, "has 6 connections, but the maximum bus width of port da is 4"},
      {"beyond a gap", {0, 1, 2, 3, 5}, {0}, false, "has 5 connections, but the maximum bus width of port da is 4"},
      {"only beyond", {7}, {0}, false, "has 1 connections, but the maximum bus width of port da is 4"},
      {"one-bit ports are not buses", {0}, {0, 1}, true, ""},
      {"the last bit of the narrower bus", {0}, {0}, true, "", "dd", {2}},
      {"the first bit beyond the narrower bus, within the wider one's width", {0}, {0}, false,
       "has 1 connections, but the maximum bus width of port dd is 3", "dd", {3}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    std::vector<CDB_IPORT_SLOT> in;
    // The terms are created but never wired, so the count in the message is one of terms present
    // on the atom, whether or not anything drives them.
    for (unsigned short i : c.a_bits) in.push_back({DB_DATA_A, i});
    for (unsigned short i : c.d_bits) in.push_back({DB_DATA_D, i});
    std::vector<CDB_OPORT_SLOT> out;
    for (unsigned short i : c.r_bits) out.push_back({DB_REG_OUT, i});
    CDB_ATOM_NODE* atom = b.atom(legality_test::bus_cell_type(), "cell", in, out);
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    EXPECT_EQ(checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER), c.legal);
    if (c.text.empty()) {
      EXPECT_TRUE(posted_ids().empty());
    } else {
      // Checked with ASSERT because the next line reads the first text, which does not exist when
      // nothing was posted.
      ASSERT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_ATOM_BUS_WIDTH_TOO_MANY_CONNECTIONS});
      EXPECT_NE(texts()[0].find(c.text), std::string::npos) << texts()[0];
      EXPECT_TRUE(debug_has(std::string("Too many connections found for port ") + c.bus + " of atom cell"));
    }
  }
}

TEST_F(CutAtomLegalityTest, BusWidthCheckOnlyForTraitAndWithoutSwitch) {
  NETLIST_BUILDER b("top");
  // Bit 4 is one beyond the 4-bit bus and would fail for a family that has the check, so a legal
  // verdict here means that the check did not run.
  CDB_ATOM_NODE* atom = b.atom(legality_test::bus_cell_type(), "cell", {{DB_DATA_A, 0}, {DB_DATA_A, 4}}, {});
  {
    // The same atom is legal for this family because the check depends on a family trait, which it
    // lacks; the switch has not been set yet at this point.
    CUT_ATOM_LEGALITY no_trait(DEV_FAMILY_ARDEN);
    EXPECT_TRUE(no_trait.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER));
  }
  platform::cfg_set_override("disable_wysiwyg_bus_width_check", "on");
  {
    // This family does have the trait, as BusWidthTable shows, so here the switch alone accounts
    // for the legal verdict.
    CUT_ATOM_LEGALITY disabled(DEV_FAMILY_DRAVON);
    EXPECT_TRUE(disabled.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER));
  }
  EXPECT_TRUE(posted_ids().empty());
}

TEST_F(CutAtomLegalityTest, BusWidthFailsEvenWhenPluginAnswersTrue) {
  NETLIST_BUILDER b("top");
  // The term at index 16 lies beyond its bus, while the plug-in's own rules look at the input and
  // the outputs, which are wired correctly below.
  CDB_ATOM_NODE* buf = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "obuf",
                              {{DB_OBUF_IN, 0}, {DB_OBUF_TERM_CTRL_392, 0}, {DB_OBUF_TERM_CTRL_392, 16}},
                              {{DB_BUFFER_OUT, 0}});
  CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad", {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
  b.wire(b.lut("drv", 1), DB_COMB_OUT, buf, DB_OBUF_IN);
  b.wire(buf, DB_BUFFER_OUT, pad, DB_PAD_OBUF_IN);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  // The two verdicts are combined: the plug-in has nothing against this atom, and the bus-width
  // finding still makes it illegal. One message in the list confirms that the plug-in stayed
  // silent.
  EXPECT_FALSE(checker.check_atom(buf, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_ATOM_BUS_WIDTH_TOO_MANY_CONNECTIONS});
}

// ---------------------------------------------------------------------------------------------------
// Port-connection checks

TEST_F(CutAtomLegalityTest, IportNotConnectedDefaultLevels) {
  struct CASE {
    const char* name;
    std::function<void(NETLIST_BUILDER&, CDB_ATOM_NODE*)> wire;
    // When true, an input tied to the level it has at rest counts as not connected. For the enable
    // that level is VCC, so VCC passes and GND is a finding.
    bool ignore_default;
    bool finding;
  };
  // The second and fourth rows wire the enable in the same way and differ only in ignore_default,
  // which turns a legal connection into a finding.
  const CASE cases[] = {
      {"unconnected", [](NETLIST_BUILDER&, CDB_ATOM_NODE*) {}, true, false},
      {"enable at its resting VCC", [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.vcc(a, DB_ENA); }, true, false},
      {"enable tied to GND", [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.gnd(a, DB_ENA); }, true, true},
      {"resting level counts when not ignored", [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.vcc(a, DB_ENA); }, false, true},
      {"driven", [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.wire(b.lut("d", 1), DB_COMB_OUT, a, DB_ENA); }, true, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
    c.wire(b, cell);
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    checker.get_impl()->check_iport_not_connected(cell, "in this mode", DB_ENA, 0, false, true, false, c.ignore_default);
    EXPECT_EQ(posted_ids().size(), c.finding ? 1u : 0u);
    // The flag must follow the posts: a finding clears it, and a connection that is accepted
    // leaves it as the new checker had it.
    EXPECT_EQ(checker.is_legal(), !c.finding);
  }
}

TEST_F(CutAtomLegalityTest, IportsNotConnectedStopsOnItsOwnFinding) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* d = b.lut("d", 1);
  // Bits 1 and 2 of the 3-bit port are driven and bit 0 is open, so the walk has to pass a clean
  // bit before it reaches the first finding, and there is a second one to stop short of.
  b.wire(d, DB_COMB_OUT, cell, DB_DATA_D, 0, 1);
  b.wire(d, DB_COMB_OUT, cell, DB_DATA_D, 0, 2);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  CUT_ATOM_LEGALITY_IMPL* impl = checker.get_impl();
  // A flag cleared by an earlier check does not stop the walk before bit 1.
  impl->m_legal = false;
  // With the sixth argument false the walk ends at the first bit it reports and names the port as
  // a whole: one message about dd, although two bits are connected.
  impl->check_iports_not_connected(cell, "here", DB_DATA_D, 0, 0, false, true, false);
  EXPECT_EQ(posted_ids().size(), 1u);
  EXPECT_NE(texts()[0].find("has port dd that cannot be connected here"), std::string::npos) << texts()[0];
  m_capture.clear();
  // Set back to true so that the last expectation shows this call clearing the flag, not a
  // leftover from the first.
  impl->m_legal = true;
  // With the sixth argument true each connected bit gets its own message with its index, here
  // dd[1] and dd[2], even though both come from the same atom and are of the same kind.
  impl->check_iports_not_connected(cell, "here", DB_DATA_D, 0, 0, true, true, false);
  ASSERT_EQ(posted_ids().size(), 2u);
  EXPECT_NE(texts()[0].find("dd[1]"), std::string::npos);
  EXPECT_NE(texts()[1].find("dd[2]"), std::string::npos);
  EXPECT_FALSE(impl->m_legal);
}

// A bit's finding names the bit where the port has two bits or more (the primitive's bits, or the
// atom's own terms of a port the primitive lacks), and is located at the atom.
TEST_F(CutAtomLegalityTest, IportsNotConnectedNamesTheBitOfAWidePort) {
  struct CASE {
    const char* name;
    DB_INPUT_PORT_TYPE port;
    // Also passed as the end of the walk, so the driven bit is the last one visited.
    unsigned short bits;  // the atom's terms 0 .. bits - 1 of the port; the last one driven
    const char* named;
  };
  // The index appears from two bits upwards: db stands alone, while the third bit of dd is dd[2].
  // For a port the primitive does not have, the enum name replaces the port name, and the number
  // of terms on the atom decides whether an index is added.
  const CASE cases[] = {
      {"a port of one bit", DB_DATA_B, 1, "has port db that"},
      {"a port of three bits", DB_DATA_D, 3, "has port dd[2] that"},
      {"a port the primitive lacks, one term", DB_DATA_C, 1, "has port DB_DATA_C that"},
      {"a port the primitive lacks, two terms", DB_DATA_C, 2, "has port DB_DATA_C[1] that"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    std::vector<CDB_IPORT_SLOT> in;
    for (unsigned short i = 0; i < c.bits; ++i) in.push_back({c.port, i});
    CDB_ATOM_NODE* cell = b.atom(legality_test::bus_cell_type(), "cell", in, {{DB_REG_OUT, 0}});
    // Driving just the last term gives a single finding, and its index is bits - 1.
    b.wire(b.lut("d", 1), DB_COMB_OUT, cell, c.port, 0, static_cast<unsigned short>(c.bits - 1));
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    checker.get_impl()->check_iports_not_connected(cell, "here", c.port, c.bits, 0, true, true, false);
    ASSERT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED});
    EXPECT_NE(texts()[0].find(c.named), std::string::npos) << texts()[0];
    EXPECT_EQ(m_capture.messages().front().locations.size(), 1u);
  }
}

TEST_F(CutAtomLegalityTest, OportsNotConnectedReportsOnePerCall) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* sink = b.lut("sink", 2);
  // Two output bits are connected, 1 and 2, so the single message expected below shows that the
  // check ends after its first finding.
  b.wire(cell, DB_COMB_OUT, sink, DB_DATA_A, 1, 0);
  b.wire(cell, DB_COMB_OUT, sink, DB_DATA_B, 2, 0);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  checker.get_impl()->m_legal = false;  // an earlier finding does not hide this call's
  checker.get_impl()->check_oports_not_connected(cell, "here", DB_COMB_OUT, 0, 0);
  EXPECT_EQ(posted_ids().size(), 1u);
}

// The port-connection checks visit the bits below the given end (the port's width when none is
// given) from the given first one, and only those the atom has a term on: a connected term outside
// them is not theirs to report (one beyond the width is the bus-width check's).
TEST_F(CutAtomLegalityTest, PortsNotConnectedVisitTheirBitsOnly) {
  struct CASE {
    const char* name;
    unsigned short index;  // the atom's one term of the port, connected
    unsigned short end;    // 0: the port's width (4)
    unsigned short first;
    bool finding;
  };
  // A bit is visited if it is at least first and below the end, with an end of 0 replaced by the
  // width of 4. Index 3 is thus inside and 4 is outside; with an end of 2, index 1 is inside and 2
  // is not; with first at 1, index 0 is skipped.
  const CASE cases[] = {
      {"the last bit of the width", 3, 0, 0, true},
      {"the first bit beyond the width", 4, 0, 0, false},
      {"bit 65535", 65535, 0, 0, false},
      {"the last bit below the end", 1, 2, 0, true},
      {"the end", 2, 2, 0, false},
      {"the first bit", 1, 3, 1, true},
      {"below the first bit", 0, 3, 1, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("an output");
      m_capture.clear();
      NETLIST_BUILDER b("top");
      // The atom has one term, at the row's index, and it is connected. Whether there is a finding
      // then depends only on whether the walk visits that index.
      CDB_ATOM_NODE* cell = b.atom(legality_test::bus_cell_type(), "cell", {}, {{DB_COMB_OUT, c.index}});
      b.wire(cell, DB_COMB_OUT, b.lut("sink", 1), DB_DATA_A, c.index, 0);
      CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
      checker.get_impl()->check_oports_not_connected(cell, "here", DB_COMB_OUT, c.end, c.first);
      EXPECT_EQ(posted_ids().size(), c.finding ? 1u : 0u);
      EXPECT_EQ(checker.is_legal(), !c.finding);
    }
    {
      SCOPED_TRACE("an input");
      m_capture.clear();
      NETLIST_BUILDER b("top");
      CDB_ATOM_NODE* cell = b.atom(legality_test::bus_cell_type(), "cell", {{DB_DATA_A, c.index}}, {{DB_REG_OUT, 0}});
      b.wire(b.lut("d", 1), DB_COMB_OUT, cell, DB_DATA_A, 0, c.index);
      CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
      // Takes the same end and first as the output half, so one table holds both checks to the
      // same range.
      checker.get_impl()->check_iports_not_connected(cell, "here", DB_DATA_A, c.end, c.first, true, true, false);
      EXPECT_EQ(posted_ids().size(), c.finding ? 1u : 0u);
      EXPECT_EQ(checker.is_legal(), !c.finding);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// Dispatch

TEST_F(CutAtomLegalityTest, DispatchTable) {
  const struct {
    CDB_ATOM_TYPE type;
    // The name of the check that the type is sent to, or "none" for a type that has no check of
    // its own.
    const char* check;
  } table[] = {
      {CDB_ATOM_DRAVON_FF_ENUM, "check_coriel_ff"},
      {CDB_ATOM_DRAVON_FF_41_ENUM, "check_coriel_ff"},
      {CDB_ATOM_FF_46_ENUM, "check_bypassed_ff_aclr"},
      {CDB_ATOM_FF_47_ENUM, "none"},
      {CDB_ATOM_FF_51_ENUM, "none"},
      {CDB_ATOM_FF_73_ENUM, "check_bypassed_ff_aclr"},
      {CDB_ATOM_FF_78_ENUM, "none"},
      {CDB_ATOM_DRAVON_MAC_ENUM, "check_dravon_mac"},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "check_coriel_lcell_comb"},
      {CDB_ATOM_DRAVON_MLAB_ENUM, "check_dravon_lutram"},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "check_dravon_m20k"},
      {CDB_ATOM_DRAVON_UIB_WDRC_ENUM, "check_dravon_uib"},
      {CDB_ATOM_DRAVON_UIB_RDRC_ENUM, "check_dravon_uib"},
      {CDB_ATOM_DRAVON_FP_MAC_ENUM, "check_dravon_fp_mac"},
      {CDB_ATOM_DRAVON_PRBLOCK_ENUM, "check_dravon_prblock"},
      {CDB_ATOM_DRAVON_VSBLOCK_ENUM, "check_dravon_vsblock"},
      {CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "check_pelgar_lcell_comb"},
      {CDB_ATOM_MAC_52_ENUM, "check_pelgar_mac"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "check_pelgar_m20k"},
      {CDB_ATOM_PELGAR_MLAB_ENUM, "check_pelgar_lutram"},
      {CDB_ATOM_FP_MAC_57_ENUM, "check_pelgar_fp_mac"},
      {CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "check_pelgar_logic_module"},
      {CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, "check_pelgar_dsp_pravix"},
      {CDB_ATOM_HALVRIN_FP_MAC_ENUM, "check_halvrin_fp_mac"},
      {CDB_ATOM_EC_64_ENUM, "check_halvrin_m20k"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, "check_halvrin_m20k"},
      {CDB_ATOM_HALVRIN_MAC_ENUM, "check_halvrin_mac"},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, "check_halvrin_lutram"},
      {CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, "check_halvrin_dsp_pravix"},
      {CDB_ATOM_LUTRAM_87_ENUM, "check_yuldrin_lutram"},
      {CDB_ATOM_EC_88_ENUM, "check_yuldrin_m20k"},
      {CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "check_silicon_revision"},
      {CDB_ATOM_DRAVON_IO_PAD_ENUM, "check_silicon_revision"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(cdb_atom_type_name(row.type));
    // Compares the name alone; no check is run and no atom is needed. A type that is moved to
    // another check, or a check that is renamed, has to be changed here as well.
    EXPECT_STREQ(cut_legality_dispatch_target(row.type), row.check);
  }
}

TEST_F(CutAtomLegalityTest, BuiltInPathAsksTheOutsideServiceUnlessBlackbox) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  CDB_ATOM_BLACKBOX* box = b.box("bb", {}, {});
  // The LUT is forbidden in the fitter flow only, so the same atom gets different answers
  // depending on the flow passed to check_atom.
  platform::CAL_SCOPED_RULES rules({{CDB_ATOM_DRAVON_LCELL_COMB_ENUM, platform::cal_flow_bit(KVTGEN_FLOW_TYPE_FITTER),
                                     platform::CAL_RULE_FORBIDDEN, 0, 0},
                                    {CDB_ATOM_BLACKBOX_ENUM, platform::CAL_ALL_FLOWS, platform::CAL_RULE_FORBIDDEN, 0, 0}});
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_TRUE(checker.check_atom(lut, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_FALSE(checker.check_atom(lut, KVTGEN_FLOW_TYPE_FITTER));
  EXPECT_FALSE(checker.is_legal());
  // The flag was left false by the fitter call. On this path it starts afresh for each atom,
  // unlike on the plug-in path, where IoPluginJudgesWithRules sees it stay false.
  EXPECT_TRUE(checker.check_atom(lut, KVTGEN_FLOW_TYPE_MAPPER));  // recomputed per atom
  EXPECT_FALSE(checker.check_atom(box, KVTGEN_FLOW_TYPE_MAPPER));
  // An answer from the outside service changes the verdict without a message of its own, so a
  // caller cannot count on a post for every illegal atom.
  EXPECT_TRUE(posted_ids().empty());
}

// A generic atom names no device primitive: synthesis replaces them all, and one read from a file is
// illegal, with a message naming it and its type; the generic PLL is checked before its conversion.
TEST_F(CutAtomLegalityTest, GenericAtomIsIllegalAndNamed) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* generic = b.atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {});
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_FALSE(checker.check_atom(generic, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_FALSE(checker.is_legal());
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_ATOM_CONTENT_NOT_SUPPORTED});
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_NE(texts()[0].find("Atom \"g\" of type \"CDB_ATOM_GENERIC_ENUM\" cannot be handled: a generic atom"),
            std::string::npos)
      << texts()[0];
  // Quiet: printed on the debug channel, not posted; still illegal.
  m_capture.clear();
  // Repeated on the same checker. Quiet mode changes where the text goes, not the verdict, and the
  // other flow passed here makes no difference either.
  checker.set_dont_post_error_messages(true);
  EXPECT_FALSE(checker.check_atom(generic, KVTGEN_FLOW_TYPE_FITTER));
  EXPECT_TRUE(posted_ids().empty());
  EXPECT_TRUE(debug_has("atom check failure: Atom \"g\" of type \"CDB_ATOM_GENERIC_ENUM\""));
  // A generic PLL atom is checked before the generic PLL conversion replaces it: legal, nothing posted.
  CDB_ATOM_NODE* pll = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "pll", {}, {});
  EXPECT_TRUE(checker.check_atom(pll, KVTGEN_FLOW_TYPE_FITTER));
  // The generic atom left the flag false just before; the legal PLL brings it back to true on the
  // same checker.
  EXPECT_TRUE(checker.is_legal());
  EXPECT_TRUE(posted_ids().empty());
}

// ---------------------------------------------------------------------------------------------------
// Device compatibility and silicon revision (PG10: device 852 on base device 801)

TEST_F(CutAtomLegalityTest, IncompatibleElementFailsEveryAtomAndReportsOnce) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1"));
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* rx1 = b.atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx1", {}, {});
  CDB_ATOM_NODE* rx2 = b.atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx2", {}, {});
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
  // Both transceiver atoms have to fail, including the second, whose message is held back. The
  // verdict must not depend on whether a message was shown.
  EXPECT_FALSE(checker.check_atom(rx1, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_FALSE(checker.check_atom(rx2, KVTGEN_FLOW_TYPE_MAPPER));
  // The LUT passes right after two failures, so an incompatible element does not count against the
  // other atoms of the design.
  EXPECT_TRUE(checker.check_atom(lut, KVTGEN_FLOW_TYPE_MAPPER));
  // One message for two failing atoms: the report is made once per run here, not once per atom.
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_HSSI_DEVICE_IP_INCOMPATIBLE});
}

// The compatibility check needs the device's supply data: a device file without supplies (one whose
// power data is not modelled yet) leaves the atoms it lacks an element for to the later stages.
TEST_F(CutAtomLegalityTest, IncompatibleElementIsJudgedOnlyOnADeviceWithSupplies) {
  // Starts from the real device file and changes only its supplies, so that any difference between
  // the two passes comes from them.
  boost::json::object device =
      boost::json::parse(platform::test::read_all(platform::test::source_root() + "/data/devices/pg10.device.json"))
          .as_object();
  // Kept as a copy because the pass without supplies erases the entry from the object; the other
  // pass writes it back from here, whichever comes first.
  const boost::json::value supplies = device.at("supplies");
  // If the device file had no supplies, both passes would test the same thing.
  ASSERT_FALSE(supplies.as_array().empty());
  for (const bool with_supplies : {true, false}) {
    SCOPED_TRACE(with_supplies ? "with supplies" : "without");
    platform::test::SCOPED_TEMP_DIR dir("korvan_legality_supplies");
    // A minimal family file, holding just the one device and one part. Its device entry names the
    // file written below, and the part number is the one selected further down.
    platform::test::write_all(dir.path("pelgar.family.json"),
                              R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "PG10-T", "devices": [{"name": "PG10", "number": 852, "file": "pg10.device.json"}],
"parts": [{"name": "PG10-T", "number": 9960, "device": "PG10", "temperature": "COMMERCIAL"}]})");
    if (with_supplies) {
      device["supplies"] = supplies;
    } else {
      device.erase("supplies");
    }
    // Written anew in each pass, after the supplies were put in or taken out, and before the
    // directory is loaded.
    platform::test::write_all(dir.path("pg10.device.json"), boost::json::serialize(device));
    std::string error;
    std::shared_ptr<const platform::DEV_DATA_INDEX> index =
        platform::DEV_DATA_INDEX::load_dir(dir.dir().string(), &error);
    ASSERT_NE(index, nullptr) << error;
    // The index has to be in place before the next line, because part 9960 exists only in the data
    // just written.
    const platform::SCOPED_DEVICE_DATA_INDEX scoped_index(index);
    const platform::SCOPED_CURRENT_DEVICE scoped_device(9960);
    ASSERT_NE(scoped_device.get(), nullptr) << platform::dmgr_last_error();
    // Confirms that the change to the file reached the loaded device; otherwise the count at the
    // end could be right for the wrong reason.
    ASSERT_EQ(scoped_device.get()->get_power_supply_info()->get_number_of_supplies() > 0, with_supplies);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* rx = b.atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx", {}, {});
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
    // Illegal either way: the test part is in no silicon-revision map, which the later check reports.
    EXPECT_FALSE(checker.check_atom(rx, KVTGEN_FLOW_TYPE_MAPPER));
    const std::vector<unsigned> ids = posted_ids();
    // Counts one id instead of comparing the whole list, since the silicon-revision finding may be
    // in it too. The verdict is false in both passes, so this count is what tells them apart.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), CUT_MSG_ID_ECUT_HSSI_DEVICE_IP_INCOMPATIBLE), with_supplies ? 1 : 0);
  }
}

// The revision is matched through the transceiver utility's map against the target's base device
// (DV10-P128-C1: device 938 on base device 961). A revision or a device the map does not know is the
// design's, so it is an error finding rather than the utility's internal error.
TEST_F(CutAtomLegalityTest, SiliconRevisionTable) {
  struct CASE {
    const char* name;
    CDB_ATOM_TYPE type;
    const char* part;
    int revision;
    const char* skip_switch;
    bool legal;
  };
  // The first three rows use the same part. Revision 107 belongs to its base device and passes,
  // 108 belongs to another device, and 112, the one of the device itself, is refused because the
  // comparison is made with the base device.
  const CASE cases[] = {
      {"revision of the base device", CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "DV10-P128-C1", 107, nullptr, true},
      {"revision of another device", CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "DV10-P128-C1", 108, nullptr, false},
      {"revision of the device itself, not its base", CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "DV10-P128-C1", 112, nullptr,
       false},
      {"revision the map does not know", CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "DV10-P128-C1", 999, nullptr, false},
      {"device the map does not know", CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "PG10-P128-C1", 107, nullptr, false},
      {"fractional PLL of another device", CDB_ATOM_DRAVON_CMU_FPLL_ENUM, "DV10-P128-C1", 108, nullptr, false},
      {"transmit buffer of another device", CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "DV10-P128-C1", 108, nullptr, false},
      {"CDR PLL of another device", CDB_ATOM_HSSI_PMA_CDR_PLL_358_ENUM, "DV10-P128-C1", 108, nullptr, false},
      {"LC PLL of another device", CDB_ATOM_HSSI_PMA_LC_PLL_361_ENUM, "DV10-P128-C1", 108, nullptr, false},
      {"a type outside the five", CDB_ATOM_DRAVON_IO_PAD_ENUM, "DV10-P128-C1", 108, nullptr, true},
      {"skipped by switch", CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "DV10-P128-C1", 108,
       "skip_od10_silicon_revision_legality", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name(c.part));
    m_capture.clear();
    // Comes before the row's own switch is set; the other way round it would wipe that switch out
    // again.
    platform::cfg_clear_overrides();
    if (c.skip_switch != nullptr) platform::cfg_set_override(c.skip_switch, "on");
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = b.atom(c.type, "rx", {}, {});
    // An atom that did not take the revision would be judged without one, and the row would say
    // nothing about the revision it names.
    ASSERT_TRUE(cga_current_interface()->set_enum_data(atom, CGA_ENUM_SILICON_REV, c.revision));
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    // Goes straight to the per-type step, so the row concerns the revision check and not the other
    // work check_atom does for an atom.
    checker.get_impl()->check_atom_by_type(atom);
    EXPECT_EQ(checker.is_legal(), c.legal);
    if (c.legal) {
      EXPECT_TRUE(posted_ids().empty());
    } else {
      ASSERT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_DW_SICICON_REV_DEVICE_CHECK_FAILED});
      // The part's name has to be in the text, so that the user can see which target the revision
      // was compared with.
      EXPECT_NE(texts()[0].find(c.part), std::string::npos);
    }
  }
}

TEST_F(CutAtomLegalityTest, SiliconRevisionMismatchWithErrorSwitchStops) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("DV10-P128-C1"));
  // Turns the mismatch from an ordinary finding, as in the table above, into an internal error
  // that ends the check.
  platform::cfg_set_override("od10_silicon_revision_legality_errmsg_on", "on");
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* rx = b.atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx", {}, {});
  ASSERT_TRUE(cga_current_interface()->set_enum_data(rx, CGA_ENUM_SILICON_REV, 108));
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  if (const auto e = platform::test::internal_error_of([&] { checker.get_impl()->check_atom_by_type(rx); })) {
    // The whole text is compared, which also fixes how the part and the atom are named in it.
    EXPECT_EQ(e->text(),
              "Legality Check: The silicion revision of atom doesn't match the current device, "
              "part=DV10-P128-C1,atom_name=rx");
  }
}

TEST_F(CutAtomLegalityTest, SiliconRevisionWithoutDeviceDoesNothing) {
  // Constructed without a part, so there is no current device for the length of this test. No
  // compile is attached either, which leaves the check without a target to compare with.
  platform::SCOPED_CURRENT_DEVICE none;
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* rx = b.atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx", {}, {});
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
  // With no target the atom passes and nothing is posted: an unknown device is not treated as a
  // mismatch.
  EXPECT_TRUE(checker.check_atom(rx, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_TRUE(posted_ids().empty());
}

// Without a current device the part of the attached compile is the target.
TEST_F(CutAtomLegalityTest, SiliconRevisionWithoutDeviceTakesTheCompilesPart) {
  platform::test::SCOPED_TEMP_DIR dir;
  // Opening a compile requires a project on disk, so a small one is written to the temporary
  // directory first.
  ASSERT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
  ASSERT_TRUE(facade) << error;
  // Declared after the facade and therefore destroyed before it. The root is given only a raw
  // pointer to the facade, so the facade must stay alive until the root's scope has ended.
  platform::SCOPED_DESIGN_ROOT root;
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
  facade->set_part(DEV_PART_MANAGER().get_part_by_name("DV10-P128-C1"));
  // Rules out the usual source of the target. If a device were current, the test could pass
  // without the compile's part being looked at.
  platform::SCOPED_CURRENT_DEVICE none;
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* rx = b.atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx", {}, {});
  ASSERT_TRUE(cga_current_interface()->set_enum_data(rx, CGA_ENUM_SILICON_REV, 108));
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  checker.get_impl()->check_atom_by_type(rx);
  EXPECT_FALSE(checker.is_legal());
  ASSERT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_DW_SICICON_REV_DEVICE_CHECK_FAILED});
  // The part name can have come only from the compile, as no device is current.
  EXPECT_NE(texts()[0].find("DV10-P128-C1"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------
// Shared helpers

TEST_F(CutAtomLegalityTest, SameClockSourceTable) {
  struct CASE {
    const char* name;
    // Builds the netlist and returns the clock inputs of its two flip-flops, the pair that is then
    // compared.
    std::function<std::pair<CDB_ATOM_ITERM*, CDB_ATOM_ITERM*>(NETLIST_BUILDER&)> build;
    bool same;
    const char* reason;
  };
  auto two_ffs = [](NETLIST_BUILDER& b) { return std::make_pair(b.ff("f1"), b.ff("f2")); };
  // Reads the input term after wiring, so the comparison starts from the flip-flop's clock pin and
  // has to find the source by itself.
  auto clk = [](CDB_ATOM_NODE* ff) { return NETLIST_BUILDER::in(ff, DB_CLOCK); };
  auto buffer = [](NETLIST_BUILDER& b, const std::string& name) {
    return b.atom(legality_test::clkbuf_type(), name, {{DB_IN_CLK, 0}}, {{DB_CLOCK_OUT, 0}});
  };
  // The callbacks capture the helper lambdas above by reference, which is valid because they are
  // all called within this test.
  const CASE cases[] = {
      {"same output, same polarity",
       [&](NETLIST_BUILDER& b) {
         auto [f1, f2] = two_ffs(b);
         CDB_ATOM_NODE* s = b.lut("s", 1);
         b.wire(s, DB_COMB_OUT, f1, DB_CLOCK);
         b.wire(s, DB_COMB_OUT, f2, DB_CLOCK);
         return std::make_pair(clk(f1), clk(f2));
       },
       true, nullptr},
      {"both constant, different inversion",
       [&](NETLIST_BUILDER& b) {
         auto [f1, f2] = two_ffs(b);
         b.vcc(f1, DB_CLOCK);
         b.vcc(f2, DB_CLOCK);
         // Inverting one of two constants makes no difference to the result: constants are
         // accepted as the same source without comparing their polarity.
         clk(f2)->set_inverted(true);
         return std::make_pair(clk(f1), clk(f2));
       },
       true, nullptr},
      {"one constant",
       [&](NETLIST_BUILDER& b) {
         auto [f1, f2] = two_ffs(b);
         b.vcc(f1, DB_CLOCK);
         b.wire(b.lut("s", 1), DB_COMB_OUT, f2, DB_CLOCK);
         return std::make_pair(clk(f1), clk(f2));
       },
       false, "***One const source, one non-const source"},
      {"direct and through a buffer",
       [&](NETLIST_BUILDER& b) {
         auto [f1, f2] = two_ffs(b);
         CDB_ATOM_NODE* s = b.lut("s", 1);
         CDB_ATOM_NODE* g = buffer(b, "g");
         b.wire(s, DB_COMB_OUT, f1, DB_CLOCK);
         // The buffer is looked through: f1 gets s directly and f2 gets it by way of g, and the
         // two count as the same source.
         b.wire(s, DB_COMB_OUT, g, DB_IN_CLK);
         b.wire(g, DB_CLOCK_OUT, f2, DB_CLOCK);
         return std::make_pair(clk(f1), clk(f2));
       },
       true, nullptr},
      {"buffers one level apart",
       [&](NETLIST_BUILDER& b) {
         auto [f1, f2] = two_ffs(b);
         CDB_ATOM_NODE* s = b.lut("s", 1);
         CDB_ATOM_NODE* g1 = buffer(b, "g1");
         CDB_ATOM_NODE* g2 = buffer(b, "g2");
         CDB_ATOM_NODE* g3 = buffer(b, "g3");
         b.wire(s, DB_COMB_OUT, g1, DB_IN_CLK);
         b.wire(s, DB_COMB_OUT, g3, DB_IN_CLK);
         // Only one buffer level is looked through. The source of g1 is s and that of g2 is g3, so
         // the pair is judged different, although both clocks go back to s in the end.
         b.wire(g3, DB_CLOCK_OUT, g2, DB_IN_CLK);
         b.wire(g1, DB_CLOCK_OUT, f1, DB_CLOCK);
         b.wire(g2, DB_CLOCK_OUT, f2, DB_CLOCK);
         return std::make_pair(clk(f1), clk(f2));
       },
       false, "***Both clkbufs, different clkbuf source or polarity"},
      {"different plain sources",
       [&](NETLIST_BUILDER& b) {
         auto [f1, f2] = two_ffs(b);
         b.wire(b.lut("s1", 1), DB_COMB_OUT, f1, DB_CLOCK);
         b.wire(b.lut("s2", 1), DB_COMB_OUT, f2, DB_CLOCK);
         return std::make_pair(clk(f1), clk(f2));
       },
       false, "***Different non-clkbuf sources"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    auto [a, bb] = c.build(b);
    EXPECT_EQ(cut_have_same_clock_source(a, bb), c.same);
    if (c.reason != nullptr) {
      // The reason is written to the debug channel for a pair judged different, and it shows which
      // comparison decided, not just that one did.
      EXPECT_TRUE(debug_has(c.reason));
    }
  }
}

TEST_F(CutAtomLegalityTest, ConnectedBitCounters) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* d = b.lut("d", 1);
  CDB_ATOM_NODE* sink = b.lut("sink", 1);
  b.wire(d, DB_COMB_OUT, cell, DB_DATA_A, 0, 0);
  b.wire(d, DB_COMB_OUT, cell, DB_DATA_A, 0, 2);
  // Bit 2 is connected like bit 0 but carries this mark. The first count leaves it out and gives
  // 1; with the predicate's last argument true it is included and the count is 2.
  NETLIST_BUILDER::in(cell, DB_DATA_A, 2)->set_special_for_assembler(true);
  b.wire(cell, DB_COMB_OUT, sink, DB_DATA_A, 3, 0);
  CUT_PORT_BIT_PREDICATE predicate;
  cut_make_port_bit_predicate(&predicate, DB_DATA_A, DEV_FAMILY_PELGAR, false);
  EXPECT_EQ(cut_count_connected_iterms(cell, &predicate), 1);
  cut_make_port_bit_predicate(&predicate, DB_DATA_A, DEV_FAMILY_PELGAR, true);
  EXPECT_EQ(cut_count_connected_iterms(cell, &predicate), 2);
  // Counts connected bits and not the port's width: one bit, at index 3, is wired, and the other
  // output port has none.
  EXPECT_EQ(cut_count_connected_oterms(cell, DB_COMB_OUT), 1);
  EXPECT_EQ(cut_count_connected_oterms(cell, DB_REG_OUT), 0);
}

}  // namespace

namespace {

TEST_F(CutAtomLegalityTest, DrcDetailMessageLimitFromNameSpace) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  // No assignment and no name space both give an empty result instead of a default number, so the
  // caller can tell "not set" from any real limit.
  EXPECT_FALSE(cut_get_drc_detail_message_limit_from_global_namespace(ns).has_value());
  EXPECT_FALSE(cut_get_drc_detail_message_limit_from_global_namespace(nullptr).has_value());
  // The value is stored as text and comes back as the integer 25, so the lookup includes the
  // conversion.
  ASSERT_NE(platform::test::add_assignment(ns, ACF_VAR_DRC_DETAIL_MESSAGE_LIMIT, "25"), nullptr);
  const boost::optional<int> limit = cut_get_drc_detail_message_limit_from_global_namespace(ns);
  // Has to stop the test on failure, since the next line reads the value and an empty result has
  // none.
  ASSERT_TRUE(limit.has_value());
  EXPECT_EQ(*limit, 25);
}

}  // namespace
