#include "tests/support/lateness.h"

#include <dirent.h>
#include <sys/wait.h>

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
      m_noted(std::chrono::steady_clock::now()),
      m_seenRunning(m_noted),
      m_first(Waits(pid)),
      m_last(m_first) {}

void Lateness::Note() {
  bool disk = false;
  const auto waits = Waits(m_pid, &disk);
  const auto now = std::chrono::steady_clock::now();
  if (disk) m_disk += now - m_noted;
  m_noted = now;
  for (const auto& thread : waits) {
    m_first.emplace(thread.first, 0);
    m_last[thread.first] = thread.second;
  }
}

std::chrono::steady_clock::duration Lateness::Waited() const {
  long long waited = 0;
  for (const auto& thread : m_last) waited += thread.second - m_first.at(thread.first);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(waited));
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
