// Test fixture of the IO utility: IO cells built in a few lines (pads, buffers, registers with their
// physical implementation, DDIO atoms, delay chains), pure dynamic buffers, and internal-error checks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_io_test {

using platform::test::NETLIST_BUILDER;

// Ports of the IO cell (plain numbers of the port tables).
inline DB_INPUT_PORT_TYPE iport(int p) {
  return static_cast<DB_INPUT_PORT_TYPE>(p);
}
inline DB_OUTPUT_PORT_TYPE oport(int p) {
  return static_cast<DB_OUTPUT_PORT_TYPE>(p);
}

// The atom type of a dynamic primitive with the kinds given, registered once per name.
inline CDB_ATOM_TYPE dynamic_type(const char* name, std::initializer_list<CDB_ATOM_KIND> kinds) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = name;
  p.kinds = platform::detail::cdb_kind_set(kinds);
  return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
}

// The text of the internal error f raised ("" when none).
inline std::string internal_error_of(const std::function<void()>& f) {
  return platform::test::internal_error_text(f);
}

// The texts of the messages f posted, each followed by a newline ("" when none); f must not end in
// an internal error.
inline std::string reports_of(const std::function<void()>& f) {
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(internal_error_of(f), "");
  std::string texts;
  for (const std::string& text : capture.texts()) texts += text + "\n";
  return texts;
}

// Runs a table row's query: it must end in no internal error and give `answer`; with `error` empty
// it posts no error, else every error it posts holds `error` (at least one).
inline void expect_row(const std::function<std::string()>& run, const std::string& answer, const std::string& error) {
  platform::MSG_CAPTURE capture;
  std::string given;
  EXPECT_EQ(internal_error_of([&] { given = run(); }), "");
  EXPECT_EQ(given, answer);
  const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
  if (error.empty()) {
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    return;
  }
  EXPECT_FALSE(errors.empty()) << "no error holds: " << error;
  for (const std::string& text : errors) EXPECT_NE(text.find(error), std::string::npos) << text;
}

// A builder of IO cells over one netlist.
class IO_CELLS {
 public:
  IO_CELLS() : m_b("top") {}
  NETLIST_BUILDER& b() { return m_b; }

  CDB_ATOM_NODE* pad(const std::string& name, bool pure_dynamic = false) {
    return make(pure_dynamic ? dynamic_type("cut_io_test_pad", {CDB_KIND_PIN, CDB_KIND_IO_PAD}) : CDB_ATOM_DRAVON_IO_PAD_ENUM,
                name, {{iport(25), 0}, {iport(3657), 0}}, {{oport(116), 0}, {oport(4830), 0}});
  }
  // A bidirectional pad (a pin of both directions).
  CDB_ATOM_NODE* bidir_pad(const std::string& name) {
    return make(dynamic_type("cut_io_test_bidir_pad", {CDB_KIND_PIN, CDB_KIND_IO_PAD, CDB_KIND_BIDIR}), name,
                {{iport(25), 0}, {iport(3657), 0}}, {{oport(116), 0}, {oport(4830), 0}});
  }
  CDB_ATOM_NODE* ibuf(const std::string& name, bool pure_dynamic = false) {
    return make(pure_dynamic ? dynamic_type("cut_io_test_ibuf", {CDB_KIND_IO_IBUF}) : CDB_ATOM_DRAVON_IO_IBUF_ENUM, name,
                {{iport(10), 0}, {iport(11), 0}}, {{oport(114), 0}});
  }
  CDB_ATOM_NODE* obuf(const std::string& name, bool pure_dynamic = false) {
    return make(pure_dynamic ? dynamic_type("cut_io_test_obuf", {CDB_KIND_IO_OBUF}) : CDB_ATOM_DRAVON_IO_OBUF_ENUM, name,
                {{iport(9), 0}, {iport(22), 0}, {iport(577), 0}}, {{oport(114), 0}, {oport(115), 0}});
  }
  // A register of a physical implementation ("IO_IN_FF", ...): DB_DATA_IN, DB_CLOCK in, output 10.
  CDB_ATOM_NODE* reg(const std::string& name, const char* mode) {
    CDB_ATOM_NODE* atom = make(dynamic_type("cut_io_test_ff", {CDB_KIND_FF}), name, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}},
                               {{oport(10), 0}});
    atom->cast_to_dynamic()->set_mode(mode);
    return atom;
  }
  CDB_ATOM_NODE* ddio_in(const std::string& name) {
    return make(dynamic_type("cut_io_test_ddio_in", {CDB_KIND_DDIO_IN}), name, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}},
                {{oport(3), 0}});
  }
  CDB_ATOM_NODE* ddio_out(const std::string& name) {
    return make(dynamic_type("cut_io_test_ddio_out", {CDB_KIND_DDIO_OUT}), name, {{DB_DATA_IN, 0}}, {{oport(3), 0}});
  }
  CDB_ATOM_NODE* ddio_oe(const std::string& name) {
    return make(dynamic_type("cut_io_test_ddio_oe", {CDB_KIND_DDIO_OE}), name, {{DB_DATA_IN, 0}}, {{oport(3), 0}});
  }
  CDB_ATOM_NODE* delay_chain(const std::string& name) {
    return make(dynamic_type("cut_io_test_delay_chain", {CDB_KIND_DELAY_CHAIN}), name, {{DB_DATA_IN, 0}}, {{oport(3), 0}});
  }
  CDB_ATOM_NODE* lut(const std::string& name) { return m_b.lut(name, 1); }

  void wire(CDB_ATOM_NODE* from, int out_port, CDB_ATOM_NODE* to, int in_port) {
    m_b.wire(from, oport(out_port), to, iport(in_port));
  }
  // pad -> ibuf (true leg 10, complement leg 11)
  void pad_to_ibuf(CDB_ATOM_NODE* pad, CDB_ATOM_NODE* ibuf, bool complement = false) {
    wire(pad, 116, ibuf, complement ? 11 : 10);
  }
  // obuf -> pad (true leg 114, complement leg 115)
  void obuf_to_pad(CDB_ATOM_NODE* obuf, CDB_ATOM_NODE* pad, bool complement = false) {
    wire(obuf, complement ? 115 : 114, pad, 25);
  }

 private:
  CDB_ATOM_NODE* make(CDB_ATOM_TYPE type, const std::string& name, const std::vector<CDB_IPORT_SLOT>& in,
                      const std::vector<CDB_OPORT_SLOT>& out) {
    if (cdb_atom_type_has_kind(type, CDB_KIND_DYNAMIC)) return m_b.netlist().create_dynamic(type, name, in, out);
    return m_b.atom(type, name, in, out);
  }
  NETLIST_BUILDER m_b;
};

}  // namespace cut_io_test
