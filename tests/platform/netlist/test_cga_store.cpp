// The per-atom attribute store: values of every class, refusals, id-order iteration, and a long
// random edit sequence checked against a plain map.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/netlist/cga_store.h"

using platform::CGA_ATOM_ATTRS;
using platform::CGA_BITS;
using platform::CGA_KIND;
using platform::CGA_VALUE_CLASS;

namespace {

// The kinds an atom store carries.
std::vector<CGA_KIND> stored_kinds() {
  std::vector<CGA_KIND> kinds;
  for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
    const auto kind = static_cast<CGA_KIND>(k);
    if (platform::cga_value_class(kind) != CGA_VALUE_CLASS::NONE) kinds.push_back(kind);
  }
  return kinds;
}

// A value of any class, as text, so one model map can hold them all and compare them.
std::string value_text(const CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id) {
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD: {
      uint64_t word = 0;
      return attrs.get_word(kind, id, &word) ? std::to_string(word) : "-";
    }
    case CGA_VALUE_CLASS::LUTMASK: {
      unsigned inputs = 0;
      uint64_t mask = 0;
      return attrs.get_lutmask(id, &inputs, &mask) ? std::to_string(inputs) + "/" + std::to_string(mask)
                                                   : "-";
    }
    case CGA_VALUE_CLASS::TIME: {
      const auto* value = attrs.find<BIG_TIME>(kind, id);
      return value ? value->to_raw_string() : "-";
    }
    case CGA_VALUE_CLASS::STRING: {
      const auto* value = attrs.find<std::string>(kind, id);
      return value ? "s" + *value : "-";
    }
    case CGA_VALUE_CLASS::BITS: {
      const auto* value = attrs.find<CGA_BITS>(kind, id);
      if (!value) return "-";
      std::string text = "b";
      for (bool bit : *value) text += bit ? '1' : '0';
      return text;
    }
    case CGA_VALUE_CLASS::INT_VEC: {
      const auto* value = attrs.find<std::vector<int>>(kind, id);
      if (!value) return "-";
      std::string text = "i";
      for (int v : *value) text += std::to_string(v) + ",";
      return text;
    }
    case CGA_VALUE_CLASS::UINT_VEC: {
      const auto* value = attrs.find<std::vector<unsigned>>(kind, id);
      if (!value) return "-";
      std::string text = "u";
      for (unsigned v : *value) text += std::to_string(v) + ",";
      return text;
    }
    case CGA_VALUE_CLASS::STRING_VEC: {
      const auto* value = attrs.find<std::vector<std::string>>(kind, id);
      if (!value) return "-";
      std::string text = "t";
      for (const auto& v : *value) text += v + ",";
      return text;
    }
    case CGA_VALUE_CLASS::BITS_VEC: {
      const auto* value = attrs.find<std::vector<CGA_BITS>>(kind, id);
      if (!value) return "-";
      std::string text = "f";
      for (const auto& bits : *value) text += std::to_string(bits.size()) + ",";
      return text;
    }
    case CGA_VALUE_CLASS::INT_2D: {
      const auto* value = attrs.find<std::vector<std::vector<int>>>(kind, id);
      if (!value) return "-";
      std::string text = "r";
      for (const auto& row : *value) text += std::to_string(row.size()) + ",";
      return text;
    }
    case CGA_VALUE_CLASS::NONE:
      break;
  }
  return "?";
}

