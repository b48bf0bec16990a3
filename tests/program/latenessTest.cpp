// What a loaded machine took from a program under test, as the timed ends count it: the wait of
// the program's main thread, which carries the end, whatever its other threads wait beside it,
// and never more than the time the program was watched.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "tests/support/lateness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the main thread of each process below works or sleeps before it ends.
constexpr auto kSpan = 500ms;

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

Clock::duration ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void Spin(Clock::time_point until) {
  while (Clock::now() < until) {
  }
}

// The last processor this process may run on: the processes below share it.
int OneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  for (int cpu = CPU_SETSIZE - 1; cpu > 0; --cpu)
    if (CPU_ISSET(cpu, &set)) return cpu;
  return 0;
}

// The calling thread, and those it starts from now on, run on `cpu` only.
void PinTo(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Another program spinning on `cpu` until it is killed.
pid_t Spinner(int cpu) {
  const pid_t pid = fork();
  if (pid == 0) {
    PinTo(cpu);
    for (;;) {
    }
  }
  return pid;
}

// A child process still running at the end of a scope (a case stopped half-way) is killed.
struct Running {
  pid_t pid;
  ~Running() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// A process on `cpu` whose main thread spins or sleeps for kSpan once told to go, and then ends
// the process, with `others` threads of its own spinning or asleep meanwhile. It writes to
// `result` its main thread's wait for a processor over the span: the time it was not running
// while it spun; none while it slept.
pid_t Program(int cpu, bool mainSpins, int others, bool othersSpin, int ready, int go, int result) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  PinTo(cpu);
  for (int i = 0; i < others; ++i) {
    std::thread([othersSpin] {
      for (;;) {
        if (!othersSpin) pause();
      }
    }).detach();
  }
  char byte = 0;
  if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) _exit(1);
  const auto start = Clock::now();
  const auto cpuStart = ThreadCpu();
  if (mainSpins) Spin(start + kSpan);
  else std::this_thread::sleep_for(kSpan);
  const long long waited =
      mainSpins ? std::chrono::nanoseconds((Clock::now() - start) - (ThreadCpu() - cpuStart)).count() : 0;
  _exit(write(result, &waited, sizeof waited) == sizeof waited ? 0 : 1);
}

// Each process watched from its go to its end, as a timed end watches the program: the time
// excused is its main thread's wait, never the sum over its threads, which comes to about the
// whole time watched where the others spin beside it. Asleep, the main thread waited for nothing,
// whatever the others waited. The count may pass the main thread's own measure by its waits at
// the go and on its way to the end (a few ms; 100 allowed), and fall short of it by time taken
// from the thread while it ran that the kernel counts as no wait, such as the machine's host's
// and the kernel's own interrupt work (54 ms of a 384-ms wait seen; half of it allowed).
TEST(Lateness, TheMainThreadsWaitIsExcusedNotTheOthers) {
  const struct Row {
    const char* name;
    bool mainSpins;
    int others;
    bool othersSpin;
    bool spinnerBeside;  // another program spins on the same processor
  } rows[] = {
      {"the main thread asleep, three others spinning", false, 3, true, false},
      {"the main thread spinning beside another of its own", true, 1, true, false},
      {"the main thread spinning beside another program, its others asleep", true, 3, false, true},
  };
  const int cpu = OneProcessor();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int ready[2], go[2], result[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(go));
    ASSERT_EQ(0, pipe(result));
    Running spinner{r.spinnerBeside ? Spinner(cpu) : 0};
    Running program{Program(cpu, r.mainSpins, r.others, r.othersSpin, ready[1], go[0], result[1])};
    ASSERT_GT(program.pid, 0);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    testsupport::Lateness lateness(program.pid);
    ASSERT_EQ(1, write(go[1], &byte, 1));
    const int status = testsupport::WaitEnd(program.pid, 10s, &lateness);
    if (status != -1) program.pid = 0;  // collected
    ASSERT_EQ(0, status);
    long long reference = -1;
    ASSERT_EQ(ssize_t(sizeof reference), read(result[0], &reference, sizeof reference));
    for (int fd : {ready[0], ready[1], go[0], go[1], result[0], result[1]}) close(fd);

    const auto excused = lateness.Excused();
    const auto waited = std::chrono::nanoseconds(reference);
    printf("%s: %lld ms excused, the main thread waited %lld ms, %lld ms watched\n", r.name, Ms(excused), Ms(waited),
           Ms(lateness.Watched()));
    EXPECT_LE(Ms(excused), Ms(lateness.Watched()));
    EXPECT_LT(Ms(excused), Ms(waited) + 100) << "ms excused against the main thread's wait";
    EXPECT_GE(Ms(excused), Ms(waited) / 2) << "ms excused against the main thread's wait";
  }
}

