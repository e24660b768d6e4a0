// The netlist snapshot file's reader: what each key, value and end of an object or array means,
// checked where it is read. The parser that produces these events is driven by cdb_netlist_file.cpp.
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/netlist/cdb_atom_latch_info.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_netlist_file_reader.h"

namespace platform::cdb_file::reader {

// ---- keys

bool NETLIST_HANDLER::key(std::string_view text) {
  // The frame's context decides how a key is read. Contexts with a fixed set of keys look the text
  // up in a table, break out of the switch and share the checks below it. Those whose keys are
  // data (delay kinds, attribute kinds, parameter names, attribute names) check the key and return
  // inside their case. Either way the key is remembered, mostly in the frame, for the call of
  // value() that follows.
  FRAME& f = top();
  FIELD field = F_NONE;
  const char* where = "";
  switch (f.ctx) {
    case CTX::TOP:
      field = m_top_keys.find(text);
      where = " at the top";
      break;
    case CTX::NETLIST:
      field = m_netlist_keys.find(text);
      where = " in a netlist";
      break;
    case CTX::ATOM:
      field = m_atom_keys.find(text);
      where = " in an atom";
      // Reading "child" already builds the atom from the fields seen so far (see F_CHILD in
      // atom_value), so a key after it would come too late to have an effect.
      if (f.seen & bit(F_CHILD)) return fail(std::string("\"child\" must be the last key of an atom"));
      break;
    case CTX::IOPTS:
      field = m_iopt_keys.find(text);
      where = " in input term options";
      break;
    case CTX::OOPTS:
      field = m_oopt_keys.find(text);
      where = " in output term options";
      break;
    case CTX::DELAY: {
      int kind = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
      // from_chars stops at the first character it cannot use, so the end is compared too: "12x"
      // parses as 12 but leaves "x" over and is refused. A minus sign is accepted, a plus sign or
      // a leading space is not.
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return fail_with([&] { return "delay chain kind " + quoted(text) + " is not an integer"; });
      }
      const uint32_t slot = current_slot(T_IN);
      // The delays of all input terms of the atom lie in one list, so the slot is compared as well
      // as the kind. The user's mark is not compared: a kind given in "delay" cannot be given
      // again in "user_delay" of the same term.
      for (const DELAY& d : rec().delays) {
        if (d.slot == slot && d.kind == kind)
          return fail_with([&] { return "delay chain kind " + quoted(text) + " given twice"; });
      }
      // The kind waits in the frame until value() stores it together with the chain index.
      f.id = kind;
      return true;
    }
    case CTX::ATTRS: {
      CGA_KIND kind{};
      if (!platform::cga_kind_from_text(text, &kind))
        return fail_with([&] { return "unknown attribute kind " + quoted(text); });
      if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE) {
        return fail_with([&] { return "attribute kind " + quoted(text) + " is not kept on atoms"; });
      }
      // In this context `seen` holds one bit per attribute kind, not per FIELD as in the contexts
      // with fixed keys. The shift is defined only while kind numbers stay below 64.
      if (f.seen & (uint64_t{1} << kind))
        return fail_with([&] { return "attribute kind " + quoted(text) + " given twice"; });
      f.seen |= uint64_t{1} << kind;
      f.kind = kind;
      return true;
    }
    case CTX::PARAMS:
      // The name goes into the atom's parameter list at once; value() then finds it as the last
      // entry and adds its value.
      switch (add_param_name(rec(), text, m_lookup)) {
        case PARAM_CHECK::OK:
          return true;
        case PARAM_CHECK::BAD_TEXT:
          return fail("\"params\": a parameter name is empty or holds a NUL byte");
        case PARAM_CHECK::TWICE:
          return fail_with([&] { return "parameter " + quoted(text) + " given twice"; });
        case PARAM_CHECK::ORDER:
          return fail_with(
              [&] { return "parameter " + quoted(text) + " out of order (names go in ascending order)"; });
      }
      return false;
    case CTX::ATTR_KIND: {
      // `f.kind` was set when the object of this kind was opened. An unknown name shows up as an
      // id outside the kind's range, so the range test must come before the calls that take the id
      // for valid.
      const int id = platform::cga_id_from_name(f.kind, text);
      if (!platform::cga_id_in_range(f.kind, id)) {
        return fail_with([&] {
          return "unknown attribute " + quoted(text) + " of kind \"" + attr_kind_word(f.kind) + "\"";
        });
      }
      if (!platform::cga_is_persistent(f.kind, id))
        return fail_with([&] { return "attribute " + quoted(text) + " is not saved"; });
      // The atom's own attributes serve as the record of names already seen, since ids have no
      // bits in `seen`. This works because a value is stored before the next key arrives;
      // lookup-table masks and times are stored at the end of their array, which is still early
      // enough.
      if (rec().attrs->contains(f.kind, id))
        return fail_with([&] { return "attribute " + quoted(text) + " given twice"; });
      f.id = id;
      return true;
    }
    default:
      return fail_with([&] { return "unexpected key " + quoted(text); });
  }
  if (field == F_NONE) return fail_with([&] { return "unknown key " + quoted(text) + where; });
  if (f.seen & bit(field)) return fail_with([&] { return "key " + quoted(text) + " given twice"; });
  // The complement leaves a bit set for each of the two keys not yet seen, so one missing key is
  // enough to fail. As their values are checked when read, a document of another format or version
  // is refused before its atoms are looked at.
  if (f.ctx == CTX::TOP && field == F_NETLIST && (~f.seen & (bit(F_FORMAT) | bit(F_VERSION)))) {
    return fail("\"netlist\" must follow \"format\" and \"version\"");
  }
  // Of the netlist's other keys, "flatten", "modifiable" and "name_id" may come after "atoms",
  // because they are applied when the netlist's object ends.
  if (f.ctx == CTX::NETLIST && field == F_ATOMS && !(f.seen & bit(F_NAME))) {
    return fail("\"atoms\" must follow \"name\"");
  }
  // `seen` serves the checks for repeated and missing keys, `field` tells the value handlers which
  // key the next value belongs to.
  f.seen |= bit(field);
  f.field = field;
  // Some faults of an atom can be judged only after a key's value has been read, or with other
  // keys known. The position of the key is kept so that such an error can point at it, as fail_at
  // does for "child".
  if (f.ctx == CTX::ATOM) {
    ATOM_REC& r = rec();
    switch (field) {
      case F_TYPE:
        r.at_type = here();
        break;
      case F_MODE:
        r.at_mode = here();
        break;
      case F_PARAMS:
        r.at_params = here();
        break;
      case F_PLL:
        r.at_pll = here();
        break;
      case F_ATTRS:
        r.at_attrs = here();
        break;
      case F_BOUNDARY:
        r.at_boundary = here();
        break;
      case F_IN:
        r.at_in = here();
        break;
      case F_OUT:
        r.at_out = here();
        break;
      case F_EXTRA:
        r.at_extra = here();
        break;
      case F_CHILD:
        r.at_child = here();
        break;
      default:
        break;
    }
  }
  return true;
}

