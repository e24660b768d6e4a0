// The parameter walk of CUT_COMPARE_ATOMS: a table of atom pairs per data kind (equal, different,
// missing on the later atom, held only by the later atom and so skipped) with the exact messages, the walk's
// order and early stop, three-atom reports, atoms of different types, and the hooks.

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "compare_fixture.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/netlist/cdb_lutmask.h"
#include "tests/support/internal_errors.h"
#include "platform/netlist/cga_store.h"

namespace cut_compare_test {
namespace {

// One parameter of one kind: how to give an atom its first or its second value, the parameter's
// name in messages and the texts of the two values (for vectors, of the two elements that differ;
// `first_whole` is then the text of the whole first value).
struct KIND_CASE {
  const char* label;
  std::function<void(CGA_INTERFACE*, CDB_ATOM_NODE*, int)> set;
  std::string name;
  std::string first_text;
  std::string second_text;
  std::string first_whole = {};
};

std::vector<KIND_CASE> kind_cases() {
  return {
      {"bitvec", [](auto* c, auto* a, int v) { c->set_bitvec_data(a, CGA_BITVEC_DATA_ENUM(3), v ? std::vector<bool>{1, 0} : std::vector<bool>{1, 0, 1}); },
       "CGA_BITVEC_DATA_3", "true false true ", "true false "},
      {"bool", [](auto* c, auto* a, int v) { c->set_bool_data(a, CGA_BOOL_BYPASSED, v == 0); }, "bypassed", "true", "false"},
      // A value its enum names shows the value's debug name; one it does not name, the number.
      {"enum", [](auto* c, auto* a, int v) { c->set_enum_data(a, CGA_ENUM_RAM_BLOCK_TYPE, v ? 1 : 77); }, "ram_block_type", "77", "CDB_RAM_BLOCK_TYPE_MEDIUM"},
      {"enum number", [](auto* c, auto* a, int v) { c->set_enum_data(a, CGA_ENUM_CLOCK_TYPE, v ? 4 : 3); }, "clock_type", "3", "4"},
      // Vectors show the two elements at the index where they differ.
      {"enum_vec", [](auto* c, auto* a, int v) { c->set_enum_vec(a, CGA_ENUM_VEC_DATA_ENUM(1), v ? std::vector<int>{1, 3} : std::vector<int>{1, 2}); },
       "CGA_ENUM_VEC_DATA_1", "2", "3", "1 2"},
      {"flag_vec", [](auto* c, auto* a, int v) { c->set_flag_vec(a, CGA_FLAG_VEC_DATA_ENUM(1), v ? std::vector<std::vector<bool>>{{1}, {1}} : std::vector<std::vector<bool>>{{1}, {0}}); },
       "CGA_FLAG_VEC_DATA_1", "\ntrue \nfalse ", "\ntrue \ntrue "},
      {"hdbid", [](auto* c, auto* a, int v) { c->set_hdbid_data(a, CGA_HDBID_DATA_ENUM(2), v ? 9u : 4u); }, "CGA_HDBID_DATA_2", "4", "9"},
      {"int", [](auto* c, auto* a, int v) { c->set_int_data(a, CGA_INT_NUM_CLK, v ? -7 : 5); }, "num_of_clk", "5", "-7"},
      // Rows split differently hold the same numbers but differ.
      {"int_2d", [](auto* c, auto* a, int v) { c->set_int_2d(a, CGA_INT_2D_DATA_ENUM(1), v ? std::vector<std::vector<int>>{{1}, {-2, 3}} : std::vector<std::vector<int>>{{1, -2}, {3}}); },
       "CGA_INT_2D_DATA_1", "\n1 -2 \n3 ", "\n1 \n-2 3 "},
      {"int_vec", [](auto* c, auto* a, int v) { c->set_int_vec(a, CGA_INT_VEC_DATA_ENUM(5), v ? std::vector<int>{1, -4, 5} : std::vector<int>{1, 2, 5}); },
       "CGA_INT_VEC_DATA_5", "2", "-4", "1 2 5"},
      // The whole 64-bit mask as a signed number.
      {"lutmask", [](auto* c, auto* a, int v) { c->set_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(1), 6, v ? 0x8000000000000000ull : 0x8000ull); },
       "adder_mask", "num_inputs = 6;  mask = 32768", "num_inputs = 6;  mask = -9223372036854775808"},
      {"pointer", [](auto* c, auto* a, int v) { c->set_pointer_data(a, CGA_POINTER_DATA_ENUM(5), v ? 1ull << 63 : 1ull); },
       "CGA_POINTER_DATA_5", "1", "9223372036854775808"},
      // 64-bit words are signed numbers: all the digits above 2^31, a sign at the top bit.
      {"qword", [](auto* c, auto* a, int v) { c->set_qword_data(a, CGA_QWORD_DATA_ENUM(0), v ? 1ull << 40 : 7ull); },
       "CGA_QWORD_DATA_0", "7", "1099511627776"},
      {"qword top bit", [](auto* c, auto* a, int v) { c->set_qword_data(a, CGA_QWORD_DATA_ENUM(0), v ? ~0ull : 1ull << 63); },
       "CGA_QWORD_DATA_0", "-9223372036854775808", "-1"},
      {"string", [](auto* c, auto* a, int v) { c->set_string_data(a, CGA_STRING_DATA_ENUM(9), v ? "50%d" : "abc"); },
       "CGA_STRING_DATA_9", "abc", "50%d"},
      // Same count and bytes, other element lengths.
      {"string_vec", [](auto* c, auto* a, int v) { c->set_string_vec(a, CGA_STRING_VEC_DATA_ENUM(2), v ? std::vector<std::string>{"ab", "c"} : std::vector<std::string>{"a", "bc"}); },
       "CGA_STRING_VEC_DATA_2", " a bc", " ab c"},
      {"uint", [](auto* c, auto* a, int v) { c->set_uint_data(a, CGA_UINT_DATA_ENUM(2000), v ? 4000000000u : 1u); },
       "CGA_UINT_DATA_2000", "1", "4000000000"},
      // Unsigned vector elements print as signed numbers.
      {"uint_vec", [](auto* c, auto* a, int v) { c->set_uint_vec(a, CGA_UINT_VEC_DATA_ENUM(3), v ? std::vector<unsigned>{4294967295u} : std::vector<unsigned>{2u}); },
       "CGA_UINT_VEC_DATA_3", " 2", " -1"},
      {"time", [](auto* c, auto* a, int v) { c->set_time_data(a, CGA_TIME_DATA_ENUM(9), BIG_TIME(v ? 2500 : 1000, BIG_TIME::UNIT_PS)); },
       "CGA_TIME_DATA_9", BIG_TIME(1000, BIG_TIME::UNIT_PS).to_string(2), BIG_TIME(2500, BIG_TIME::UNIT_PS).to_string(2)},
  };
}

TEST_F(COMPARE_TEST, EveryDataKindReportsEqualDifferentAndMissingValues) {
  const CUT_COMPARE_ATOMS cmp;
  for (const KIND_CASE& k : kind_cases()) {
    SCOPED_TRACE(k.label);
    CDB_ATOM_NODE* a = m_b.lut(std::string("a_") + k.label, 2);
    CDB_ATOM_NODE* b = m_b.lut(std::string("b_") + k.label, 2);
    CDB_ATOM_NODE* c = m_b.lut(std::string("c_") + k.label, 2);
    k.set(cga(), a, 0);
    k.set(cga(), b, 0);
    RUN equal = run(cmp, {a, b});
    EXPECT_TRUE(equal.result);
    EXPECT_TRUE(equal.lines.empty());

    k.set(cga(), b, 1);
    RUN different = run(cmp, {a, b});
    EXPECT_FALSE(different.result);
    EXPECT_FALSE(quiet(cmp, {a, b}));
    EXPECT_EQ(different.lines, (std::vector<std::string>{param_error(k.name), param_info(a, k.first_text),
                                                          param_info(b, k.second_text)}));

    // c lacks the parameter: a difference, never a stopped process.
    RUN missing = run(cmp, {a, c});
    EXPECT_FALSE(missing.result);
    EXPECT_EQ(missing.lines,
              (std::vector<std::string>{param_error(k.name),
                                        param_info(a, k.first_whole.empty() ? k.first_text : k.first_whole),
                                        param_info(c, "(no value)")}));
    // Held only by a later atom: the reference has no such parameter, so it is not compared.
    RUN only_later = run(cmp, {c, a});
    EXPECT_TRUE(only_later.result);
    EXPECT_TRUE(only_later.lines.empty());
  }
}

// Two flag sets are reported bit by bit: the parameter's one error, the reference's info with the
// first differing bit, then one info per differing bit of each compared atom ("name = " and the
// state; no state for a bit past the end of a set). A set that one atom lacks is one difference.
TEST_F(COMPARE_TEST, FlagSetsAreReportedBitByBit) {
  const CUT_COMPARE_ATOMS cmp;
  const auto flag_id = CGA_FLAG_DATA_ENUM(2);
  const std::string name = "ram_port_b_flags";
  struct CASE {
    const char* what;
    std::vector<std::vector<bool>> sets;  // per atom; an atom without an entry lacks the set
    std::vector<std::pair<int, std::string>> infos;  // (atom, text); none: equal
  };
  const std::vector<CASE> cases = {
      {"equal", {{true, false}, {true, false}}, {}},
      {"two bits differ", {{true, false, false, true}, {false, false, true, true}},
       {{0, "reg_input = true"}, {1, "reg_input = false"}, {1, "input_clock1 = true"}}},
      {"the compared set has one bit more", {{true, false, true}, {true, false, true, true}},
       {{0, "dual_port = "}, {1, "dual_port = true"}}},
      {"the reference has one bit more", {{true, true}, {true}}, {{0, "rom = true"}, {1, "rom = "}}},
      {"three atoms", {{true, false}, {false, false}, {true, true}},
       {{0, "reg_input = true"}, {1, "reg_input = false"}, {2, "rom = true"}}},
      {"the compared atom lacks the set", {{true, false, true}, {}}, {{0, "reg_input input_clock1"}, {1, "(no value)"}}},
      {"only the compared atom holds it", {{}, {false}}, {}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const std::vector<bool>& set : c.sets) {
      atoms.push_back(m_b.lut("f" + std::to_string(n++), 2));
      if (!set.empty()) cga()->set_flag_data(atoms.back(), flag_id, set);
    }
    RUN r = run(cmp, atoms);
    EXPECT_EQ(r.result, c.infos.empty());
    EXPECT_EQ(quiet(cmp, atoms), c.infos.empty());
    std::vector<std::string> expected;
    if (!c.infos.empty()) expected.push_back(param_error(name));
    for (const auto& [atom, text] : c.infos) expected.push_back(param_info(atoms[atom], text));
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(r.queued, c.infos.empty() ? 0u : 1u);
  }
}

// Integer and enumeration vectors are reported element by element: the two elements at each index
// where they differ, past a vector's end an element counting as 0; a difference of size alone is a
// difference without a message.
TEST_F(COMPARE_TEST, VectorsAreReportedAtTheIndexesWhereTheyDiffer) {
  const CUT_COMPARE_ATOMS cmp;
  struct CASE {
    const char* what;
    std::vector<std::vector<int>> vectors;           // per atom
    std::vector<std::pair<int, std::string>> infos;  // (atom, text)
    bool equal;
  };
  const std::vector<CASE> cases = {
      {"equal", {{1, 2}, {1, 2}}, {}, true},
      {"size only, zeros past the end", {{1, 2}, {1, 2, 0}}, {}, false},
      {"one element", {{1, 2}, {1, 3}}, {{0, "2"}, {1, "3"}}, false},
      {"past the shorter end", {{1, 2}, {1, 2, 7}}, {{0, "0"}, {1, "7"}}, false},
      {"two elements", {{1, 2, 5}, {4, 2, 6}}, {{0, "1"}, {1, "4"}, {1, "6"}}, false},
      {"three atoms", {{1, 2}, {1, 2}, {-1, 2}}, {{0, "1"}, {2, "-1"}}, false},
  };
  int n = 0;
  for (const bool enums : {false, true}) {
    for (const CASE& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (enums ? " (enum vector)" : " (int vector)"));
      std::vector<CDB_ATOM_NODE*> atoms;
      for (const std::vector<int>& v : c.vectors) {
        atoms.push_back(m_b.lut("v" + std::to_string(n++), 2));
        if (enums)
          cga()->set_enum_vec(atoms.back(), CGA_ENUM_VEC_DATA_ENUM(1), v);
        else
          cga()->set_int_vec(atoms.back(), CGA_INT_VEC_DATA_ENUM(5), v);
      }
      RUN r = run(cmp, atoms);
      EXPECT_EQ(r.result, c.equal);
      EXPECT_EQ(quiet(cmp, atoms), c.equal);
      std::vector<std::string> expected;
      if (!c.infos.empty()) expected.push_back(param_error(enums ? "CGA_ENUM_VEC_DATA_1" : "CGA_INT_VEC_DATA_5"));
      for (const auto& [atom, text] : c.infos) expected.push_back(param_info(atoms[atom], text));
      EXPECT_EQ(r.lines, expected);
    }
  }
}

