// Tests of interned symbols: identity, lookup without creation, nesting, full names, finalized
// namespaces, scoped symbols and concurrent interning.
#include "platform/symbols/ksym.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// The symbol table is process-wide; each test works in namespaces named after itself.
class KsymTest : public testing::Test {
 protected:
  // Prefixes the suffix with the running test's name, so the same suffix in two tests gives two
  // namespaces: "ns" inside NullValueIsEmptyAndDistinct becomes
  // "ksym_test.NullValueIsEmptyAndDistinct.ns". gtest has no current test info outside a running
  // test, so call this only while one runs.
  std::string unique(const std::string& suffix) const {
    return std::string("ksym_test.") + testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
           suffix;
  }
  // Fresh only on a test's first call with a given suffix. A second call returns the same
  // namespace, since use_namespace finds a name that already exists.
  KSYM fresh_namespace(const std::string& suffix = "ns") const {
    return KSYM::use_namespace(unique(suffix).c_str());
  }
};

TEST_F(KsymTest, EqualNamesInOneNamespaceGiveOneSymbol) {
  const KSYM ns = fresh_namespace();
  const KSYM other = fresh_namespace("other");
  // Checked first because a null namespace makes use() return null, and the equality checks below
  // would then pass by comparing null with null.
  ASSERT_FALSE(ns.is_null());
  ASSERT_NE(ns, other);

  const KSYM a = KSYM::use(ns, "FF");
  EXPECT_EQ(KSYM::use(ns, "FF"), a);
  // The temporary string puts the two letters at another address than the literal, so a table that
  // compared pointers would fail here.
  EXPECT_EQ(KSYM::use(ns, std::string("FF").c_str()), a) << "identity is by text, not by pointer";
  // EXPECT_EQ on two char pointers compares addresses, unlike the EXPECT_STREQ lines below, which
  // compare characters.
  EXPECT_EQ(KSYM::use(ns, "FF").cname(), a.cname()) << "one stored text per symbol";
  EXPECT_EQ(KSYM::use_namespace(unique("ns").c_str()), ns);

  const KSYM b = KSYM::use(other, "FF");
  EXPECT_NE(a, b) << "equal names in different namespaces are different symbols";
  EXPECT_STREQ(a.cname(), "FF");
  EXPECT_STREQ(b.cname(), "FF");
  EXPECT_EQ(a.get_namespace(), ns);
  EXPECT_EQ(b.get_namespace(), other);

  EXPECT_NE(KSYM::use(ns, "ff"), a) << "names are case-sensitive";
  // A trailing space is part of the name; nothing is trimmed.
  EXPECT_NE(KSYM::use(ns, "FF "), a);
}

TEST_F(KsymTest, GetFindsButNeverCreates) {
  const KSYM ns = fresh_namespace();
  EXPECT_TRUE(KSYM::get(ns, "LUT").is_null());
  // The repeat is the real check: had the first call interned "LUT" while reporting null, this one
  // would find it.
  EXPECT_TRUE(KSYM::get(ns, "LUT").is_null()) << "a failed get must not have created the name";
  const KSYM lut = KSYM::use(ns, "LUT");
  EXPECT_EQ(KSYM::get(ns, "LUT"), lut);
  // "LUT" exists in ns by now, so a null here shows that the lookup stays within the namespace it
  // is given.
  EXPECT_TRUE(KSYM::get(fresh_namespace("other"), "LUT").is_null());

  const std::string ns_name = unique("never_made");
  EXPECT_TRUE(KSYM::find_namespace(ns_name.c_str()).is_null());
  EXPECT_TRUE(KSYM::find_namespace(ns_name.c_str()).is_null());
  EXPECT_EQ(KSYM::find_namespace(unique("ns").c_str()), ns);
}