// ---- values

bool NETLIST_HANDLER::value(const VALUE& v) {
  // Values go by the context of the innermost open object or array. A value that opens a nested
  // one pushes a new frame, and the events that follow belong to that frame until its end pops it.
  FRAME& f = top();
  switch (f.ctx) {
    case CTX::DOC:
      if (v.kind != VALUE::OBJECT) return wrong(v, "the document", "an object");
      push(CTX::TOP);
      return true;
    case CTX::TOP:
      return top_value(f, v);
    case CTX::NETLIST:
      return netlist_value(f, v);
    case CTX::ATOM:
      return atom_value(f, v);
    case CTX::IOPTS:
      return iopt_value(f, v);
    case CTX::OOPTS:
      return oopt_value(f, v);
    case CTX::ATTR_KIND:
      return attr_value(f, v);
    case CTX::PARAMS: {
      // key() appended this name just before, so the last parameter is the one the value belongs
      // to.
      const char* name = rec().params.back().first.cname();
      if (v.kind != VALUE::STRING) return wrong(v, "parameter " + quoted(name), "a value name");
      if (set_param_value(rec(), v.text, m_lookup) != PARAM_CHECK::OK) {
        return fail_with(
            [&] { return "parameter " + quoted(name) + ": the value is empty or holds a NUL byte"; });
      }
      return true;
    }
    case CTX::DELAY: {
      int64_t index = 0;
      if (!integer(v, "delay chain index", 0, std::numeric_limits<int>::max(), &index)) return false;
      // `f.id` is the kind read by key(). `f.a` is nonzero only when the frame was opened by
      // "user_delay".
      rec().delays.push_back({current_slot(T_IN), f.id, static_cast<int>(index), f.a != 0});
      return true;
    }
    case CTX::ATTRS: {
      // Copied before push(), which adds a frame: the code then does not depend on `f` staying
      // valid.
      const CGA_KIND kind = f.kind;
      if (v.kind != VALUE::OBJECT)
        return wrong(v, std::string("attribute kind \"") + attr_kind_word(kind) + "\"", "an object");
      push(CTX::ATTR_KIND).kind = kind;
      return true;
    }
    case CTX::DONE:
      return fail("text after the end of the document");
    case CTX::TERMS:
      return terms_element(f, v);
    case CTX::TERM:
      return term_element(f, v);
    case CTX::FANOUT:
      return fanout_element(f, v);
    case CTX::FANOUT_ENTRY:
      return fanout_entry_element(f, v);
    default:
      // Left for element() are the arrays of atoms, atom bits, pairs, usages and attribute values.
      // Contexts that cannot hold a value end there as an error.
      return element(f, v);
  }
}

bool NETLIST_HANDLER::top_value(FRAME& f, const VALUE& v) {
  switch (f.field) {
    case F_FORMAT:
      if (v.kind != VALUE::STRING) return wrong(v, "\"format\"", "a string");
      if (v.text != platform::k_cdb_netlist_format) {
        return fail_with([&] {
          return "not a netlist snapshot: \"format\" is " + quoted(v.text) + ", expected \"" +
                 std::string(platform::k_cdb_netlist_format) + "\"";
        });
      }
      return true;
    case F_VERSION: {
      if (v.kind != VALUE::INTEGER) return wrong(v, "\"version\"", "an integer");
      // The sign is tested apart from the magnitude, since -1 and 1 share the magnitude 1. The
      // version must match exactly; older and newer ones are both refused.
      if (v.negative || v.magnitude != static_cast<uint64_t>(platform::k_cdb_netlist_version)) {
        return fail_with([&] {
          return "unsupported version " + v.number_text() + " (this reader knows version " +
                 std::to_string(platform::k_cdb_netlist_version) + ")";
        });
      }
      return true;
    }
    case F_NETLIST:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"netlist\"", "an object");
      // The record must exist before the frame is pushed, as netlist_value() works on the last
      // record of the stack. A blackbox's child netlist is stacked on top of its parent's record
      // in the same way.
      m_netlists.emplace_back();
      push(CTX::NETLIST);
      return true;
    default:
      return fail("unexpected value");
  }
}

