// A run of netshell stopped by a signal (SIGINT, SIGTERM, SIGHUP): it leaves its message file, which
// says that the run was stopped and what it had saved, and then ends by the signal.
#pragma once

// Overview
//   main blocks the three signals before any other thread starts (katm_start_stop_watch), so every
//   thread of the process inherits the block, and one thread of its own takes them with sigwait:
//   it is no signal handler, so it may take locks and allocate. It waits until no save goes on
//   (every operation that leaves something behind runs inside a KATM_SAVE_SCOPE: a commit, the
//   settings of a back-annotation, a routing-constraints file, an export, the message file), posts
//   the stop's error, writes the run's message file when the run holds the revision lock and has not
//   written it yet, and lets the signal end the process as it would have without the thread. A
//   save that began before the stop ends first, and the message says what it saved; nothing starts
//   after the stop. The stop's message is the last one: from the stop on, what other threads post
//   is shown nowhere and not recorded (msg_keep_to_this_thread), and only a warning that the
//   message file could not be written follows it. A run whose message file is written has ended:
//   a stop then posts nothing and only ends the process. What a stop cuts short (a snapshot read half, a
//   commit before its save scope) leaves the project as it was: the files a run changes are
//   replaced by renames, and the next run removes the temporaries of a writer that has ended.
//       {
//         platform::KATM_SAVE_SCOPE save;      // a stop waits from here
//         if (commit(&id)) save.saved("snapshot " + std::to_string(id));
//       }                                      // to here

#include <string>

namespace platform {

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and starts the thread that takes them.
// Called by main before any other thread starts (those started later inherit the block). A signal
// the process was started with ignored (nohup's SIGHUP) is left ignored, and the run goes on.
void katm_start_stop_watch();

// While one is alive on any thread, a stop waits. Scopes nest on one thread.
class KATM_SAVE_SCOPE {
 public:
  KATM_SAVE_SCOPE();
  ~KATM_SAVE_SCOPE();
  KATM_SAVE_SCOPE(const KATM_SAVE_SCOPE&) = delete;
  KATM_SAVE_SCOPE& operator=(const KATM_SAVE_SCOPE&) = delete;
  // Records that the scope saved `what` ("snapshot 2 of revision \"top\""), for the stop's message.
  void saved(const std::string& what);
};

// What the run saved so far, in order, joined by ", "; "" when nothing.
std::string katm_saved_so_far();
// Forgets what the run saved (one process runs several command lines in the tests).
void katm_forget_saved();

// The text of the stop's message for `signal`: the signal's name and what was saved, or "nothing
// was saved".
std::string katm_stop_text(int signal);

// The end of main, with the run's exit code: a stop under way ends the process itself (main waits
// for it, so the process never ends with the run's code while a stop prints), and one that comes
// later waits for the process to end with `code`.
int katm_end_run(int code);

// Called by the stop once its message is posted, before it writes the message file.
void katm_stop_message_posted();

// For tests of a stop: when the switch katm_test_wait_at names `point` ("locked", "loaded",
// "saving", "ending": after the message file), the run writes "netshell waits at <point>" on the standard error and waits there for a
// stop, at most a minute. With the switch katm_test_stop_race on, the thread whose save the stop
// waited for goes on only once the stop's message is out, and the stop ends the process only once
// that thread has posted what follows and waits for the end (each wait at most a minute): the
// order a stop must keep against the messages of another thread, made to happen every time.
void katm_test_wait_at(const char* point);

}  // namespace platform