TEST_F(KsymTest, NullValueIsEmptyAndDistinct) {
  const KSYM null = KSYM::NULL_VALUE();
  EXPECT_TRUE(null.is_null());
  EXPECT_EQ(null, KSYM());
  // Id 0 is reserved for the null symbol, which is why from_id(0) below gives null. The all-ones
  // id is beyond any handed out here, and from_id must answer null for it too.
  EXPECT_EQ(null.id(), 0u);
  EXPECT_STREQ(null.cname(), "");
  EXPECT_EQ(null.get_full_name(), "");
  EXPECT_TRUE(null.get_namespace().is_null());
  EXPECT_FALSE(null.is_namespace());
  EXPECT_TRUE(KSYM::from_id(0).is_null());
  EXPECT_TRUE(KSYM::from_id(0xFFFFFFFFu).is_null());
  EXPECT_FALSE(fresh_namespace().is_null());
  EXPECT_NE(KSYM::use(fresh_namespace(), "x"), null);
}

TEST_F(KsymTest, BadArgumentsGiveNullWithoutCreatingAnything) {
  const KSYM ns = fresh_namespace();
  const KSYM plain = KSYM::use(ns, "plain");  // a symbol, but not a namespace
  struct CASE {
    const char* what;
    KSYM ns;
    const char* name;
  };
  const CASE cases[] = {
      {"null name", ns, nullptr},
      {"empty name", ns, ""},
      {"null namespace", KSYM::NULL_VALUE(), "x"},
      {"namespace argument that is not a namespace", plain, "x"},
  };
  // use() and get() must refuse the same arguments. The last row passes a valid symbol that is not
  // null, so a null check alone on the namespace would not catch it.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(KSYM::use(c.ns, c.name).is_null());
    EXPECT_TRUE(KSYM::get(c.ns, c.name).is_null());
  }
  EXPECT_TRUE(KSYM::use_namespace(nullptr).is_null());
  EXPECT_TRUE(KSYM::use_namespace("").is_null());
  EXPECT_TRUE(KSYM::find_namespace(nullptr).is_null());
  // fresh_namespace() has already created this name, so the null result comes from the null
  // namespace argument and not from a missing name.
  EXPECT_TRUE(KSYM::get(KSYM::NULL_VALUE(), unique("ns").c_str()).is_null())
      << "namespaces are not reachable as symbols of the null symbol";
}

TEST_F(KsymTest, SymbolNameOpensNestedNamespace) {
  // The shape of a property set: a namespace of properties, and for each property a namespace
  // of its fields named by the property's own text.
  const KSYM props = fresh_namespace("Properties");
  // Made unique although it is only a symbol in props, because its text also becomes a namespace
  // name below, and those share one process-wide set.
  const std::string prop_name = unique("lvds_rx_fvid_factor");
  const KSYM prop = KSYM::use(props, prop_name.c_str());
  // The same text now has two symbols: prop, a member of props, and fields, a namespace. They
  // compare unequal although their cname() texts match, so code must keep track of which of the
  // two it holds.
  const KSYM fields = KSYM::use_namespace(prop.cname());
  const KSYM vid = KSYM::use(fields, "vid");
  KSYM::use(fields, "property");

  EXPECT_TRUE(fields.is_namespace());
  EXPECT_FALSE(prop.is_namespace());
  EXPECT_NE(fields, prop);
  EXPECT_STREQ(fields.cname(), prop.cname());
  EXPECT_EQ(vid.get_namespace(), fields);

  // Found again by names alone, as a later reader would.
  const KSYM props_again = KSYM::find_namespace(unique("Properties").c_str());
  const KSYM prop_again = KSYM::get(props_again, prop_name.c_str());
  // The next line passes this symbol's text to use_namespace, so a failed lookup has to stop the
  // test here.
  ASSERT_EQ(prop_again, prop);
  EXPECT_EQ(KSYM::get(KSYM::use_namespace(prop_again.cname()), "vid"), vid);
  EXPECT_TRUE(KSYM::get(fields, "slew_rate").is_null());
}