// Plain settings are kept in the record here and handed to the netlist in end_object(), so their
// order among the keys does not matter.
bool NETLIST_HANDLER::netlist_value(FRAME& f, const VALUE& v) {
  NETLIST_REC& nl = m_netlists.back();
  int64_t n = 0;
  switch (f.field) {
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      nl.name.assign(v.text);
      return true;
    case F_NAME_ID:
      if (!integer(v, "\"name_id\"", 0, 0xFFFFFFFF, &n)) return false;
      nl.name_id = static_cast<uint32_t>(n);
      return true;
    case F_FLATTEN:
      if (!integer(v, "\"flatten\"", 0, 0xFFFFFFFF, &n)) return false;
      nl.flatten = static_cast<uint32_t>(n);
      return true;
    case F_MODIFIABLE:
      return flag(v, "\"modifiable\"", &nl.modifiable);
    case F_ATOMS:
      if (v.kind != VALUE::ARRAY) return wrong(v, "\"atoms\"", "an array");
      if (!begin_atoms()) return false;
      push(CTX::ATOMS);
      return true;
    default:
      return fail("unexpected value");
  }
}


bool NETLIST_HANDLER::atom_value(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  int64_t n = 0;
  switch (f.field) {
    case F_ID:
      // A value of the wrong kind or sign is passed to integer() just to get its error message;
      // for such input it returns false.
      if (v.kind != VALUE::INTEGER || v.negative) return integer(v, "\"id\"", 0, 0xFFFFFFFE, &n);
      // Ids carry no information of their own: an atom's id must equal the ordinal it got when its
      // object opened. With ordinal 7, an id of 3 has been used already and is reported as a
      // duplicate, while 9 is reported as out of order.
      if (v.magnitude < r.ordinal) return fail_with([&] { return "duplicate atom id " + v.number_text(); });
      if (v.magnitude > r.ordinal) {
        return fail_with([&] {
          return "atom id " + v.number_text() + " out of order (expected " + std::to_string(r.ordinal) + ")";
        });
      }
      return true;
    case F_TYPE: {
      if (v.kind != VALUE::STRING) return wrong(v, "\"type\"", "a string");
      // Type names repeat from atom to atom, so the ones resolved before are found by their text.
      // A new name is copied to `m_lookup` first, because the catalog takes a NUL-terminated
      // string and a string_view need not end in one.
      int type = m_types.find(v.text);
      if (type < 0) {
        m_lookup.assign(v.text);
        CDB_ATOM_TYPE found{};
        if (!cdb_atom_type_from_name(m_lookup.c_str(), &found))
          return fail_with([&] { return "unknown atom type " + quoted(v.text); });
        type = found;
        m_types.add(v.text, type);
      }
      r.type = static_cast<CDB_ATOM_TYPE>(type);
      return true;
    }
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      r.copy_name(v.text);
      return true;
    case F_WYS:
      if (!integer(v, "\"wys\"", 0, 0xFFFF, &n)) return false;
      r.wysiwyg = static_cast<uint16_t>(n);
      r.has_wysiwyg = true;
      return true;
    case F_FLAGS:
      if (!integer(v, "\"flags\"", 0, 0xFF, &n)) return false;
      r.flag_byte = static_cast<uint8_t>(n);
      return true;
    case F_POWER_UP:
      if (!integer(v, "\"power_up\"", 0, 7, &n)) return false;
      r.power_up = static_cast<uint8_t>(n);
      return true;
    case F_VIRTUAL:
      return flag(v, "\"virtual\"", &r.is_virtual);
    case F_MODE:
      if (v.kind != VALUE::STRING) return wrong(v, "\"mode\"", "a string");
      r.mode.assign(v.text);
      return true;
    case F_PLL:
      if (v.kind != VALUE::STRING) return wrong(v, "\"pll\"", "a string");
      r.pll.assign(v.text);
      return true;
    case F_BITS:
    case F_LOC:
    case F_XY:
    case F_BOUNDARY:
    case F_IN:
    case F_OUT:
    case F_EXTRA: {
      if (v.kind != VALUE::ARRAY) return wrong(v, key_name(f.field), "an array");
      // Taken out of `f` before push(), since both the new frame's context and its list depend on
      // it. The pair context keeps the field to tell "loc", "xy" and "boundary" apart. For bits
      // and pairs the list is set too, but nothing reads it there.
      const FIELD field = f.field;
      const bool terms = field == F_IN || field == F_OUT || field == F_EXTRA;
      push(field == F_BITS ? CTX::BITS
           : terms         ? CTX::TERMS
                           : CTX::PAIR,
           field)
          .list = field == F_IN    ? T_IN
                  : field == F_OUT ? T_OUT
                                   : T_EXTRA;
      return true;
    }
    case F_PARAMS:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"params\"", "an object");
      push(CTX::PARAMS);
      return true;
    case F_ATTRS:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"attrs\"", "an object");
      // Must come before the frame is pushed: key() and attr_value() use the atom's attributes
      // without testing the pointer.
      r.begin_attrs();
      push(CTX::ATTRS);
      return true;
    case F_CHILD: {
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"child\"", "an object");
      // The type can be judged here only if its key came first; without it `r.type` says nothing
      // about this atom.
      if ((f.seen & bit(F_TYPE)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_BOX)) {
        return fail_at(r.at_child, "\"child\" on an atom that is not a blackbox");
      }
      // The child netlist needs its blackbox, so the atom is made now and not at the end of its
      // object. end_object() sees that `atom` is set and does not make it a second time.
      if (!make_atom(f.seen)) return false;
      NETLIST_REC child;
      child.box = r.atom->cast_to_blackbox();
      m_netlists.push_back(std::move(child));
      push(CTX::NETLIST);
      return true;
    }
    default:
      return fail("unexpected value");
  }
}

