// The global-signal back-annotation of one atom as text: every call the annotator makes on its
// interface, "node PATH TYPE;", "p2p FROM TO TYPE;", "comb;" or "mismatch;", in order.
#pragma once

#include <string>

#include "cut_clkbuf_util.h"

namespace platform::test {

class ANNOTATION_TEXT : public CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE {
 public:
  void assign_global_signal(const std::string& node, int type) override {
    m_text += "node " + node + " " + std::to_string(type) + ";";
  }
  void assign_point_to_point_global_signal(const std::string& from, const std::string& to, int type) override {
    m_text += "p2p " + from + " " + to + " " + std::to_string(type) + ";";
  }
  void notify_combinational_source(CDB_ATOM_OTERM*) override { m_text += "comb;"; }
  void report_global_type_mismatch(CDB_ATOM_OTERM*, CDB_ATOM_OTERM*) override { m_text += "mismatch;"; }
  std::string m_text;
};

inline std::string annotate(CDB_ATOM_NODE* atom) {
  ANNOTATION_TEXT text;
  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL(&text).work(atom);
  return text.m_text;
}

}  // namespace platform::test
