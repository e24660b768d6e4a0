// CUT_ATOM_IO: the per-family IO utility that CUT_UTIL owns. This holds the operations the core
// utilities call; the IO area adds the rest of the class.
#pragma once

#include <vector>

class CDB_ATOM_NODE;
class HDB_INSTANCE_NAME;
class MEM_SEGMENT;

class CUT_ATOM_IO {
 public:
  virtual ~CUT_ATOM_IO() = default;
  CUT_ATOM_IO(const CUT_ATOM_IO&) = delete;
  CUT_ATOM_IO& operator=(const CUT_ATOM_IO&) = delete;

  // Every family has an IO utility.
  static bool is_available(int family);
  // A new utility for the family, made on the segment (the default one when null); the caller owns
  // it. The bool is unused.
  static CUT_ATOM_IO* create_util(MEM_SEGMENT* segment, int family, bool);

  // Replaces *iname_vec with the instance names under which the pin's IO assignments are read: the
  // pin's own name (none when it has none in the current name space). Internal errors
  // "atom != NULL" and "iname_vec != NULL".
  void collect_all_inames_for_io_assignments_reading(CDB_ATOM_NODE* atom,
                                                     std::vector<HDB_INSTANCE_NAME*>* iname_vec, bool, bool,
                                                     bool) const;

  virtual bool is_dq(const CDB_ATOM_NODE*) const { return false; }
  virtual bool is_dqs(const CDB_ATOM_NODE*) const { return false; }
  virtual void set_dq(CDB_ATOM_NODE*, bool) {}
  virtual void set_dqs(CDB_ATOM_NODE*, bool) {}

  MEM_SEGMENT* get_segment() const { return m_segment; }
  int get_family() const { return m_family; }

 protected:
  CUT_ATOM_IO(MEM_SEGMENT* segment, int family) : m_segment(segment), m_family(family) {}

 private:
  MEM_SEGMENT* m_segment;
  int m_family;
};

// The IO utility every family gets.
class CUT_ATOM_CORIEL_IO : public CUT_ATOM_IO {
 public:
  CUT_ATOM_CORIEL_IO(MEM_SEGMENT* segment, int family) : CUT_ATOM_IO(segment, family) {}
};