// The slot of the term whose options are being read.
uint32_t NETLIST_HANDLER::current_slot(TERM_LIST list) const {
  // A term is appended to its list before its frame is pushed, so the term being read is the last
  // one and the list is not empty. Output and extra terms share the usage and fan-out lists; the
  // k_extra_slot bit keeps them apart there, so the third output term is 2 and the third extra
  // term is 2 | k_extra_slot.
  const ATOM_REC& r = rec();
  if (list == T_IN) return static_cast<uint32_t>(r.in.size() - 1);
  if (list == T_OUT) return static_cast<uint32_t>(r.out.size() - 1);
  return static_cast<uint32_t>(r.extra.size() - 1) | k_extra_slot;
}

template <typename PORT>
bool NETLIST_HANDLER::port(const VALUE& v, std::string_view what, NAME_CACHE& cache, const char* direction,
                           uint16_t* out) {
  if (v.kind == VALUE::STRING) {
    // The cache holds ports that passed the checks below, so a hit needs no further test.
    if (const int value = cache.find(v.text); value >= 0) [[likely]] {
      *out = static_cast<uint16_t>(value);
      return true;
    }
    m_lookup.assign(v.text);
    PORT port{};
    // The value must stay below k_empty_port, which marks a slot without a port; the bound also
    // makes the cast to 16 bits lossless.
    if (!dsym_string_to_enum(m_lookup.c_str(), &port) || port < 0 || port >= k_empty_port) {
      return fail_with(
          [&] { return std::string(what) + ": unknown " + direction + " port " + quoted(v.text); });
    }
    cache.add(v.text, port);
    *out = static_cast<uint16_t>(port);
    return true;
  }
  // A port may also be given by its number. The value that stands for any port lies within the
  // allowed range or not depending on the port type, so it is tested separately.
  int64_t n = 0;
  if (v.kind != VALUE::INTEGER) return wrong(v, what, "a port name");
  if (!integer(v, what, 0, k_empty_port - 1, &n)) return false;
  if (is_any_port<PORT>(n)) {
    return fail_with([&] {
      return std::string(what) + ": " + std::to_string(n) + " stands for any " + direction +
             " port; a term needs a port";
    });
  }
  *out = static_cast<uint16_t>(n);
  return true;
}

// Elements of arrays.
bool NETLIST_HANDLER::element(FRAME& f, const VALUE& v) {
  // Counted before the element is checked. The handlers use the index to tell positions apart, and
  // end_array() uses the count to find arrays that are too short.
  const uint64_t index = f.count++;
  // While the atoms of the outermost netlist are listed, no atom is open between two of them and
  // there is no record to point to. The ATOMS case does not use `r`; the other cases run inside an
  // atom.
  ATOM_REC* r = m_atom_depth != 0 ? &rec() : nullptr;
  int64_t n = 0;
  switch (f.ctx) {
    case CTX::ATOMS: {
      if (v.kind != VALUE::OBJECT) return wrong(v, "atom", "an object");
      // The last ordinal given out is 0xFFFFFFFE, which leaves 0xFFFFFFFF free as k_no_file_id.
      if (m_next_ordinal >= 0xFFFFFFFF) return fail("too many atoms");
      // Records are reused, one per nesting depth. Atoms side by side reset and fill the same
      // record; the atoms of a child netlist get the next one, because the blackbox around them is
      // still open and its record in use.
      if (m_atom_depth == m_atoms.size()) m_atoms.push_back(m_records.make());
      m_atoms[m_atom_depth++]->reset(static_cast<uint32_t>(m_next_ordinal++));
      push(CTX::ATOM);
      return true;
    }
    case CTX::BITS: {
      int bit_value = 0;
      if (v.kind == VALUE::STRING) {
        m_lookup.assign(v.text);
        CDB_ATOM_BITS_ENUM b{};
        // Bits are kept in one 64-bit word, so a number outside 0 to 63 could not be shifted into
        // place.
        if (!cdb_atom_bit_from_name(m_lookup.c_str(), &b) || b < 0 || b >= 64) {
          return fail_with([&] { return "unknown atom bit " + quoted(v.text); });
        }
        bit_value = b;
      } else {
        if (v.kind != VALUE::INTEGER) return wrong(v, "atom bit", "a bit name or number");
        if (!integer(v, "atom bit", 0, 63, &n)) return false;
        bit_value = static_cast<int>(n);
      }
      // Tested on the resolved number, so a bit given once by name and once by number also counts
      // as given twice.
      if ((r->bits >> bit_value) & 1u)
        return fail_with([&] { return "atom bit " + std::string(v.text) + " given twice"; });
      r->bits |= uint64_t{1} << bit_value;
      return true;
    }
    case CTX::PAIR: {
      // A third element is refused as soon as it appears; a pair with fewer than two is caught in
      // end_array().
      if (index >= 2) return fail_with([&] { return key_name(f.field) + " has more than 2 elements"; });
      if (f.field == F_LOC) {
        if (index == 0) {
          if (v.kind == VALUE::STRING) {
            m_lookup.assign(v.text);
            const DEV_ELEMENT_ENUM element = platform::dev_element_by_name(m_lookup.c_str());
            // The lookup answers an unknown name with the generic element, so a text that resolves
            // to the generic element is refused as well.
            if (element == dsym_get_generic_dev_element_enum()) {
              return fail_with([&] { return "unknown device element " + quoted(v.text); });
            }
            r->loc_element = static_cast<int16_t>(element);
            return true;
          }
          if (v.kind != VALUE::INTEGER) return wrong(v, "location element", "an element name or number");
          if (!integer(v, "location element", -32768, 32767, &n)) return false;
          r->loc_element = static_cast<int16_t>(n);
          return true;
        }
        if (!integer(v, "location index", 0, 0xFFFFFFFF, &n)) return false;
        r->loc_index = static_cast<uint32_t>(n);
        return true;
      }
      if (f.field == F_XY) {
        if (!integer(v, index == 0 ? "placer x" : "placer y", std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::max(), &n)) {
          return false;
        }
        (index == 0 ? r->x : r->y) = static_cast<int32_t>(n);
        return true;
      }
      // "boundary": [direction, blackbox slot]
      if (index == 0) {
        if (v.kind != VALUE::STRING)
          return wrong(v, "boundary direction", "\"input\", \"output\" or \"bidir\"");
        // The stored code is the position in k_directions: 0 for input, 1 for output, 2 for bidir.
        for (uint8_t d = 0; d < 3; ++d) {
          if (v.text == k_directions[d]) {
            r->direction = d;
            return true;
          }
        }
        return fail_with([&] { return "unknown boundary direction " + quoted(v.text); });
      }
      if (!integer(v, "boundary slot", 0, 0xFFFFFFFF, &n)) return false;
      r->box_slot = static_cast<uint32_t>(n);
      return true;
    }
    case CTX::USAGE: {
      uint16_t port = 0;
      // Usages of all terms of the atom lie in one list per direction, each entry with its slot.
      // The same port may therefore appear for different terms, but once per term.
      const uint32_t slot = current_slot(f.list);
      if (f.list == T_IN) {
        if (!in_port(v, "usage", &port)) return false;
        for (const USAGE& u : r->in_usage) {
          if (u.slot == slot && u.port == port)
            return fail_with([&] { return "usage " + quoted(v.text) + " given twice"; });
        }
        r->in_usage.push_back({slot, port});
      } else {
        if (!out_port(v, "usage", &port)) return false;
        for (const USAGE& u : r->out_usage) {
          if (u.slot == slot && u.port == port)
            return fail_with([&] { return "usage " + quoted(v.text) + " given twice"; });
        }
        r->out_usage.push_back({slot, port});
      }
      return true;
    }
    case CTX::ATTR_ARRAY:
    case CTX::ATTR_ROW:
      return attr_element(f, v);
    default:
      return fail("unexpected value");
  }
}