TEST_F(COMPARE_TEST, ThreeAtomsGiveOneErrorWithTheInfosOfTheDifferingAtoms) {
  const CUT_COMPARE_ATOMS cmp;
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  CDB_ATOM_NODE* c = m_b.lut("c", 2);
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 2);
  cga()->set_int_data(c, CGA_INT_NUM_CLK, 3);
  RUN both = run(cmp, {a, b, c});
  EXPECT_FALSE(both.result);
  EXPECT_EQ(both.queued, 1u);
  EXPECT_EQ(both.lines, (std::vector<std::string>{param_error("num_of_clk"), param_info(a, "1"), param_info(b, "2"),
                                                   param_info(c, "3")}));
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 1);
  RUN third = run(cmp, {a, b, c});
  EXPECT_EQ(third.lines, (std::vector<std::string>{param_error("num_of_clk"), param_info(a, "1"), param_info(c, "3")}));
}

TEST_F(COMPARE_TEST, LaterAtomsWithOtherParametersAreJudgedByWhatTheyHold) {
  // The parameters of a type are not those of the first atom ever compared: a later pair of the
  // same type with another parameter set is compared on that parameter.
  const CUT_COMPARE_ATOMS cmp;
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 1);
  EXPECT_TRUE(quiet(cmp, {a, b}));
  CDB_ATOM_NODE* c = m_b.lut("c", 2);
  CDB_ATOM_NODE* d = m_b.lut("d", 2);
  cga()->set_uint_data(c, CGA_UINT_DATA_ENUM(7), 1);
  cga()->set_uint_data(d, CGA_UINT_DATA_ENUM(7), 2);
  EXPECT_FALSE(quiet(cmp, {c, d}));
}