// The main thread spins beside another program on its processor, waiting for it now and then,
// and ends as soon as it sees the go: the watch often starts in the middle of a wait, which the
// kernel counts whole once the thread runs again, before the watch as well. The wait excused
// never comes to more than the time watched, and no such end fails the test.
TEST(Lateness, AWaitUnderWayAtTheStartCountsFromTheStart) {
  const int cpu = OneProcessor();
  const Running spinner{Spinner(cpu)};
  ASSERT_GT(spinner.pid, 0);
  auto* go = static_cast<std::atomic<bool>*>(
      mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(MAP_FAILED, static_cast<void*>(go));
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  for (int end = 0; end < 60; ++end) {
    SCOPED_TRACE("end " + std::to_string(end));
    new (go) std::atomic<bool>(false);
    Running program{fork()};
    if (program.pid == 0) {
      PinTo(cpu);
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      while (!go->load()) {
      }
      _exit(0);
    }
    ASSERT_GT(program.pid, 0);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    // Spinning a while beside the other, so that its turns alternate with the other's.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + end % 7));
    testsupport::Lateness lateness(program.pid);
    go->store(true);
    const int status = testsupport::WaitEnd(program.pid, 10s, &lateness);
    if (status != -1) program.pid = 0;  // collected
    ASSERT_EQ(0, status);
    EXPECT_LE(Ms(lateness.Waited()), Ms(lateness.Watched()));
    EXPECT_LE(Ms(lateness.Excused()), Ms(lateness.Watched()));
  }
  close(ready[0]);
  close(ready[1]);
  munmap(go, sizeof(std::atomic<bool>));
}

// The wait and the time on the disk lengthen a limit together by no more than the time watched;
// either one counted beyond it is no measure of the program, and the test fails.
TEST(Lateness, NeverMoreThanTheTimeWatched) {
  const struct Row {
    Clock::duration waited, disk, watched, excused;
    bool fails;
  } rows[] = {
      {0ms, 0ms, 800ms, 0ms, false},
      {300ms, 0ms, 800ms, 300ms, false},
      {300ms, 200ms, 800ms, 500ms, false},
      {600ms, 600ms, 800ms, 800ms, false},
      {800ms, 0ms, 800ms, 800ms, false},
      {801ms, 0ms, 800ms, 800ms, true},
      {10s, 0ms, 800ms, 800ms, true},
      {0ms, 900ms, 800ms, 800ms, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(Ms(r.waited)) + " ms waited, " + std::to_string(Ms(r.disk)) + " ms on the disk, " +
                 std::to_string(Ms(r.watched)) + " ms watched");
    Clock::duration excused{};
    if (r.fails) {
      EXPECT_NONFATAL_FAILURE(excused = testsupport::Excuse(r.waited, r.disk, r.watched), "no measure of it");
    } else {
      excused = testsupport::Excuse(r.waited, r.disk, r.watched);
    }
    EXPECT_EQ(Ms(r.excused), Ms(excused));
  }
}

}  // namespace