// The hot elements: terms and fan-out entries.
bool NETLIST_HANDLER::terms_element(FRAME& f, const VALUE& v) {
  ++f.count;
  ATOM_REC& r = rec();
  const TERM_LIST list = f.list;
  const char* what = list == T_IN ? "input term" : "output term";
  auto& out = list == T_OUT ? r.out : r.extra;
  const size_t size = list == T_IN ? r.in.size() : out.size();
  // Tested before appending, so the highest slot is 0xFFFD. fanout_entry_element() allows input
  // slots up to the same number.
  if (size >= k_max_slots) [[unlikely]] {
    return fail_with(
        [&] { return std::string("too many ") + what + "s (at most " + std::to_string(k_max_slots) + ")"; });
  }
  if (v.kind != VALUE::NUL && v.kind != VALUE::ARRAY) [[unlikely]]
    return wrong(v, what, "an array or null");
  // Null appends a default slot too, so that later terms keep their positions: in [a, null, b] the
  // term b has slot 2. An array appends the slot first and then opens a frame, whose elements fill
  // in the last slot of the list.
  if (list == T_IN) {
    r.in.emplace_back();
  } else {
    out.emplace_back();
  }
  if (v.kind == VALUE::ARRAY) push(CTX::TERM, f.field).list = list;
  return true;
}

bool NETLIST_HANDLER::fanout_element(FRAME& f, const VALUE& v) {
  ++f.count;
  if (v.kind != VALUE::ARRAY) [[unlikely]]
    return wrong(v, "fan-out entry", "an array [atom id, input slot]");
  // The right side of an assignment is evaluated first, so `f.list` is read before push() adds a
  // frame.
  push(CTX::FANOUT_ENTRY).list = f.list;
  return true;
}

bool NETLIST_HANDLER::fanout_entry_element(FRAME& f, const VALUE& v) {
  const uint64_t index = f.count++;
  int64_t n = 0;
  if (index == 0) {
    if (!integer(v, "fan-out atom id", 0, 0xFFFFFFFF, &n)) return false;
    // The atom id and its position wait in the frame until the input slot arrives.
    f.a = n;
    f.at = here();
    return true;
  }
  if (index >= 2) [[unlikely]]
    return fail("fan-out entry has more than 2 elements");
  if (!integer(v, "fan-out input slot", 0, static_cast<int64_t>(k_max_slots) - 1, &n)) return false;
  // The connection is only noted, because the fan-out may name an atom that comes later in the
  // file. An entry holds the driving atom, its output slot, the target atom and the target's input
  // slot.
  m_pending.push({rec().ordinal, current_slot(f.list), static_cast<uint32_t>(f.a), static_cast<uint32_t>(n)});
  // Pushed in step with `m_pending`, so that equal indexes in the two lists belong to the same
  // entry.
  m_pending_at.push(f.at);
  return true;
}

