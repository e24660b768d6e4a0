// Message ids: the registry of ids with their types, filled by each module's registrars while it loads,
// and the message index that decides which warning and info ids are suppressed.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/messages/msg_post.h"

// Registers `count` ids with their types for the registrar's lifetime; destruction withdraws them.
// The id array must outlive the registrar (the types are read at once). An id registered by two
// registrars stays until both are gone.
class MSG_ID_REGISTRAR {
 public:
  MSG_ID_REGISTRAR(const unsigned* ids, const MSG_POST_TYPE* types, size_t count);
  ~MSG_ID_REGISTRAR();
  MSG_ID_REGISTRAR(const MSG_ID_REGISTRAR&) = delete;
  MSG_ID_REGISTRAR& operator=(const MSG_ID_REGISTRAR&) = delete;

  size_t size() const { return m_count; }

 private:
  const unsigned* m_ids;  // withdrawn by id alone; the types matter only while registering
  size_t m_count;
};

namespace platform {
// The type an id is registered with, if any.
std::optional<MSG_POST_TYPE> msg_registered_type(unsigned id);
// The number of distinct registered ids.
size_t msg_registered_count();
}  // namespace platform

// The suppression index. Suppression is per id; error ids are never suppressed, whatever is asked.
class MSG_INDEX {
 public:
  static MSG_INDEX* get_default_index();

  // True when the id is suppressed. Error ids (registered as errors) are never suppressed.
  bool is_suppressed(unsigned id) const;
  // Suppresses a warning or info id; refused (false) for an id registered as an error.
  bool suppress(unsigned id);
  void unsuppress(unsigned id);
  void clear();

 private:
  MSG_INDEX() = default;
};

namespace platform {
// Catalogue messages from their stored texts, for the modules' generated factories: filled from the
// arguments, given the severity level when `level` is not negative, and the id. A suppressed warning
// or info id gives the inert MSG_W_NULL or MSG_I_NULL; errors are never suppressed. The caller owns
// the result.
MSG_E* msg_make_error(unsigned id, int level, const char* stored_text, std::initializer_list<MSG_ARG> args);
MSG_W* msg_make_warning(unsigned id, int level, const char* stored_text, std::initializer_list<MSG_ARG> args);
MSG_I* msg_make_info(unsigned id, int level, const char* stored_text, std::initializer_list<MSG_ARG> args);

// While alive, the default index suppresses the given ids (for tests); the earlier state is restored.
class SCOPED_MSG_SUPPRESSION {
 public:
  explicit SCOPED_MSG_SUPPRESSION(std::initializer_list<unsigned> ids);
  ~SCOPED_MSG_SUPPRESSION();
  SCOPED_MSG_SUPPRESSION(const SCOPED_MSG_SUPPRESSION&) = delete;
  SCOPED_MSG_SUPPRESSION& operator=(const SCOPED_MSG_SUPPRESSION&) = delete;

 private:
  std::vector<unsigned> m_added;
};
}  // namespace platform