TEST_F(KsymTest, FullNameReadsBackToTheSameSymbol) {
  const std::string ns_name = unique("DB_INPUT_PORT_TYPE");
  const KSYM ns = KSYM::use_namespace(ns_name.c_str());
  const KSYM sym = KSYM::use(ns, "DB_IPORT_INVERTA");
  EXPECT_EQ(sym.get_full_name(), ns_name + "::DB_IPORT_INVERTA");
  EXPECT_EQ(ns.get_full_name(), ns_name) << "a namespace's full name is its own name";

  // Split at the first colon, as a reader of full names does.
  const std::string full = sym.get_full_name();
  // The first colon is the separator only because the namespace name holds none: unique() joins
  // its parts with dots. colon + 2 then skips both characters of "::".
  const std::size_t colon = full.find(':');
  ASSERT_NE(colon, std::string::npos);
  ASSERT_EQ(full.compare(colon, 2, "::"), 0);
  const KSYM ns_back = KSYM::find_namespace(full.substr(0, colon).c_str());
  EXPECT_EQ(KSYM::get(ns_back, full.substr(colon + 2).c_str()), sym);

  std::ostringstream os;
  // Streaming writes the symbol's own text without its namespace, so the output cannot be read
  // back the way get_full_name() can.
  os << sym;
  EXPECT_EQ(os.str(), "DB_IPORT_INVERTA");
}

TEST_F(KsymTest, FinalizedNamespaceRefusesOnlyNewNames) {
  const KSYM ns = fresh_namespace();
  const KSYM other = fresh_namespace("other");
  // Has to be interned before the namespace is closed; afterwards use() would return null for it,
  // as it does for "B" below.
  const KSYM a = KSYM::use(ns, "A");
  EXPECT_FALSE(KSYM::namespace_is_finalized(ns));

  ASSERT_TRUE(KSYM::finalize_namespace(ns));
  EXPECT_TRUE(KSYM::namespace_is_finalized(ns));
  EXPECT_EQ(KSYM::use(ns, "A"), a) << "existing names are still found";
  EXPECT_TRUE(KSYM::use(ns, "B").is_null());
  EXPECT_TRUE(KSYM::get(ns, "B").is_null()) << "a refused use must not leave the name behind";
  EXPECT_TRUE(KSYM::finalize_namespace(ns)) << "closing twice is harmless";

  EXPECT_FALSE(KSYM::namespace_is_finalized(other));
  // The same name "B" that ns refused is accepted here, so closing acts on one namespace and not
  // on the name or the whole table.
  EXPECT_FALSE(KSYM::use(other, "B").is_null());

  EXPECT_FALSE(KSYM::finalize_namespace(a)) << "only namespaces can be closed";
  EXPECT_FALSE(KSYM::finalize_namespace(KSYM::NULL_VALUE()));
  EXPECT_FALSE(KSYM::namespace_is_finalized(a));
  EXPECT_FALSE(KSYM::namespace_is_finalized(KSYM::NULL_VALUE()));
  EXPECT_FALSE(KSYM::use(KSYM::use_namespace(a.cname()), "B").is_null())
      << "a nested namespace is a namespace of its own, open unless closed itself";
}

TEST_F(KsymTest, IdsAreDenseInCreationOrderAndTextsStayPut) {
  // Enough symbols and text to cross several record chunks and name blocks, plus names too long
  // to share a block; every earlier text pointer must survive the growth.
  const KSYM ns = fresh_namespace();
  std::vector<KSYM> syms;
  std::vector<const char*> texts;
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    // The long names fall at i = 7, 1007, 2007, 3007 and 4007. The first is "sym_7" plus 40000
    // letters, 40005 characters in all.
    names.push_back("sym_" + std::to_string(i) + (i % 1000 == 7 ? std::string(40000, 'x') : ""));
  }
  // Nothing else may be interned during this loop, since the check below wants each id exactly one
  // above the previous. Each text pointer is saved at once, before later names make the storage
  // grow.
  for (const std::string& name : names) {
    syms.push_back(KSYM::use(ns, name.c_str()));
    texts.push_back(syms.back().cname());
  }
  for (std::size_t i = 0; i < syms.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      ASSERT_EQ(syms[i].id(), syms[i - 1].id() + 1);
      ASSERT_LT(syms[i - 1], syms[i]);
    }
    ASSERT_EQ(KSYM::from_id(syms[i].id()), syms[i]);
    // Compares addresses, so it fails if the text was moved, even to an identical copy. The next
    // line compares characters, because names[i] is a std::string.
    ASSERT_EQ(syms[i].cname(), texts[i]);
    ASSERT_EQ(names[i], texts[i]);
    ASSERT_EQ(syms[i].get_namespace(), ns);
  }
  // Hash collisions alone cannot shrink the set; a smaller size would mean that two of the symbols
  // compare equal.
  const std::unordered_set<KSYM> hashed(syms.begin(), syms.end());
  EXPECT_EQ(hashed.size(), syms.size());
}