bool NETLIST_HANDLER::term_element(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  const uint64_t index = f.count++;
  int64_t n = 0;
  // Elements are told apart by position: port, index, options. For outputs and extra terms the
  // second element is the literal index. The options are optional, so end_array() asks for two
  // elements at least.
  if (f.list == T_IN) {
    ISLOT& slot = r.in.back();
    if (index == 0) return in_port(v, "input port", &slot.port);
    if (index == 1) {
      if (!integer(v, "input index", 0, 0xFFFF, &n)) return false;
      slot.index = static_cast<uint16_t>(n);
      return true;
    }
  } else {
    OSLOT& slot = (f.list == T_OUT ? r.out : r.extra).back();
    if (index == 0) return out_port(v, "output port", &slot.port);
    if (index == 1) {
      if (!integer(v, "output literal index", 0, 0xFFFF, &n)) return false;
      slot.literal = static_cast<uint16_t>(n);
      return true;
    }
  }
  if (index == 2) {
    if (v.kind != VALUE::OBJECT) return wrong(v, "term options", "an object");
    const TERM_LIST list = f.list;
    push(list == T_IN ? CTX::IOPTS : CTX::OOPTS).list = list;
    return true;
  }
  return fail("a term has at most 3 elements: port, index, options");
}

bool NETLIST_HANDLER::iopt_value(FRAME& f, const VALUE& v) {
  ISLOT& slot = rec().in.back();
  int64_t n = 0;
  switch (f.field) {
    case F_CONST:
      // The slot keeps 1 for vcc and 2 for gnd. A wrong word is quoted in the error, while a value
      // of another kind gets the general message.
      if (v.kind == VALUE::STRING && v.text == "vcc") {
        slot.constant = 1;
      } else if (v.kind == VALUE::STRING && v.text == "gnd") {
        slot.constant = 2;
      } else {
        return v.kind == VALUE::STRING ? fail_with([&] {
          return "\"const\": expected \"vcc\" or \"gnd\", found " + quoted(v.text);
        })
                                       : wrong(v, "\"const\"", "\"vcc\" or \"gnd\"");
      }
      return true;
    case F_INV:
      return flag(v, "\"inv\"", &slot.inverted);
    case F_VIRTUAL:
      return flag(v, "\"virtual\"", &slot.is_virtual);
    case F_GLOBAL:
      return flag(v, "\"global\"", &slot.global);
    case F_ASM:
      return flag(v, "\"asm\"", &slot.special_asm);
    case F_GTYPE:
      if (!integer(v, "\"gtype\"", 0, CDB_ATOM_ITERM_GLOBAL_TYPE_END - 1, &n)) return false;
      slot.global_type = static_cast<int8_t>(n);
      return true;
    case F_USAGE:
      if (v.kind != VALUE::ARRAY) return wrong(v, "\"usage\"", "an array");
      push(CTX::USAGE).list = T_IN;
      return true;
    case F_DELAY:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"delay\"", "an object");
      // The frame's `a` must start at zero here, as value() takes a nonzero `a` for a user's
      // setting.
      push(CTX::DELAY);
      return true;
    case F_USER_DELAY:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"user_delay\"", "an object");
      push(CTX::DELAY).a = 1;  // the user's settings
      return true;
    default:
      return fail("unexpected value");
  }
}

bool NETLIST_HANDLER::oopt_value(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  OSLOT& slot = (f.list == T_OUT ? r.out : r.extra).back();
  int64_t n = 0;
  switch (f.field) {
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      // Kept apart from the size, so that an empty name still differs from no name.
      slot.has_name = true;
      // The names of all the atom's outputs share one string, and a slot keeps an offset instead
      // of a pointer, which growth of the string could invalidate. After "ab" and "cde" the slots
      // hold offset 0 with size 2 and offset 2 with size 3.
      slot.name_offset = static_cast<uint32_t>(r.names.size());
      slot.name_size = static_cast<uint32_t>(v.text.size());
      r.names.append(v.text);
      return true;
    case F_FLAGS:
      if (!integer(v, "\"flags\"", 0, 0xFFFFFFFF, &n)) return false;
      slot.flags = static_cast<uint32_t>(n);
      return true;
    case F_REGISTERED:
      return flag(v, "\"registered\"", &slot.registered);
    case F_INV:
      return flag(v, "\"inv\"", &slot.inverted);
    case F_USAGE:
    case F_FANOUT: {
      if (v.kind != VALUE::ARRAY) return wrong(v, key_name(f.field), "an array");
      const TERM_LIST list = f.list;
      const FIELD field = f.field;
      push(field == F_USAGE ? CTX::USAGE : CTX::FANOUT).list = list;
      return true;
    }
    default:
      return fail("unexpected value");
  }
}

// ---- attributes

bool NETLIST_HANDLER::bits_value(const VALUE& v, std::string_view what, CGA_BITS* out) {
  if (v.kind != VALUE::STRING) return wrong(v, what, "a text of 0 and 1");
  // The first character becomes element 0: "011" gives false, true, true. An empty text is
  // accepted and gives no bits.
  out->assign(v.text.size(), false);
  for (size_t i = 0; i < v.text.size(); ++i) {
    if (v.text[i] != '0' && v.text[i] != '1')
      return fail_with([&] { return std::string(what) + ": expected a text of 0 and 1"; });
    (*out)[i] = v.text[i] == '1';
  }
  return true;
}