// The comparable parameters of an atom type are kept for the process, taken from the first reference
// of the type that holds one of the kind. A later reference that holds one more is compared on it
// too, whichever pair came first; a later atom that holds one its reference lacks is not. Each row
// has ids of its own, so no other comparison in the process made their list before.
TEST_F(COMPARE_TEST, EveryParameterOfTheReferenceIsComparedWhateverCameFirst) {
  const CUT_COMPARE_ATOMS cmp;
  const struct {
    const char* what;
    int shared, extra;
    bool narrow_first;
  } rows[] = {
      {"a pair with fewer parameters first", 2101, 2102, true},
      {"a pair with more parameters first", 2103, 2104, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string tag = std::to_string(row.shared);
    CDB_ATOM_NODE* a = m_b.lut("a" + tag, 2);
    CDB_ATOM_NODE* b = m_b.lut("b" + tag, 2);
    CDB_ATOM_NODE* c = m_b.lut("c" + tag, 2);
    CDB_ATOM_NODE* d = m_b.lut("d" + tag, 2);
    for (CDB_ATOM_NODE* atom : {a, b, c}) cga()->set_uint_data(atom, CGA_UINT_DATA_ENUM(row.shared), 5u);
    cga()->set_uint_data(d, CGA_UINT_DATA_ENUM(row.shared), 6u);
    cga()->set_uint_data(c, CGA_UINT_DATA_ENUM(row.extra), 1u);
    cga()->set_uint_data(d, CGA_UINT_DATA_ENUM(row.extra), 2u);
    // Each parameter is compared once, in id order, also by the comparison that widens the list.
    const std::vector<std::string> both_differ = {
        param_error("CGA_UINT_DATA_" + std::to_string(row.shared)), param_info(c, "5"), param_info(d, "6"),
        param_error("CGA_UINT_DATA_" + std::to_string(row.extra)),  param_info(c, "1"), param_info(d, "2")};
    if (row.narrow_first) EXPECT_TRUE(quiet(cmp, {a, b}));
    EXPECT_EQ(run(cmp, {c, d}).lines, both_differ);
    EXPECT_FALSE(quiet(cmp, {c, d}));
    EXPECT_TRUE(quiet(cmp, {a, b}));
    // Held only by the later atom: not compared, the list of the type notwithstanding.
    EXPECT_TRUE(quiet(cmp, {a, c}));
    EXPECT_FALSE(quiet(cmp, {c, a}));
  }
}

// Comparisons on several threads at once, while the lists of a type are made and widened: each
// answers as it would alone.
TEST_F(COMPARE_TEST, ComparisonsOnSeveralThreadsAnswerAsAlone) {
  constexpr int k_threads = 4;
  constexpr int k_rounds = 200;
  std::vector<std::vector<CDB_ATOM_NODE*>> equal(k_threads), different(k_threads);
  for (int t = 0; t < k_threads; ++t) {
    const std::string tag = std::to_string(t);
    CDB_ATOM_NODE* a = m_b.lut("ta" + tag, 2);
    CDB_ATOM_NODE* b = m_b.lut("tb" + tag, 2);
    CDB_ATOM_NODE* c = m_b.lut("tc" + tag, 2);
    // Each thread's atoms hold an id of their own besides a shared one, so the threads widen the
    // type's list by turns.
    for (CDB_ATOM_NODE* atom : {a, b, c}) {
      cga()->set_uint_data(atom, CGA_UINT_DATA_ENUM(2110), 3u);
      cga()->set_uint_data(atom, CGA_UINT_DATA_ENUM(2111 + t), 4u);
    }
    cga()->set_uint_data(c, CGA_UINT_DATA_ENUM(2111 + t), 5u);
    equal[t] = {a, b};
    different[t] = {a, c};
  }
  const CUT_COMPARE_ATOMS cmp;
  std::vector<int> wrong(k_threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < k_threads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < k_rounds; ++i) {
        wrong[t] += cmp.are_atoms_equivalent(equal[t], CUT_COMPARE_CHECK_ALL, nullptr) ? 0 : 1;
        wrong[t] += cmp.are_atoms_equivalent(different[t], CUT_COMPARE_CHECK_ALL, nullptr) ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(k_threads, 0));
}

// The first comparisons of an atom type, on many threads released at once: the type's lists of
// every kind are made and widened while others read them, and each comparison answers as it would
// alone. No other test of this program compares atoms of this type, so no list exists before. Run
// under the thread sanitizer (`ctest --preset tsan -L threads`), a race on the lists is a report.
TEST_F(COMPARE_TEST, FirstComparisonsOfATypeOnManyThreadsAtOnce) {
  constexpr int k_threads = 8;
  constexpr int k_rounds = 50;
  constexpr CDB_ATOM_TYPE k_type = CDB_ATOM_FF_46_ENUM;
  struct ATOMS {
    std::vector<CDB_ATOM_NODE*> equal, different;
  };
  std::vector<ATOMS> atoms(k_threads);
  for (int t = 0; t < k_threads; ++t) {
    const std::string tag = std::to_string(t);
    CDB_ATOM_NODE* a = m_b.atom(k_type, "fa" + tag, {}, {});
    CDB_ATOM_NODE* b = m_b.atom(k_type, "fb" + tag, {}, {});
    CDB_ATOM_NODE* c = m_b.atom(k_type, "fc" + tag, {}, {});
    // Ids every thread's atoms hold, of several kinds, and one of each thread's own, so that the
    // lists are made by one thread and widened by the others.
    for (CDB_ATOM_NODE* atom : {a, b, c}) {
      cga()->set_uint_data(atom, CGA_UINT_DATA_ENUM(2120), 3u);
      cga()->set_int_data(atom, CGA_INT_DATA_ENUM(630), -3);
      cga()->set_string_data(atom, CGA_STRING_DATA_ENUM(71), "same");
      cga()->set_uint_data(atom, CGA_UINT_DATA_ENUM(2121 + t), 4u);
      cga()->set_int_data(atom, CGA_INT_DATA_ENUM(620 + t), 4);
    }
    // The thread's pair that differs, on its own id of one kind.
    cga()->set_uint_data(c, CGA_UINT_DATA_ENUM(2121 + t), 5u);
    atoms[t] = {{a, b}, {a, c}};
  }
  const CUT_COMPARE_ATOMS cmp;
  std::vector<int> wrong(k_threads, 0);
  std::latch start(k_threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < k_threads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < k_rounds; ++i) {
        wrong[t] += cmp.are_atoms_equivalent(atoms[t].equal, CUT_COMPARE_CHECK_PARAMETERS, nullptr) ? 0 : 1;
        wrong[t] += cmp.are_atoms_equivalent(atoms[t].different, CUT_COMPARE_CHECK_PARAMETERS, nullptr) ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(k_threads, 0));
  // Afterwards the lists hold every thread's ids: a pair of thread 0's atoms differs on its own id
  // alone, and one of the last thread's on its own.
  EXPECT_EQ(run(cmp, atoms[0].different, CUT_COMPARE_CHECK_PARAMETERS).lines,
            (std::vector<std::string>{param_error("CGA_UINT_DATA_2121"), param_info(atoms[0].different[0], "4"),
                                      param_info(atoms[0].different[1], "5")}));
  const CDB_ATOM_NODE* last_c = atoms[k_threads - 1].different[1];
  EXPECT_EQ(run(cmp, atoms[k_threads - 1].different, CUT_COMPARE_CHECK_PARAMETERS).lines,
            (std::vector<std::string>{param_error("CGA_UINT_DATA_" + std::to_string(2121 + k_threads - 1)),
                                      param_info(atoms[k_threads - 1].different[0], "4"), param_info(last_c, "5")}));
}

TEST_F(COMPARE_TEST, WithoutAMessengerTheFirstDifferenceEndsTheWalk) {
  struct COUNTING : CUT_COMPARE_ATOMS {
    mutable std::vector<std::string> asked;
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM id) const override {
      asked.push_back("bool " + std::to_string(id));
      return true;
    }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_INT_DATA_ENUM id) const override {
      asked.push_back("int " + std::to_string(id));
      return true;
    }
    bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short, CUT_COMPARE_CHECK_TYPE) const override {
      asked.push_back("port");
      return true;
    }
    mutable int custom = 0;
    using CUT_COMPARE_ATOMS::is_valid_for_compare;

   protected:
    bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>&, CUT_MSGR*) const override {
      ++custom;
      return true;
    }
  };
  COUNTING cmp;
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  cga()->set_bool_data(a, CGA_BOOL_DATA_ENUM(3), true);
  cga()->set_bool_data(b, CGA_BOOL_DATA_ENUM(3), false);
  cga()->set_bool_data(a, CGA_BOOL_DATA_ENUM(4), true);
  cga()->set_bool_data(b, CGA_BOOL_DATA_ENUM(4), false);
  cga()->set_int_data(a, CGA_INT_DATA_ENUM(1), 1);
  cga()->set_int_data(b, CGA_INT_DATA_ENUM(1), 2);
  EXPECT_FALSE(quiet(cmp, {a, b}));
  EXPECT_EQ(cmp.asked, (std::vector<std::string>{"bool 3"}));
  EXPECT_EQ(cmp.custom, 0);

  // With a messenger every check runs, in order (bools before ints, parameters before ports), and
  // each differing parameter gives its own error, in id order.
  cmp.asked.clear();
  RUN all = run(cmp, {a, b});
  EXPECT_FALSE(all.result);
  ASSERT_GE(cmp.asked.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(cmp.asked.begin(), cmp.asked.begin() + 3),
            (std::vector<std::string>{"bool 3", "bool 4", "int 1"}));
  EXPECT_EQ(cmp.asked[3], "port");
  EXPECT_EQ(cmp.custom, 1);
  EXPECT_EQ(all.queued, 3u);
}

