// Object parameters: compared field by field, each differing field reported with its values and the
// parameter once more with the objects' types; object-pointer fields are not comparable.

#include <functional>

#include "compare_fixture.h"
#include "platform/catalog/cga_translators.h"
#include "platform/netlist/cga_object.h"

namespace cut_compare_test {
namespace {

class OBJECT_TEST : public COMPARE_TEST {
 protected:
  static std::string name_of(CGA_OBJECT_DATA_ENUM id) {
    return ktl_get_translator<CGA_OBJECT_DATA_ENUM>().get_user_string(id);
  }
  template <class E>
  static std::string field_name(E id) {
    return ktl_get_translator<E>().get_user_string(id);
  }
  CDB_ATOM_NODE* with_object(const std::string& name, const CGA_OBJECT& object) {
    CDB_ATOM_NODE* atom = m_b.lut(name, 1);
    EXPECT_TRUE(cga()->set_object_data(atom, k_id, object));
    return atom;
  }
  static constexpr CGA_OBJECT_DATA_ENUM k_id = CGA_OBJECT_DATA_ENUM(1);
};

CGA_OBJECT object(int type, int value, double scale) {
  CGA_OBJECT o(type);
  o.set_int_data(CGA_OBJECT_INT_DATA_ENUM(4), value);
  o.set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(2), scale);
  return o;
}

TEST_F(OBJECT_TEST, ObjectsAreComparedFieldByField) {
  const CUT_COMPARE_ATOMS cmp;
  CDB_ATOM_NODE* a = with_object("a", object(2, 17, 1.5));
  CDB_ATOM_NODE* b = with_object("b", object(2, 17, 1.5));
  CDB_ATOM_NODE* c = with_object("c", object(2, 18, 2.5));
  CDB_ATOM_NODE* none = m_b.lut("none", 1);
  EXPECT_TRUE(run(cmp, {a, b}).result);

  RUN r = run(cmp, {a, c}, CUT_COMPARE_CHECK_PARAMETERS);
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         param_error(field_name(CGA_OBJECT_FLOAT_DATA_ENUM(2))), param_info(a, "1.500000"),
                         param_info(c, "2.500000"), param_error(field_name(CGA_OBJECT_INT_DATA_ENUM(4))),
                         param_info(a, "17"), param_info(c, "18"), param_error(name_of(k_id)),
                         param_info(a, "object type 2"), param_info(c, "object type 2")}));

  RUN missing = run(cmp, {a, none}, CUT_COMPARE_CHECK_PARAMETERS);
  EXPECT_EQ(missing.lines, (std::vector<std::string>{param_error(name_of(k_id)), param_info(a, "object type 2"),
                                                      param_info(none, "(no value)")}));
  // Objects of other types with the same fields differ in the parameter only.
  CDB_ATOM_NODE* d = with_object("d", object(3, 17, 1.5));
  RUN types = run(cmp, {a, d}, CUT_COMPARE_CHECK_PARAMETERS);
  EXPECT_EQ(types.lines, (std::vector<std::string>{param_error(name_of(k_id)), param_info(a, "object type 2"),
                                                    param_info(d, "object type 3")}));
  EXPECT_FALSE(quiet(cmp, {a, c}));
}