// Stores a value derived from `seed` in (kind, id) and returns its text.
std::string put(CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id, unsigned seed) {
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD:
      EXPECT_TRUE(attrs.set_word(kind, id, 0xFFFF0000FFFF0000ull + seed));
      break;
    case CGA_VALUE_CLASS::LUTMASK:
      EXPECT_TRUE(attrs.set_lutmask(id, seed % 7, ~uint64_t{seed}));
      break;
    case CGA_VALUE_CLASS::TIME:
      *attrs.emplace<BIG_TIME>(kind, id) = BIG_TIME(seed + 1, BIG_TIME::UNIT_PS);
      break;
    case CGA_VALUE_CLASS::STRING:
      *attrs.emplace<std::string>(kind, id) = std::string(seed % 40, 'x');
      break;
    case CGA_VALUE_CLASS::BITS:
      *attrs.emplace<CGA_BITS>(kind, id) = CGA_BITS(seed % 100, true);
      break;
    case CGA_VALUE_CLASS::INT_VEC:
      *attrs.emplace<std::vector<int>>(kind, id) = {-1, static_cast<int>(seed)};
      break;
    case CGA_VALUE_CLASS::UINT_VEC:
      *attrs.emplace<std::vector<unsigned>>(kind, id) = {seed};
      break;
    case CGA_VALUE_CLASS::STRING_VEC:
      *attrs.emplace<std::vector<std::string>>(kind, id) = {"a", std::to_string(seed)};
      break;
    case CGA_VALUE_CLASS::BITS_VEC:
      *attrs.emplace<std::vector<CGA_BITS>>(kind, id) = std::vector<CGA_BITS>(seed % 3, CGA_BITS(seed % 5));
      break;
    case CGA_VALUE_CLASS::INT_2D:
      *attrs.emplace<std::vector<std::vector<int>>>(kind, id) =
          std::vector<std::vector<int>>(seed % 4, {1, 2});
      break;
    case CGA_VALUE_CLASS::NONE:
      ADD_FAILURE();
      break;
  }
  return value_text(attrs, kind, id);
}

}  // namespace

TEST(CgaStore, EveryCarriedKindSetsGetsAndErasesAtBothEndsOfItsRange) {
  for (CGA_KIND kind : stored_kinds()) {
    SCOPED_TRACE(platform::cga_kind_enum_name(kind));
    CGA_ATOM_ATTRS attrs;
    const int last = platform::cga_kind_size(kind) - 1;
    const std::string last_text = put(attrs, kind, last, 4);
    const std::string first_text = put(attrs, kind, 0, 3);  // the same id when the kind has one
    EXPECT_NE(first_text, "-");
    EXPECT_EQ(value_text(attrs, kind, 0), first_text);
    if (last != 0) {
      EXPECT_EQ(value_text(attrs, kind, last), last_text);
    }
    EXPECT_EQ(attrs.count(kind), last == 0 ? 1u : 2u);
    // Overwriting keeps one entry.
    const std::string again = put(attrs, kind, 0, 5);
    EXPECT_EQ(value_text(attrs, kind, 0), again);
    EXPECT_TRUE(attrs.erase(kind, 0));
    EXPECT_FALSE(attrs.contains(kind, 0));
    EXPECT_FALSE(attrs.erase(kind, 0));
    EXPECT_EQ(value_text(attrs, kind, 0), "-");
    if (last != 0) {
      EXPECT_EQ(value_text(attrs, kind, last), last_text);
    }
  }
}

TEST(CgaStore, MissingValuesLeaveTheOutValuesAlone) {
  CGA_ATOM_ATTRS attrs;
  attrs.set_word(platform::CGA_KIND_BOOL, 7, 1);  // a neighbour of the ids asked
  uint64_t word = 42;
  EXPECT_FALSE(attrs.get_word(platform::CGA_KIND_BOOL, 8, &word));
  EXPECT_FALSE(attrs.get_word(platform::CGA_KIND_INT, 7, &word));  // same id, other kind
  EXPECT_FALSE(attrs.get_word(platform::CGA_KIND_BOOL, -1, &word));
  EXPECT_FALSE(attrs.get_word(platform::CGA_KIND_STRING, 7, &word));  // not a word kind
  EXPECT_EQ(word, 42u);
  unsigned inputs = 9;
  uint64_t mask = 9;
  EXPECT_FALSE(attrs.get_lutmask(0, &inputs, &mask));
  EXPECT_EQ(inputs, 9u);
  EXPECT_EQ(mask, 9u);
  EXPECT_EQ(attrs.find<std::string>(platform::CGA_KIND_STRING, 7), nullptr);
}