TEST_F(COMPARE_TEST, AHookThatRefusesAParameterLeavesItOut) {
  struct NO_INTS : CUT_COMPARE_ATOMS {
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_INT_DATA_ENUM) const override { return false; }
  };
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 2);
  EXPECT_TRUE(run(NO_INTS(), {a, b}).result);
  EXPECT_FALSE(run(CUT_COMPARE_ATOMS(), {a, b}).result);
}

TEST(COMPARE_HOOKS, TheBaseAdmitsTheKindsItComparesAndRefusesTheOthers) {
  const CUT_COMPARE_ATOMS cmp;
  const CDB_ATOM_TYPE t = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
  struct ROW {
    const char* kind;
    bool answer;
  } rows[] = {
      {"time", cmp.is_valid_for_compare(t, CGA_TIME_DATA_ENUM(0))},
      {"uint", cmp.is_valid_for_compare(t, CGA_UINT_DATA_ENUM(0))},
      {"string", cmp.is_valid_for_compare(t, CGA_STRING_DATA_ENUM(0))},
      {"lutmask", cmp.is_valid_for_compare(t, CGA_LUTMASK_DATA_ENUM(0))},
      {"object bool", cmp.is_valid_for_compare(t, CGA_OBJECT_BOOL_DATA_ENUM(0))},
      {"iterm vec", !cmp.is_valid_for_compare(t, CGA_ITERM_VEC_DATA_ENUM(0))},
      {"oterm vec", !cmp.is_valid_for_compare(t, CGA_OTERM_VEC_DATA_ENUM(0))},
      {"object vec", !cmp.is_valid_for_compare(t, CGA_OBJECT_VEC_DATA_ENUM(0))},
      {"objptr vec", !cmp.is_valid_for_compare(t, CGA_OBJPTR_VEC_DATA_ENUM(0))},
      {"objptr 2d", !cmp.is_valid_for_compare(t, CGA_OBJPTR_2D_DATA_ENUM(0))},
      {"objptr", !cmp.is_valid_for_compare(t, CGA_OBJPTR_DATA_ENUM(0))},
      {"object", cmp.is_valid_for_compare(t, CGA_OBJECT_DATA_ENUM(0))},
      {"object objptr", !cmp.is_valid_for_compare(t, CGA_OBJECT_OBJPTR_DATA_ENUM(0))},
      {"object objptr vec", !cmp.is_valid_for_compare(t, CGA_OBJECT_OBJPTR_VEC_DATA_ENUM(0))},
      {"port", cmp.is_valid_for_compare(t, DB_DATA_A, 0, CUT_COMPARE_CHECK_SAME_SOURCE)},
  };
  for (const ROW& r : rows) EXPECT_TRUE(r.answer) << r.kind;
}