bool NETLIST_HANDLER::attr_value(FRAME& f, const VALUE& v) {
  CGA_ATOM_ATTRS& attrs = *rec().attrs;
  const CGA_KIND kind = f.kind;
  const int id = f.id;
  const std::string what = "attribute \"" + platform::cga_id_to_debug_name(kind, id) + "\"";
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD: {
      // Signed integers are stored as their 64-bit pattern, so -1 becomes a word of all ones.
      // Other kinds of words are read as unsigned, because values of 2^63 and above do not fit the
      // int64_t that integer() fills.
      if (kind == platform::CGA_KIND_INT) {
        int64_t n = 0;
        if (!integer(v, what, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), &n)) {
          return false;
        }
        attrs.set_word(kind, id, static_cast<uint64_t>(n));
        return true;
      }
      uint64_t word = 0;
      if (!unsigned64(v, what, &word)) return false;
      attrs.set_word(kind, id, word);
      return true;
    }
    case CGA_VALUE_CLASS::STRING:
      if (v.kind != VALUE::STRING) return wrong(v, what, "a string");
      // Other kinds may also be kept as strings; the check of latch port names applies to this one
      // kind, whose ids it needs.
      if (kind == platform::CGA_KIND_STRING && !platform::cdb_latch_port_text_is_valid(id, v.text)) {
        return fail_with([&] {
          return what + ": " + quoted(v.text) + " names no " + platform::cdb_latch_port_direction(id);
        });
      }
      attrs.emplace<std::string>(kind, id)->assign(v.text);
      return true;
    case CGA_VALUE_CLASS::BITS:
      return bits_value(v, what, attrs.emplace<CGA_BITS>(kind, id));
    case CGA_VALUE_CLASS::LUTMASK:
    case CGA_VALUE_CLASS::TIME:
    case CGA_VALUE_CLASS::INT_VEC:
    case CGA_VALUE_CLASS::UINT_VEC:
    case CGA_VALUE_CLASS::STRING_VEC:
    case CGA_VALUE_CLASS::BITS_VEC:
    case CGA_VALUE_CLASS::INT_2D: {
      if (v.kind != VALUE::ARRAY) return wrong(v, what, "an array");
      // The containers are created before their elements arrive. An empty array thus still leaves
      // an attribute that is present and empty, and attr_element() can use the result of find()
      // without a test. Masks and times are left out here, since they can be built only from all
      // their parts; end_array() stores them.
      switch (platform::cga_value_class(kind)) {
        case CGA_VALUE_CLASS::INT_VEC:
          attrs.emplace<std::vector<int>>(kind, id);
          break;
        case CGA_VALUE_CLASS::UINT_VEC:
          attrs.emplace<std::vector<unsigned>>(kind, id);
          break;
        case CGA_VALUE_CLASS::STRING_VEC:
          attrs.emplace<std::vector<std::string>>(kind, id);
          break;
        case CGA_VALUE_CLASS::BITS_VEC:
          attrs.emplace<std::vector<CGA_BITS>>(kind, id);
          break;
        case CGA_VALUE_CLASS::INT_2D:
          attrs.emplace<std::vector<std::vector<int>>>(kind, id);
          break;
        default:
          break;
      }
      FRAME& array = push(CTX::ATTR_ARRAY);
      array.kind = kind;
      array.id = id;
      return true;
    }
    case CGA_VALUE_CLASS::NONE:
      break;
  }
  return fail("unexpected value");
}