TEST(CgaStore, RefusesIdsOutsideTheRangeAndValuesOfAnotherClass) {
  CGA_ATOM_ATTRS attrs;
  EXPECT_FALSE(attrs.set_word(platform::CGA_KIND_BOOL, CGA_BOOL_DATA_MAX, 1));
  EXPECT_FALSE(attrs.set_word(platform::CGA_KIND_BOOL, -1, 1));
  EXPECT_FALSE(attrs.set_word(platform::CGA_KIND_COUNT, 0, 1));
  EXPECT_FALSE(attrs.set_word(platform::CGA_KIND_OBJECT, 0, 1));  // a kind the store does not carry
  EXPECT_FALSE(attrs.set_word(platform::CGA_KIND_STRING, 0, 1));
  EXPECT_FALSE(attrs.set_lutmask(CGA_LUTMASK_DATA_MAX, 6, 0));
  EXPECT_FALSE(attrs.set_lutmask(0, CGA_ATOM_ATTRS::kMaxLutmaskInputs + 1, 0));
  EXPECT_EQ(attrs.emplace<std::string>(platform::CGA_KIND_BOOL, 0), nullptr);
  EXPECT_EQ(attrs.emplace<std::vector<int>>(platform::CGA_KIND_UINT_VEC, 0), nullptr);
  EXPECT_EQ(attrs.emplace<CGA_BITS>(platform::CGA_KIND_BITVEC, CGA_BITVEC_DATA_MAX), nullptr);
  EXPECT_TRUE(attrs.empty());
  EXPECT_EQ(attrs.heap_bytes(), 0u);
  // A value of the right class is not found through another type.
  *attrs.emplace<std::vector<int>>(platform::CGA_KIND_ENUM_VEC, 1) = {4};
  EXPECT_EQ(attrs.find<std::vector<unsigned>>(platform::CGA_KIND_ENUM_VEC, 1), nullptr);
  ASSERT_NE(attrs.find<std::vector<int>>(platform::CGA_KIND_ENUM_VEC, 1), nullptr);
}

TEST(CgaStore, IdsComeInIncreasingOrderWhateverTheWriteOrder) {
  CGA_ATOM_ATTRS attrs;
  const std::vector<int> bool_ids = {1260, 5, 625, 0, 19, 656, 1178};
  const std::vector<int> enum_ids = {57521, 15, 240, 57355};
  for (size_t i = 0; i < bool_ids.size(); ++i) {
    attrs.set_word(platform::CGA_KIND_BOOL, bool_ids[i], i);
    if (i < enum_ids.size()) attrs.set_word(platform::CGA_KIND_ENUM, enum_ids[i], i);
  }
  *attrs.emplace<std::string>(platform::CGA_KIND_STRING, 33) = "Q";
  EXPECT_EQ(attrs.ids(platform::CGA_KIND_BOOL), (std::vector<int>{0, 5, 19, 625, 656, 1178, 1260}));
  EXPECT_EQ(attrs.ids(platform::CGA_KIND_ENUM), (std::vector<int>{15, 240, 57355, 57521}));
  EXPECT_EQ(attrs.ids(platform::CGA_KIND_INT), std::vector<int>{});
  EXPECT_EQ(attrs.count(platform::CGA_KIND_BOOL), 7u);
  EXPECT_EQ(attrs.size(), 12u);
  // The cursor walk: never crosses into another kind, ends with -1.
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_BOOL, 1178), 1260);
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_BOOL, 1260), -1);
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_ENUM, -1), 15);
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_ENUM, 57521), -1);
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_STRING, 33), -1);
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_BOOL, 2147483647), -1);
  EXPECT_EQ(attrs.next_id(platform::CGA_KIND_BOOL, -100), 0);
  // The walk over every value: each once, sorted by kind, then id.
  std::vector<std::pair<int, int>> expected = {{platform::CGA_KIND_STRING, 33}};
  for (int id : bool_ids) expected.emplace_back(platform::CGA_KIND_BOOL, id);
  for (int id : enum_ids) expected.emplace_back(platform::CGA_KIND_ENUM, id);
  std::sort(expected.begin(), expected.end());
  std::vector<std::pair<int, int>> walked;
  for (const CGA_ATOM_ATTRS::ENTRY entry : attrs) walked.emplace_back(entry.kind(), entry.id());
  EXPECT_EQ(walked, expected);
  attrs.erase(platform::CGA_KIND_BOOL, 19);
  attrs.erase(platform::CGA_KIND_BOOL, 0);
  EXPECT_EQ(attrs.ids(platform::CGA_KIND_BOOL), (std::vector<int>{5, 625, 656, 1178, 1260}));
}

