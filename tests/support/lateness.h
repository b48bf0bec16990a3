// How long a program under test waited for a processor: beside a time kept against a limit of
// the program's own (it ends within a second), the part of it that a loaded machine took from
// the program by leaving the thread that carries it ready to run and not running.
#ifndef PARLAVOX_TESTS_SUPPORT_LATENESS_H
#define PARLAVOX_TESTS_SUPPORT_LATENESS_H

#include <sys/types.h>

#include <chrono>

namespace testsupport {

// From its making on, the time that one process's main thread spent ready to run and waiting
// for a processor, as the kernel counts it (/proc/<pid>/task/<pid>/schedstat). The main thread
// is the one that carries a program's end: it is woken by the request, logs out, saves and joins
// the others; what its other threads wait meanwhile holds the end up no longer than the main
// thread waits for them, and added to it would excuse a slow end on a loaded machine, where
// every thread waits side by side. None on an idle machine, whatever the program does; the
// program's own work, sleeps and waits on others are never counted, so that a program slow by
// itself is slow on any machine. The kernel counts a wait once the thread runs again, whole:
// Note() is called while the process runs, and last once it has ended and before it is reaped
// (waitid with WNOWAIT), when its main thread's whole count can still be read. A wait under way
// at the making comes in whole too, with the part before the making; it is the first wait to
// come in, every later one lies between the making and the last note.
class Lateness {
 public:
  explicit Lateness(pid_t pid);
  // Takes in the main thread's count as it stands now.
  void Note();
  // The wait counted from the making to the last note, held to the time watched (Hold): more than
  // the time watched only when the count is no measure of the process.
  std::chrono::steady_clock::duration Waited() const;
  // The time from the making to the last note: neither the wait nor the time on the disk can be
  // more.
  std::chrono::steady_clock::duration Watched() const { return m_noted - m_made; }
  // What a time kept against a limit of the program's own may be lengthened by (Excuse).
  std::chrono::steady_clock::duration Excused() const;
  // The time, from note to note, in which a thread of the process was found in the middle of a
  // disk operation (the kernel's D state: a save's sync on a disk that other programs keep
  // busy). Counted only where notes come often (WaitEnd's).
  std::chrono::steady_clock::duration OnTheDisk() const { return m_disk; }
  // The last moment the process was found still running (WaitEnd's looks; the making before
  // the first). Its end came after it and before the look that found it ended; on a loaded
  // machine the test's own thread may be held up between two looks, a time that is none of the
  // process's, so an end is timed to this moment.
  std::chrono::steady_clock::time_point SeenRunning() const { return m_seenRunning; }
  void SeenRunningAt(std::chrono::steady_clock::time_point when) { m_seenRunning = when; }

 private:
  pid_t m_pid;
  std::chrono::steady_clock::time_point m_made;
  std::chrono::steady_clock::time_point m_noted;
  std::chrono::steady_clock::duration m_counted{};  // every wait that came in, whole
  std::chrono::steady_clock::duration m_first{};    // the share of it the first note to find any took in
  std::chrono::steady_clock::duration m_disk{};
  std::chrono::steady_clock::time_point m_seenRunning;
  long long m_last;  // the main thread's count at the last note, in nanoseconds
};

// A wait counted from a watch's start, of which only `first`, the share that came in first, may
// reach back before the start (a wait under way then, counted whole), held to the time watched by
// no more than that share: a count beyond the time watched by more is left as it is.
std::chrono::steady_clock::duration Hold(std::chrono::steady_clock::duration counted,
                                         std::chrono::steady_clock::duration first,
                                         std::chrono::steady_clock::duration watched);

// The wait and the time on the disk, together never more than the time watched. A wait or a time
// on the disk beyond the time watched is no measure of the process: the test fails.
std::chrono::steady_clock::duration Excuse(std::chrono::steady_clock::duration waited,
                                           std::chrono::steady_clock::duration disk,
                                           std::chrono::steady_clock::duration watched);

// Waits up to `timeout` for a child process to end, noting its main thread's wait and the last
// moment it was seen running as it goes (when `lateness` is given), and collects it: its exit
// status, 128 + the signal's number when a signal ended it, -1 when it did not end in time (it is
// then still running).
int WaitEnd(pid_t pid, std::chrono::milliseconds timeout, Lateness* lateness = nullptr);

}  // namespace testsupport

#endif