bool NETLIST_HANDLER::attr_element(FRAME& f, const VALUE& v) {
  CGA_ATOM_ATTRS& attrs = *rec().attrs;
  const CGA_KIND kind = f.kind;
  const int id = f.id;
  // element() has already counted this element, so the index is one less than the count.
  const uint64_t index = f.count - 1;
  const std::string what = "attribute \"" + platform::cga_id_to_debug_name(kind, id) + "\"";
  int64_t n = 0;
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::LUTMASK:
      if (index == 0) {
        if (!integer(v, what + " inputs", 0, CDB_LUTMASK::max_num_inputs, &n)) return false;
        f.a = n;
        return true;
      }
      if (index == 1) {
        uint64_t mask = 0;
        if (!unsigned64(v, what + " mask", &mask)) return false;
        // The number of inputs sets how many low bits a mask may use. For 2 inputs, 1u << 2 gives
        // 4 bits: a mask of 15 fits, while 16 has bit 4 set and is refused.
        if (!CDB_LUTMASK::is_canonical(static_cast<unsigned>(f.a), mask)) {
          return fail_with([&] {
            return what + " mask: " + std::to_string(mask) + " has bits above the " +
                   std::to_string(1u << f.a) + " of " + std::to_string(f.a) + " inputs";
          });
        }
        // A mask with its top bit set turns negative here; the cast back in end_array() restores
        // the same bits.
        f.b = static_cast<int64_t>(mask);
        return true;
      }
      return fail_with([&] { return what + ": expected [inputs, mask]"; });
    case CGA_VALUE_CLASS::TIME:
      if (index == 0) {
        return integer(v, what + " numerator", std::numeric_limits<int64_t>::min(),
                       std::numeric_limits<int64_t>::max(), &f.a);
      }
      // Starting the range at 1 keeps out a zero denominator and leaves the sign to the numerator.
      if (index == 1) return integer(v, what + " denominator", 1, std::numeric_limits<int64_t>::max(), &f.b);
      if (index == 2) {
        if (v.kind != VALUE::STRING) return wrong(v, what + " unit", "a unit name");
        for (int unit = BIG_TIME::UNIT_NONE; unit <= BIG_TIME::UNIT_LAST; ++unit) {
          if (v.text == BIG_TIME::get_unit_name(static_cast<BIG_TIME::TIME_UNIT>(unit))) {
            f.c = unit;
            return true;
          }
        }
        return fail_with([&] { return what + ": unknown time unit " + quoted(v.text); });
      }
      return fail_with([&] { return what + ": expected [numerator, denominator, unit]"; });
    case CGA_VALUE_CLASS::INT_VEC:
      if (!integer(v, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
      attrs.find<std::vector<int>>(kind, id)->push_back(static_cast<int>(n));
      return true;
    case CGA_VALUE_CLASS::UINT_VEC:
      if (!integer(v, what, 0, std::numeric_limits<unsigned>::max(), &n)) return false;
      attrs.find<std::vector<unsigned>>(kind, id)->push_back(static_cast<unsigned>(n));
      return true;
    case CGA_VALUE_CLASS::STRING_VEC:
      if (v.kind != VALUE::STRING) return wrong(v, what, "a string");
      attrs.find<std::vector<std::string>>(kind, id)->emplace_back(v.text);
      return true;
    case CGA_VALUE_CLASS::BITS_VEC: {
      auto* rows = attrs.find<std::vector<CGA_BITS>>(kind, id);
      // The row is added first and filled in place, one text of 0 and 1 for each row.
      rows->emplace_back();
      return bits_value(v, what, &rows->back());
    }
    case CGA_VALUE_CLASS::INT_2D: {
      auto* rows = attrs.find<std::vector<std::vector<int>>>(kind, id);
      // Both levels of a table come through here, and the context tells them apart. In
      // [[1,2],[],[3]] each inner array adds a row and opens a frame for it, and its numbers go to
      // the last row, which gives three rows, the second one empty.
      if (f.ctx == CTX::ATTR_ARRAY) {
        if (v.kind != VALUE::ARRAY) return wrong(v, what, "an array of rows");
        rows->emplace_back();
        FRAME& row = push(CTX::ATTR_ROW);
        row.kind = kind;
        row.id = id;
        return true;
      }
      if (!integer(v, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
      rows->back().push_back(static_cast<int>(n));
      return true;
    }
    default:
      break;
  }
  return fail("unexpected value");
}

// ---- ends of objects and arrays

bool NETLIST_HANDLER::end_object() {
  // Once the frame is popped, top() is the enclosing one. Checks for missing parts belong here,
  // since only the end shows that no more will come.
  const FRAME& f = pop();
  switch (f.ctx) {
    case CTX::TOP:
      for (FIELD field : {F_FORMAT, F_VERSION, F_NETLIST}) {
        if (!(f.seen & bit(field)))
          return fail_with([&] { return "missing " + key_name(field) + " at the top"; });
      }
      // The frame left is that of the document itself. Changing its context makes value() refuse
      // anything that follows the top object.
      top().ctx = CTX::DONE;
      return true;
    case CTX::NETLIST: {
      // "name_id" may be left out; the record's initial value is then used.
      for (FIELD field : {F_NAME, F_FLATTEN, F_MODIFIABLE, F_ATOMS}) {
        if (!(f.seen & bit(field)))
          return fail_with([&] { return "missing " + key_name(field) + " in a netlist"; });
      }
      NETLIST_REC& nl = m_netlists.back();
      nl.netlist->set_flatten_marker(nl.flatten);
      nl.netlist->set_modifiable(nl.modifiable);
      nl.netlist->set_instance_name_id(nl.name_id);
      // Makes the enclosing netlist the last record again, so that the rest of its atoms and keys
      // go there. `nl` is not valid after this line.
      m_netlists.pop_back();
      return true;
    }
    case CTX::ATOM: {
      // An atom with a child was made when the child began. The depth is lowered after
      // make_atom(), because until then rec() must still give this atom's record.
      const bool ok = rec().atom != nullptr || make_atom(f.seen);
      --m_atom_depth;
      return ok;
    }
    default:
      return true;
  }
}

bool NETLIST_HANDLER::end_array() {
  const FRAME& f = pop();
  switch (f.ctx) {
    case CTX::ATOMS: {
      // Child netlists have been removed from the stack by the time their parent's array ends, so
      // the last record is the one whose atoms are complete.
      NETLIST_REC& nl = m_netlists.back();
      return nl.ports_settled || settle_ports(nl);
    }
    case CTX::PAIR:
      if (f.count != 2) {
        const char* form = f.field == F_LOC  ? "[element, index]"
                           : f.field == F_XY ? "[x, y]"
                                             : "[direction, slot]";
        return fail_with([&] { return key_name(f.field) + ": expected " + form; });
      }
      return true;
    case CTX::TERM:
      // A null term opens no frame and does not come here, whereas an empty array does and is
      // refused.
      if (f.count < 2) return fail(std::string("a term needs a port and an index"));
      return true;
    case CTX::FANOUT_ENTRY:
      if (f.count != 2) return fail("fan-out entry: expected [atom id, input slot]");
      return true;
    case CTX::ATTR_ARRAY: {
      CGA_ATOM_ATTRS& attrs = *rec().attrs;
      const std::string what = "attribute \"" + platform::cga_id_to_debug_name(f.kind, f.id) + "\"";
      if (platform::cga_value_class(f.kind) == CGA_VALUE_CLASS::LUTMASK) {
        // With exactly two elements, both `a` and `b` were set by attr_element() and found to fit
        // each other.
        if (f.count != 2) return fail_with([&] { return what + ": expected [inputs, mask]"; });
        attrs.set_lutmask(f.id, static_cast<unsigned>(f.a), static_cast<uint64_t>(f.b));
      } else if (platform::cga_value_class(f.kind) == CGA_VALUE_CLASS::TIME) {
        if (f.count != 3)
          return fail_with([&] { return what + ": expected [numerator, denominator, unit]"; });
        // Building the time can throw, and the exception becomes an ordinary read error here. The
        // right side of the assignment is evaluated first, so a time that cannot be built leaves
        // no attribute behind.
        try {
          *attrs.emplace<BIG_TIME>(f.kind, f.id) =
              BIG_TIME(BIG_FRACTION(f.a, f.b), static_cast<BIG_TIME::TIME_UNIT>(f.c));
        } catch (const platform::big_time_error& e) {
          return fail_with([&] { return what + ": " + e.what(); });
        }
      }
      // Attributes of the other classes were filled element by element and need nothing more.
      return true;
    }
    default:
      return true;
  }
}

}  // namespace platform::cdb_file::reader