// Growth, shrinking and the moving of boxes when one is erased, against a plain map.
TEST(CgaStore, RandomEditsAgreeWithAPlainMap) {
  const std::vector<CGA_KIND> kinds = stored_kinds();
  std::mt19937 random(20240611);
  CGA_ATOM_ATTRS attrs;
  std::map<std::pair<int, int>, std::string> model;
  for (int step = 0; step < 6000; ++step) {
    const CGA_KIND kind = kinds[random() % kinds.size()];
    // Few ids per kind, so that overwrites and erasures of present values are common.
    const int id = static_cast<int>(random() % std::min(platform::cga_kind_size(kind), 12));
    if (random() % 3 == 0) {
      EXPECT_EQ(attrs.erase(kind, id), model.erase({kind, id}) == 1);
    } else {
      model[{kind, id}] = put(attrs, kind, id, static_cast<unsigned>(random()));
    }
    if (step % 200 == 0 || step > 5900) {
      ASSERT_EQ(attrs.size(), model.size()) << step;
      for (const auto& [key, text] : model) {
        ASSERT_EQ(value_text(attrs, static_cast<CGA_KIND>(key.first), key.second), text) << step;
      }
      for (CGA_KIND k : kinds) {
        std::vector<int> expected;
        for (const auto& entry : model) {
          if (entry.first.first == k) expected.push_back(entry.first.second);
        }
        ASSERT_EQ(attrs.ids(k), expected) << step;
      }
    }
  }
  // Emptying the store by erasing gives back every allocation.
  for (const auto& entry : model) attrs.erase(static_cast<CGA_KIND>(entry.first.first), entry.first.second);
  EXPECT_TRUE(attrs.empty());
  EXPECT_EQ(attrs.heap_bytes(), 0u);
}

TEST(CgaStore, CopiesAreDeepAndMovesLeaveAnEmptyStore) {
  CGA_ATOM_ATTRS original;
  original.set_word(platform::CGA_KIND_INT, 429, 7);
  *original.emplace<std::string>(platform::CGA_KIND_STRING, 41) = "DATAA";
  *original.emplace<CGA_BITS>(platform::CGA_KIND_BITVEC, 0) = {true, false, true};
  CGA_ATOM_ATTRS copy(original);
  *copy.emplace<std::string>(platform::CGA_KIND_STRING, 41) = "DATAB";
  copy.erase(platform::CGA_KIND_BITVEC, 0);
  copy.set_word(platform::CGA_KIND_INT, 429, 8);
  EXPECT_EQ(*original.find<std::string>(platform::CGA_KIND_STRING, 41), "DATAA");
  EXPECT_EQ(original.find<CGA_BITS>(platform::CGA_KIND_BITVEC, 0)->size(), 3u);
  EXPECT_EQ(value_text(original, platform::CGA_KIND_INT, 429), "7");
  EXPECT_EQ(*copy.find<std::string>(platform::CGA_KIND_STRING, 41), "DATAB");

  copy = original;
  EXPECT_EQ(*copy.find<std::string>(platform::CGA_KIND_STRING, 41), "DATAA");
  CGA_ATOM_ATTRS moved(std::move(copy));
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from store is empty and usable
  EXPECT_FALSE(copy.contains(platform::CGA_KIND_INT, 429));
  copy.set_word(platform::CGA_KIND_INT, 1, 1);
  EXPECT_EQ(copy.size(), 1u);
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.heap_bytes(), 0u);
}