TEST_F(COMPARE_TEST, AtomsOfDifferentTypesAreADifference) {
  const CUT_COMPARE_ATOMS cmp;
  CDB_ATOM_NODE* lut = m_b.lut("l", 2);
  CDB_ATOM_NODE* ff = m_b.ff("f");
  RUN r = run(cmp, {lut, ff}, CUT_COMPARE_CHECK_PARAMETERS);
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.lines, (std::vector<std::string>{param_error("atom type"), param_info(lut, "dravon_lcell_comb"),
                                                param_info(ff, "dravon_ff")}));
}

TEST_F(COMPARE_TEST, ListsThatAreNotComparedAtAll) {
  const CUT_COMPARE_ATOMS cmp;
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 2);
  struct CASE {
    std::vector<CDB_ATOM_NODE*> atoms;
    CUT_COMPARE_CHECK_TYPE check;
    bool expected;
  } cases[] = {
      {{}, CUT_COMPARE_CHECK_ALL, true},
      {{a}, CUT_COMPARE_CHECK_ALL, true},
      {{a, nullptr}, CUT_COMPARE_CHECK_ALL, false},
      {{a, b}, static_cast<CUT_COMPARE_CHECK_TYPE>(7), true},
      {{a, b}, CUT_COMPARE_CHECK_CUSTOM, true},
  };
  for (const CASE& c : cases) {
    RUN r = run(cmp, c.atoms, c.check);
    EXPECT_EQ(r.result, c.expected);
    EXPECT_TRUE(r.lines.empty());
  }
  // Atoms without any parameter, of a type whose lists other atoms made: nothing to compare.
  CDB_ATOM_NODE* bare_a = m_b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "bare_a", {}, {});
  CDB_ATOM_NODE* bare_b = m_b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "bare_b", {}, {});
  CDB_ATOM_NODE* with_one = m_b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "with_one", {}, {});
  cga()->set_int_data(with_one, CGA_INT_NUM_CLK, 1);
  EXPECT_FALSE(quiet(cmp, {with_one, bare_a}));
  ASSERT_EQ(bare_a->get_attrs(), nullptr);
  RUN bare = run(cmp, {bare_a, bare_b});
  EXPECT_TRUE(bare.result);
  EXPECT_TRUE(bare.lines.empty());
  // A subclass may ask one kind of a reference that holds nothing at all.
  struct PER_KIND : CUT_COMPARE_ATOMS {
    using CUT_COMPARE_ATOMS::are_ints_equivalent;
  };
  std::vector<CDB_ATOM_NODE*> bare_pair{bare_a, bare_b};
  EXPECT_TRUE(PER_KIND().are_ints_equivalent(bare_pair, nullptr));
}

