#include "tests/support/lateness.h"

#include <dirent.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The threads of a process and each one's run-queue wait so far, in nanoseconds (the second
// figure of its schedstat); *disk tells whether one of them is in the middle of a disk operation.
std::map<pid_t, long long> Waits(pid_t pid, bool* disk = nullptr) {
  std::map<pid_t, long long> waits;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return waits;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    long long running = 0, waiting = 0;
    if (stat >> running >> waiting) waits[pid_t(std::atoll(entry->d_name))] = waiting;
    if (disk && !*disk) *disk = State(tasks + "/" + entry->d_name + "/stat") == 'D';
  }
  closedir(dir);
  return waits;
}

}  // namespace

Lateness::Lateness(pid_t pid)
    : m_pid(pid),
      m_made(std::chrono::steady_clock::now()),
      m_noted(m_made),
      m_seenRunning(m_made),
      m_last(Waits(pid)) {}

void Lateness::Note() {
  bool disk = false;
  const auto waits = Waits(m_pid, &disk);
  const auto now = std::chrono::steady_clock::now();
  const auto span = now - m_noted;
  if (disk) m_disk += span;
  m_noted = now;
  long long waited = 0;
  for (const auto& thread : waits) {
    const auto last = m_last.find(thread.first);
    // A thread started since the last note waited all its count meanwhile.
    waited += std::max(0LL, thread.second - (last == m_last.end() ? 0 : last->second));
    m_last[thread.first] = thread.second;
  }
  m_waited += std::min(std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(waited)),
                       span);
}

std::chrono::steady_clock::duration Lateness::Excused() const {
  if (Waited() > Watched() || OnTheDisk() > Watched()) {
    ADD_FAILURE() << "the process is said to have waited " << Waited() / std::chrono::milliseconds(1)
                  << " ms for a processor and " << OnTheDisk() / std::chrono::milliseconds(1)
                  << " ms on the disk in the " << Watched() / std::chrono::milliseconds(1)
                  << " ms it was watched: no measure of it";
  }
  return std::min(Waited() + OnTheDisk(), Watched());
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