// A LUT atom's usual attributes: one LUT mask, held inside the store (which sits inside the atom)
// with nothing on the heap. A second entry moves the entries to the heap; erasing back down to one
// word entry comes back inside, and copies and moves carry the entries in either form.
TEST(CgaStore, OneMaskStaysInsideAndMoreEntriesSpillAndComeBack) {
  static_assert(sizeof(CGA_ATOM_ATTRS) == 16);
  constexpr uint64_t kMask = 0x8888888888888888ull;
  unsigned inputs = 0;
  uint64_t mask = 0;
  auto has_mask = [&](const CGA_ATOM_ATTRS& attrs) {
    return attrs.get_lutmask(CGA_LUTMASK_LUT_MASK, &inputs, &mask) && inputs == 6 && mask == kMask;
  };

  CGA_ATOM_ATTRS small;
  ASSERT_TRUE(small.set_lutmask(CGA_LUTMASK_LUT_MASK, 6, kMask));
  EXPECT_EQ(small.heap_bytes(), 0u);
  EXPECT_TRUE(has_mask(small));
  // Near misses of the one entry: another id of its kind, its id in another kind.
  EXPECT_FALSE(small.contains(platform::CGA_KIND_LUTMASK, CGA_LUTMASK_LUT_MASK + 1));
  EXPECT_FALSE(small.contains(platform::CGA_KIND_BOOL, CGA_LUTMASK_LUT_MASK));
  EXPECT_EQ(small.count(platform::CGA_KIND_LUTMASK), 1u);
  EXPECT_EQ(small.count(platform::CGA_KIND_BOOL), 0u);
  EXPECT_EQ(small.next_id(platform::CGA_KIND_LUTMASK, -1), CGA_LUTMASK_LUT_MASK);
  EXPECT_EQ(small.next_id(platform::CGA_KIND_LUTMASK, CGA_LUTMASK_LUT_MASK), -1);
  // Rewriting the mask in place keeps one entry inside.
  ASSERT_TRUE(small.set_lutmask(CGA_LUTMASK_LUT_MASK, 4, 0x1234));
  EXPECT_TRUE(small.get_lutmask(CGA_LUTMASK_LUT_MASK, &inputs, &mask));
  EXPECT_EQ(inputs, 4u);
  EXPECT_EQ(mask, 0x1234u);
  ASSERT_TRUE(small.set_lutmask(CGA_LUTMASK_LUT_MASK, 6, kMask));
  EXPECT_EQ(small.size(), 1u);

  CGA_ATOM_ATTRS copy(small);
  CGA_ATOM_ATTRS moved(std::move(small));
  EXPECT_TRUE(has_mask(copy));
  EXPECT_TRUE(has_mask(moved));
  EXPECT_TRUE(small.empty());  // NOLINT(bugprone-use-after-move): a moved-from store is empty and usable

  // A flag before the mask in (kind, id) order, then one after: the mask keeps its value through
  // both moves of the entries.
  ASSERT_TRUE(moved.set_word(platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH, 1));
  EXPECT_GT(moved.heap_bytes(), 0u);
  ASSERT_TRUE(moved.set_word(platform::CGA_KIND_BOOL, CGA_BOOL_SLM_PAIR_BLOCK, 0));
  EXPECT_TRUE(has_mask(moved));
  CGA_ATOM_ATTRS spilled_copy(moved);
  copy = spilled_copy;  // a store inside takes a spilled one
  for (const CGA_ATOM_ATTRS* each : {&moved, &spilled_copy, &copy}) {
    EXPECT_EQ(each->size(), 3u);
    EXPECT_TRUE(has_mask(*each));
    uint64_t word = 9;
    EXPECT_TRUE(each->get_word(platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH, &word));
    EXPECT_EQ(word, 1u);
  }
  ASSERT_TRUE(moved.erase(platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH));
  ASSERT_TRUE(moved.erase(platform::CGA_KIND_BOOL, CGA_BOOL_SLM_PAIR_BLOCK));
  EXPECT_EQ(moved.heap_bytes(), 0u);
  EXPECT_TRUE(has_mask(moved));
  EXPECT_EQ(moved.count(platform::CGA_KIND_BOOL), 0u);
  // A spilled store takes one held inside, and the other way round.
  spilled_copy = moved;
  EXPECT_EQ(spilled_copy.heap_bytes(), 0u);
  EXPECT_TRUE(has_mask(spilled_copy));
  moved = std::move(copy);
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_TRUE(has_mask(moved));
}