// Tag type that gives the scoped symbol its namespace text. The name is a compile-time constant
// and cannot carry the test's name as unique() does, so other tests must stay out of this
// namespace.
struct TEST_SCOPE_NAMESPACE {
  static constexpr const char* name() { return "ksym_test.TEST_SCOPE"; }
};
using TEST_SCOPED = KSYM_SCOPED_SYMBOL<TEST_SCOPE_NAMESPACE>;

TEST_F(KsymTest, ScopedSymbolAcceptsOnlyItsOwnNamespace) {
  // Must come before the find_namespace check, which never creates: this call is what brings the
  // namespace into being.
  const KSYM ns = TEST_SCOPED::namespace_symbol();
  ASSERT_EQ(ns, KSYM::find_namespace("ksym_test.TEST_SCOPE"));

  const TEST_SCOPED ff = TEST_SCOPED::use("FF");
  EXPECT_EQ(ff.symbol(), KSYM::use(ns, "FF"));
  EXPECT_EQ(TEST_SCOPED::get("FF"), ff);
  EXPECT_TRUE(TEST_SCOPED::get("never_interned").is_null());
  // Widening to a plain KSYM is implicit and cannot fail. Narrowing goes through from_symbol,
  // whose empty optional means the wrong namespace, while a filled one may still hold the null
  // symbol.
  const KSYM widened = ff;
  EXPECT_EQ(widened, ff.symbol());
  EXPECT_EQ(ff.get_full_name(), "ksym_test.TEST_SCOPE::FF");

  const auto same = TEST_SCOPED::from_symbol(KSYM::use(ns, "FF"));
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, ff);

  const auto from_null = TEST_SCOPED::from_symbol(KSYM::NULL_VALUE());
  ASSERT_TRUE(from_null.has_value()) << "null narrows to null, it is not a mismatch";
  EXPECT_TRUE(from_null->is_null());

  const std::string other_name = unique("OTHER");
  const KSYM foreign = KSYM::use(KSYM::use_namespace(other_name.c_str()), "FF");
  EXPECT_FALSE(TEST_SCOPED::from_symbol(foreign).has_value()) << "same text, other namespace";
  EXPECT_FALSE(TEST_SCOPED::from_symbol(ns).has_value()) << "the namespace is not its own member";
  EXPECT_EQ(TEST_SCOPED::mismatch_text(foreign),
            "Symbol " + other_name + "::FF does not belong to namespace ksym_test.TEST_SCOPE");
}

