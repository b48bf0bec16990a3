#include "tests/support/lateness.h"

#include <dirent.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

namespace {

// A thread's state letter from its stat (R running, S asleep, D in the disk's hands...).
char State(const std::string& path) {
  std::ifstream stat(path);
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name == std::string::npos || name + 2 >= line.size() ? '?' : line[name + 2];
}

// The main thread's run-queue wait so far, in nanoseconds (the second figure of its schedstat);
// -1 when it cannot be read (the process reaped).
long long MainWait(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream stat("/proc/" + id + "/task/" + id + "/schedstat");
  long long running = 0, waiting = 0;
  return stat >> running >> waiting ? waiting : -1;
}

// Whether a thread of the process is in the middle of a disk operation.
bool OnDisk(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return false;
  bool disk = false;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.' && State(tasks + "/" + entry->d_name + "/stat") == 'D') disk = true;
  }
  closedir(dir);
  return disk;
}

}  // namespace

Lateness::Lateness(pid_t pid)
    : m_pid(pid),
      m_made(std::chrono::steady_clock::now()),
      m_noted(m_made),
      m_seenRunning(m_made),
      m_last(MainWait(pid)) {}

void Lateness::Note() {
  const bool disk = OnDisk(m_pid);
  const long long wait = MainWait(m_pid);
  const auto now = std::chrono::steady_clock::now();
  if (disk) m_disk += now - m_noted;
  m_noted = now;
  if (wait < 0) return;
  // Nothing is clipped here: what the wait under way at the making brought from before it is
  // held back in Waited(), and nothing else is, so that a count beyond the time watched shows.
  if (m_last >= 0 && wait > m_last) {
    const auto share = std::chrono::nanoseconds(wait - m_last);
    if (m_counted == m_counted.zero()) m_first = share;
    m_counted += share;
  }
  m_last = wait;
}

std::chrono::steady_clock::duration Lateness::Waited() const { return Hold(m_counted, m_first, Watched()); }

std::chrono::steady_clock::duration Lateness::Excused() const { return Excuse(Waited(), OnTheDisk(), Watched()); }

std::chrono::steady_clock::duration Hold(std::chrono::steady_clock::duration counted,
                                         std::chrono::steady_clock::duration first,
                                         std::chrono::steady_clock::duration watched) {
  // A wait under way at the start is the first to come in, with whatever came in beside it at the
  // same note; every wait after it began after the start, and they lie, one after the other, in
  // the time watched. An honest count less its first share is never more than the time watched.
  return std::max(std::min(counted, watched), counted - first);
}

std::chrono::steady_clock::duration Excuse(std::chrono::steady_clock::duration waited,
                                           std::chrono::steady_clock::duration disk,
                                           std::chrono::steady_clock::duration watched) {
  if (waited > watched || disk > watched) {
    ADD_FAILURE() << "the process is said to have waited " << waited / std::chrono::milliseconds(1)
                  << " ms for a processor and " << disk / std::chrono::milliseconds(1) << " ms on the disk in the "
                  << watched / std::chrono::milliseconds(1) << " ms it was watched: no measure of it";
  }
  return std::min(waited + disk, watched);
}

int WaitEnd(pid_t pid, std::chrono::milliseconds timeout, Lateness* lateness) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    siginfo_t info{};
    // Taken before the look: a process found running was still there after this moment.
    const auto looked = std::chrono::steady_clock::now();
    // Ended, but left unreaped: its last counts can still be read.
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
    if (lateness) {
      lateness->SeenRunningAt(looked);
      lateness->Note();
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (lateness) lateness->Note();
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testsupport