// A boxed value always lives on the heap, even alone; erasing the last value frees everything, and
// a word entry left beside a box stays on the heap until the box goes.
TEST(CgaStore, BoxedValuesLiveOnTheHeapUntilErased) {
  CGA_ATOM_ATTRS attrs;
  *attrs.emplace<std::string>(platform::CGA_KIND_STRING, 3) = "a text longer than the short-string buffer";
  EXPECT_GT(attrs.heap_bytes(), 0u);
  ASSERT_TRUE(attrs.set_word(platform::CGA_KIND_INT, 1, 5));
  ASSERT_TRUE(attrs.erase(platform::CGA_KIND_STRING, 3));
  EXPECT_EQ(attrs.heap_bytes(), 0u);
  uint64_t word = 0;
  EXPECT_TRUE(attrs.get_word(platform::CGA_KIND_INT, 1, &word));
  EXPECT_EQ(word, 5u);
  *attrs.emplace<std::string>(platform::CGA_KIND_STRING, 3) = "again";
  ASSERT_TRUE(attrs.erase(platform::CGA_KIND_INT, 1));
  EXPECT_EQ(*attrs.find<std::string>(platform::CGA_KIND_STRING, 3), "again");
  ASSERT_TRUE(attrs.erase(platform::CGA_KIND_STRING, 3));
  EXPECT_TRUE(attrs.empty());
  EXPECT_EQ(attrs.heap_bytes(), 0u);
}

// The walk over every value gives each set (kind, id) once, in (kind, id) order, with the value the
// typed getters give; for a store in either form.
TEST(CgaStore, TheWalkGivesEveryValueInOrder) {
  std::mt19937 random(7);
  const std::vector<CGA_KIND> kinds = stored_kinds();
  for (int size : {0, 1, 2, 5, 40}) {
    SCOPED_TRACE(size);
    CGA_ATOM_ATTRS attrs;
    std::map<std::pair<int, int>, std::string> model;
    while (static_cast<int>(model.size()) < size) {
      // The one-entry case must be a word kind to test the inside form; the rest are any kind.
      const CGA_KIND kind = size == 1 ? platform::CGA_KIND_LUTMASK : kinds[random() % kinds.size()];
      const int id = static_cast<int>(random() % static_cast<unsigned>(platform::cga_kind_size(kind)));
      model[{kind, id}] = put(attrs, kind, id, static_cast<unsigned>(random()));
    }
    if (size == 1) {
      EXPECT_EQ(attrs.heap_bytes(), 0u);
    }
    auto it = model.begin();
    for (const CGA_ATOM_ATTRS::ENTRY entry : attrs) {
      ASSERT_NE(it, model.end());
      EXPECT_EQ(entry.kind(), it->first.first);
      EXPECT_EQ(entry.id(), it->first.second);
      EXPECT_EQ(entry.value_class(), platform::cga_value_class(entry.kind()));
      switch (entry.value_class()) {
        case CGA_VALUE_CLASS::WORD:
          EXPECT_EQ(std::to_string(entry.word()), it->second);
          break;
        case CGA_VALUE_CLASS::LUTMASK:
          EXPECT_EQ(std::to_string(entry.lutmask_inputs()) + "/" + std::to_string(entry.word()), it->second);
          break;
        case CGA_VALUE_CLASS::STRING:
          ASSERT_NE(entry.get<std::string>(), nullptr);
          EXPECT_EQ("s" + *entry.get<std::string>(), it->second);
          EXPECT_EQ(entry.get<std::vector<int>>(), nullptr);
          break;
        default:
          EXPECT_EQ(entry.word(), 0u);
          EXPECT_EQ(entry.lutmask_inputs(), 0u);
          EXPECT_EQ(value_text(attrs, entry.kind(), entry.id()), it->second);
          break;
      }
      ++it;
    }
    EXPECT_EQ(it, model.end());
  }
}