// One field of each kind that alone differs makes the objects differ, with and without a messenger,
// and is named in the first error.
TEST_F(OBJECT_TEST, AFieldOfAnyKindThatAloneDiffersMakesTheObjectsDiffer) {
  struct CASE {
    const char* kind;
    std::function<void(CGA_OBJECT*, int)> set;
    std::string name;
  };
  const CASE cases[] = {
      {"bool", [](CGA_OBJECT* o, int v) { o->set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM(0), v != 0); },
       field_name(CGA_OBJECT_BOOL_DATA_ENUM(0))},
      {"enum", [](CGA_OBJECT* o, int v) { o->set_enum_data(CGA_OBJECT_ENUM_DATA_ENUM(0), v); },
       field_name(CGA_OBJECT_ENUM_DATA_ENUM(0))},
      {"enum vector", [](CGA_OBJECT* o, int v) { o->set_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM(0), {1, v}); },
       field_name(CGA_OBJECT_ENUM_VEC_DATA_ENUM(0))},
      {"float", [](CGA_OBJECT* o, int v) { o->set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM(0), v + 0.5); },
       field_name(CGA_OBJECT_FLOAT_DATA_ENUM(0))},
      {"hdbid", [](CGA_OBJECT* o, int v) { o->set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM(0), v); },
       field_name(CGA_OBJECT_HDBID_DATA_ENUM(0))},
      {"int vector", [](CGA_OBJECT* o, int v) { o->set_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM(0), {v}); },
       field_name(CGA_OBJECT_INT_VEC_DATA_ENUM(0))},
      {"string", [](CGA_OBJECT* o, int v) { o->set_string_data(CGA_OBJECT_STRING_DATA_ENUM(0), std::to_string(v)); },
       field_name(CGA_OBJECT_STRING_DATA_ENUM(0))},
      {"unsigned", [](CGA_OBJECT* o, int v) { o->set_uint_data(CGA_OBJECT_UINT_DATA_ENUM(0), static_cast<unsigned>(v)); },
       field_name(CGA_OBJECT_UINT_DATA_ENUM(0))},
  };
  const CUT_COMPARE_ATOMS cmp;
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.kind);
    CGA_OBJECT first(2), second(2);
    c.set(&first, 0);
    c.set(&second, 1);
    CDB_ATOM_NODE* a = with_object("a" + std::to_string(n), first);
    CDB_ATOM_NODE* b = with_object("b" + std::to_string(n++), second);
    EXPECT_FALSE(quiet(cmp, {a, b}, CUT_COMPARE_CHECK_PARAMETERS));
    RUN r = run(cmp, {a, b}, CUT_COMPARE_CHECK_PARAMETERS);
    EXPECT_FALSE(r.result);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines[0], param_error(c.name));
  }
}

// A field that only one of the two objects holds is a difference, shown as "(no value)" on the
// side that lacks it, whichever side that is; the fields both hold alike are not reported.
TEST_F(OBJECT_TEST, AFieldHeldByOneObjectOnlyIsADifference) {
  const CUT_COMPARE_ATOMS cmp;
  const std::string name = field_name(CGA_OBJECT_INT_DATA_ENUM(7));
  CGA_OBJECT held = object(2, 17, 1.5);
  held.set_int_data(CGA_OBJECT_INT_DATA_ENUM(7), 3);
  for (const bool first_holds : {true, false}) {
    SCOPED_TRACE(first_holds ? "the first holds it" : "the second holds it");
    const std::string n = first_holds ? "1" : "2";
    CDB_ATOM_NODE* a = with_object("a" + n, first_holds ? held : object(2, 17, 1.5));
    CDB_ATOM_NODE* b = with_object("b" + n, first_holds ? object(2, 17, 1.5) : held);
    EXPECT_FALSE(quiet(cmp, {a, b}, CUT_COMPARE_CHECK_PARAMETERS));
    RUN r = run(cmp, {a, b}, CUT_COMPARE_CHECK_PARAMETERS);
    ASSERT_GE(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], param_error(name));
    EXPECT_EQ(r.lines[1], param_info(a, first_holds ? "3" : "(no value)"));
    EXPECT_EQ(r.lines[2], param_info(b, first_holds ? "(no value)" : "3"));
    EXPECT_EQ(r.lines.size(), 6u);  // and the parameter itself, with both objects' types
  }
}

TEST_F(OBJECT_TEST, ObjectPointerFieldsAreLeftOutOrADifference) {
  CGA_OBJECT inner(5);
  CGA_OBJECT with_a = object(2, 17, 1.5);
  with_a.set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM(1), inner);
  CGA_OBJECT with_b = object(2, 17, 1.5);
  inner.set_int_data(CGA_OBJECT_INT_DATA_ENUM(0), 9);
  with_b.set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM(1), inner);
  CDB_ATOM_NODE* a = with_object("a", with_a);
  CDB_ATOM_NODE* b = with_object("b", with_b);
  // The base does not look into them.
  EXPECT_TRUE(run(CUT_COMPARE_ATOMS(), {a, b}).result);
  // A subclass that wants them compared gets a difference it can see, not a stopped process.
  struct WANTS_POINTERS : CUT_COMPARE_ATOMS {
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_OBJECT_OBJPTR_DATA_ENUM) const override { return true; }
  };
  RUN r = run(WANTS_POINTERS(), {a, b}, CUT_COMPARE_CHECK_PARAMETERS);
  EXPECT_FALSE(r.result);
  ASSERT_GE(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], param_error(field_name(CGA_OBJECT_OBJPTR_DATA_ENUM(1))));
  EXPECT_EQ(r.lines[1], param_info(a, "(cannot be compared)"));
}

}  // namespace
}  // namespace cut_compare_test