TEST_F(COMPARE_TEST, ConstructionReadsTheSwitchesOnce) {
  platform::cfg_set_override("cmp_test_debug", "on");
  platform::cfg_set_override("cmp_test_profile", "on");
  const CUT_COMPARE_ATOMS plain;
  EXPECT_FALSE(plain.get_debug_mode());
  EXPECT_STREQ(plain.get_profiler_module(), "");
  EXPECT_STREQ(plain.get_profiler_name(), "");
  const CUT_COMPARE_ATOMS named("cmp_test_debug", nullptr, "cmp_test_profile");
  EXPECT_TRUE(named.get_debug_mode());
  EXPECT_TRUE(named.is_profiler_enabled());
  EXPECT_STREQ(named.get_profiler_module(), "CUT");
  EXPECT_STREQ(named.get_profiler_name(), "CUT_COMPARE_ATOMS::are_atoms_equivalent()");
  const CUT_COMPARE_ATOMS texts_only(nullptr, nullptr, nullptr, "M", "N");
  EXPECT_STREQ(texts_only.get_profiler_module(), "");
  platform::cfg_clear_override("cmp_test_debug");
  EXPECT_TRUE(named.get_debug_mode());
  CUT_COMPARE_ATOMS copy = named;
  copy.set_debug_mode(false);
  EXPECT_TRUE(named.get_debug_mode());
  EXPECT_FALSE(copy.get_debug_mode());
  platform::cfg_clear_override("cmp_test_profile");
}