TEST_F(KsymTest, ConcurrentUseGivesOneSymbolPerName) {
  constexpr int THREADS = 8;
  constexpr int NAMES = 3000;
  constexpr int SHARED_NAMESPACES = 40;
  std::vector<std::string> names;
  for (int i = 0; i < NAMES; ++i) names.push_back("n" + std::to_string(i));
  std::vector<std::string> ns_names;
  // Only the strings are built here. Interning them now would give them ids below the first marker
  // and break the id count at the end.
  for (int i = 0; i < SHARED_NAMESPACES; ++i) ns_names.push_back(unique("race_ns" + std::to_string(i)));

  const KSYM ns = fresh_namespace();
  const KSYM before = KSYM::use(ns, "marker_before");

  // Sized up front so that each thread writes only its own row and the results need no lock.
  std::vector<std::vector<KSYM>> got(THREADS, std::vector<KSYM>(NAMES));
  std::vector<std::vector<KSYM>> got_ns(THREADS, std::vector<KSYM>(SHARED_NAMESPACES));
  // Threads only count mismatches; the main thread checks the counts after the join. Elements of a
  // vector of int are separate objects, so threads may write neighbouring ones.
  std::vector<int> bad_reads(THREADS, 0);
  std::barrier start(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      std::vector<int> order(NAMES);
      for (int i = 0; i < NAMES; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
      // Shuffling is done before the barrier, so all threads begin interning together and overlap
      // as much as possible.
      start.arrive_and_wait();
      for (int k = 0; k < NAMES; ++k) {
        const int i = order[k];
        if (k % SHARED_NAMESPACES == 0) {
          // k reaches a multiple of 40 in 75 of the 3000 rounds, so each thread visits all 40
          // namespaces, starting at its own number: thread 3 begins with 3, 4, 5.
          const int n = (k / SHARED_NAMESPACES + t) % SHARED_NAMESPACES;
          got_ns[t][n] = KSYM::use_namespace(ns_names[n].c_str());
        }
        // A reader racing the writers sees either nothing or the final symbol.
        const KSYM seen = KSYM::get(ns, names[i].c_str());
        const KSYM sym = KSYM::use(ns, names[i].c_str());
        got[t][i] = sym;
        if ((!seen.is_null() && seen != sym) || names[i] != sym.cname() || sym.get_namespace() != ns) {
          ++bad_reads[t];
        }
      }
      for (int n = 0; n < SHARED_NAMESPACES; ++n) {
        // Fills slots the loop above did not reach. With 1000 names it would make only 25 visits
        // and leave 15 of the 40 empty.
        if (got_ns[t][n].is_null()) got_ns[t][n] = KSYM::use_namespace(ns_names[n].c_str());
      }
    });
  }
  for (std::thread& th : threads) th.join();
  const KSYM after = KSYM::use(ns, "marker_after");

  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(bad_reads[t], 0) << "thread " << t;
  std::set<std::uint32_t> ids;
  for (int i = 0; i < NAMES; ++i) {
    const KSYM sym = got[0][i];
    ASSERT_FALSE(sym.is_null());
    for (int t = 1; t < THREADS; ++t) ASSERT_EQ(got[t][i], sym) << names[i] << " thread " << t;
    ASSERT_EQ(KSYM::get(ns, names[i].c_str()), sym);
    ids.insert(sym.id());
  }
  for (int n = 0; n < SHARED_NAMESPACES; ++n) {
    const KSYM sym = got_ns[0][n];
    ASSERT_TRUE(sym.is_namespace());
    for (int t = 1; t < THREADS; ++t) ASSERT_EQ(got_ns[t][n], sym) << ns_names[n] << " thread " << t;
    ids.insert(sym.id());
  }
  // Every id between the markers belongs to exactly one of the raced names: none lost, none
  // handed out twice.
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(NAMES + SHARED_NAMESPACES));
  // The set is sorted, so its ends are the lowest and highest id. If the first marker had id 100,
  // the 3040 raced names would fill 101 to 3140 and the last marker would get 3141.
  EXPECT_EQ(*ids.begin(), before.id() + 1);
  EXPECT_EQ(*ids.rbegin() + 1, after.id());
}

// The fixed namespaces by id: the names the scoped symbols of dynamic atoms are interned under.
TEST(KSYM_FIXED_NAMESPACES, EachIdNamesItsNamespace) {
  struct ROW {
    int id;
    const char* name;
  };
  // A null name means that the id must have no text. Ids 8 and 13 sit right beside the named 7 and
  // 14, so a table shifted by one would show.
  const ROW rows[] = {{7, "CGA_PARAM"}, {14, "CGA_ENUM_DATA_VALUE"}, {0, nullptr}, {8, nullptr}, {13, nullptr}};
  for (const ROW& row : rows) {
    const char* name = ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(row.id));
    if (row.name == nullptr) {
      EXPECT_EQ(name, nullptr) << row.id;
    } else {
      EXPECT_STREQ(name, row.name) << row.id;
    }
  }
}

}  // namespace