TEST_F(COMPARE_TEST, StrictCheckTurnsABadListIntoAnInternalError) {
  platform::cfg_set_override("cmp_test_strict", "on");
  const CUT_COMPARE_ATOMS strict(nullptr, nullptr, nullptr, nullptr, nullptr, "cmp_test_strict");
  platform::cfg_clear_override("cmp_test_strict");
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  std::vector<CDB_ATOM_NODE*> one = {a};
  std::vector<CDB_ATOM_NODE*> with_null = {a, nullptr};
  if (const auto e = platform::test::internal_error_of(
          [&] { strict.are_atoms_equivalent(one, CUT_COMPARE_CHECK_ALL, nullptr); })) {
    EXPECT_EQ(e->text(), "atom_node_vec.size() > 1");
  }
  if (const auto e = platform::test::internal_error_of(
          [&] { strict.are_atoms_equivalent(with_null, CUT_COMPARE_CHECK_ALL, nullptr); })) {
    EXPECT_EQ(e->text(), "result");
  }
}

TEST_F(COMPARE_TEST, TraceLinesShowTheComparedValuesAndThePercentSignsInThem) {
  CUT_COMPARE_ATOMS cmp;
  cmp.set_debug_mode(true);
  platform::msg_debug_enable("CUT", 2);
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  cga()->set_string_data(a, CGA_STRING_DATA_ENUM(9), "x%sy");
  cga()->set_string_data(b, CGA_STRING_DATA_ENUM(9), "x%sy");
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 2);
  platform::MSG_CAPTURE capture;
  std::vector<CDB_ATOM_NODE*> atoms = {a, b};
  EXPECT_FALSE(cmp.are_atoms_equivalent(atoms, CUT_COMPARE_CHECK_PARAMETERS, nullptr));
  std::vector<std::string> texts;
  for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
  const std::string pa = a->get_string_hpath();
  const std::string pb = b->get_string_hpath();
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "INT_COMPARE_HELPER: CGA_INT_NUM_CLK",
                       "       " + pa + " = 1",
                       "       " + pb + " = 2",
                       "DIFFERENCE FOUND a=" + std::to_string(a->get_id()) + " b=" + std::to_string(b->get_id()) +
                           " num_of_clk, av=1 bv=2",
                   }));
  capture.clear();
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 1);
  EXPECT_TRUE(cmp.are_atoms_equivalent(atoms, CUT_COMPARE_CHECK_PARAMETERS, nullptr));
  texts.clear();
  for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"INT_COMPARE_HELPER: CGA_INT_NUM_CLK", "       " + pa + " = 1",
                                             "       " + pb + " = 1", "are_strings_equivalent: CGA_STRING_DATA_9",
                                             "     " + pa + " = x%sy", "     " + pb + " = x%sy"}));
  platform::msg_debug_enable("CUT", 0);
}

TEST_F(COMPARE_TEST, FlagTracesListEveryBitOfEverySet) {
  CUT_COMPARE_ATOMS cmp;
  cmp.set_debug_mode(true);
  platform::msg_debug_enable("CUT", 2);
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  cga()->set_flag_data(a, CGA_FLAG_DATA_ENUM(2), {true, false});
  cga()->set_flag_data(b, CGA_FLAG_DATA_ENUM(2), {true, true});
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(quiet(cmp, {a, b}, CUT_COMPARE_CHECK_PARAMETERS));
  std::vector<std::string> texts;
  for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
  const std::string pa = a->get_string_hpath();
  const std::string pb = b->get_string_hpath();
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "are_flags_equivalent: " + platform::cga_id_to_debug_name(platform::CGA_KIND_FLAG, 2),
                       "     " + pa + " = CDB_RAM_REG_INPUT = true at index 0",
                       "     " + pa + " = CDB_RAM_ROM = false at index 1",
                       "     " + pb + " = CDB_RAM_REG_INPUT = true at index 0",
                       "     " + pb + " = CDB_RAM_ROM = true at index 1",
                       "DIFFERENCE FOUND a=" + std::to_string(a->get_id()) + " b=" + std::to_string(b->get_id()) +
                           " ram_port_b_flags, av=rom = false bv=rom = true",
                   }));
  platform::msg_debug_enable("CUT", 0);
}

TEST(COMPARE_TRACE_TEXT, ThreeTextsAndANumber) {
  EXPECT_EQ(cut_compare_format_trace("     %s = %s = %s at index %d", "top|a", "CDB_RAM_ROM", "true", 7),
            "     top|a = CDB_RAM_ROM = true at index 7");
  // A percent sign in a text is printed as it stands.
  EXPECT_EQ(cut_compare_format_trace("%s|%s|%s|%d", "50%d", "%s", "", -1), "50%d|%s||-1");
  // A format that does not fit its arguments gives the account of the failure, never a crash.
  EXPECT_EQ(cut_compare_format_trace("%s %s %s %d %d", "x", "y", "z", 3),
            "ERROR: args not compatible with format string\nformat: %s %s %s %d %d\narg[0]: x\narg[1]: y\n"
            "arg[2]: z\narg[3]: 3\n");
  EXPECT_EQ(cut_compare_format_trace("%s %s %s %d", nullptr, "b", nullptr, 0), "(null) b (null) 0");
}

TEST_F(COMPARE_TEST, IntegerVectorTracesListTheirSizeAndElements) {
  CUT_COMPARE_ATOMS cmp;
  cmp.set_debug_mode(true);
  platform::msg_debug_enable("CUT", 2);
  CDB_ATOM_NODE* a = m_b.lut("a", 2);
  CDB_ATOM_NODE* b = m_b.lut("b", 2);
  CDB_ATOM_NODE* c = m_b.lut("c", 2);
  cga()->set_int_vec(a, CGA_INT_VEC_DATA_ENUM(5), {7, -1, 3});
  cga()->set_int_vec(b, CGA_INT_VEC_DATA_ENUM(5), {7, -1, 3});
  cga()->set_int_vec(c, CGA_INT_VEC_DATA_ENUM(5), {});
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(quiet(cmp, {a, b, c}, CUT_COMPARE_CHECK_PARAMETERS));
  std::vector<std::string> texts;
  for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
  const std::string pa = a->get_string_hpath();
  const std::string pb = b->get_string_hpath();
  const std::string pc = c->get_string_hpath();
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "are_int_vecs_equivalent: CGA_INT_VEC_DATA_5", "     " + pa + " = 3 size",
                       "          " + pa + " = 7 at index 0", "          " + pa + " = -1 at index 1",
                       "          " + pa + " = 3 at index 2", "     " + pb + " = size of 3", "          " + pb + " = 7",
                       "          " + pb + " = -1", "          " + pb + " = 3", "     " + pc + " = size of 0",
                       "DIFFERENCE FOUND a=" + std::to_string(a->get_id()) + " b=" + std::to_string(c->get_id()) +
                           " CGA_INT_VEC_DATA_5, av=7 -1 3 bv=(empty)",
                   }));
  platform::msg_debug_enable("CUT", 0);
}

TEST(COMPARE_VALUE_TEXTS, TextsOfTheVectorKinds) {
  std::string s = "old";
  bitvec_value_text(&s, {true, false, true});
  EXPECT_EQ(s, "true false true ");
  bitvec_value_text(&s, {});
  EXPECT_EQ(s, "");
  string_vec_value_text(&s, {"a", "bc"});
  EXPECT_EQ(s, " a bc");
  int_2d_value_text(&s, {{1, -2}, {3}});
  EXPECT_EQ(s, "\n1 -2 \n3 ");
  flag_vec_value_text(&s, {{true}, {}});
  EXPECT_EQ(s, "\ntrue \n");
  bool_value_text(&s, false);
  EXPECT_EQ(s, "false");
  if (const auto e = platform::test::internal_error_of([&] { bool_value_text(nullptr, true); })) {
    EXPECT_EQ(e->text(), "str");
  }
}

}  // namespace
}  // namespace cut_compare_test
