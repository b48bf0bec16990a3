// What a loaded machine took from a program under test, as the timed ends count it: the wait of
// the program's main thread, which carries the end, whatever its other threads wait beside it,
// and never more than the time the program was watched.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/lateness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the main thread of each process below works or sleeps before it ends, and how long
// after its start it sleeps first, which gives the test the time to watch it from before.
constexpr auto kSpan = 500ms;
constexpr auto kLead = 300ms;  // doubled at each new start (below)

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

// Asleep until `when` of the steady clock (the system's monotonic clock).
void SleepUntil(Clock::time_point when) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  const timespec until{time_t(ns / 1000000000), long(ns % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// Whether a process's main thread is asleep in clock_nanosleep: the call it is in (the first
// figure of its syscall file, "running" when it runs), then its state (S, asleep). Seen in the
// call first, it cannot have left it before its time when it is then seen asleep.
bool AsleepInItsSleep(pid_t pid) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
  std::ifstream syscall(task + "/syscall");
  long call = -1;
  if (!(syscall >> call) || call != SYS_clock_nanosleep) return false;
  std::ifstream stat(task + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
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

// What the main thread of a process below measured of its own wait for a processor, from its go
// to its last look at the clock before it ends.
struct OwnMeasure {
  Clock::time_point last;
  Clock::duration waited;
};

// A process on `cpu` with `others` threads of its own spinning or asleep from its go, `lead`
// ahead, which its main thread writes to `ready`; the main thread sleeps until the go and spins
// for kSpan, or sleeps until kSpan after the go, and ends the process. It writes to `result` its
// main thread's wait for a processor from the go on: the time it was not running while it was to
// run, taken from the clocks, not from the kernel's count (the time it took to wake after its
// sleep, and the time it did not run while it spun).
pid_t Program(int cpu, bool mainSpins, int others, bool othersSpin, Clock::duration lead, int ready, int result) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  PinTo(cpu);
  // The others too start at the go, told it once they are there: spinning before it, they would
  // keep the main thread from its sleep on a busy processor.
  std::mutex lock;
  std::condition_variable told;
  std::optional<Clock::time_point> start;
  for (int i = 0; i < others; ++i) {
    std::thread([&lock, &told, &start, othersSpin] {
      std::unique_lock<std::mutex> held(lock);
      told.wait(held, [&] { return start.has_value(); });
      const Clock::time_point go = *start;
      held.unlock();
      SleepUntil(go);
      for (;;) {
        if (!othersSpin) pause();
      }
    }).detach();
  }
  const auto cpuStart = ThreadCpu();
  const Clock::time_point go = Clock::now() + lead;
  {
    const std::lock_guard<std::mutex> held(lock);
    start = go;
  }
  told.notify_all();
  if (write(ready, &go, sizeof go) != sizeof go) _exit(1);
  OwnMeasure own{};
  if (mainSpins) {
    SleepUntil(go);
    Spin(Clock::now() + kSpan);
    own.last = Clock::now();
    own.waited = (own.last - go) - (ThreadCpu() - cpuStart);
  } else {
    SleepUntil(go + kSpan);
    own.last = Clock::now();
    own.waited = own.last - (go + kSpan);
  }
  _exit(write(result, &own, sizeof own) == sizeof own ? 0 : 1);
}

// Each process watched from before its go to its end, as a timed end watches the program: the time
// excused is its main thread's wait, never the sum over its threads, which comes to about the
// whole time watched where the others spin beside it. Asleep, the main thread waited only when it
// woke. The watch starts with the main thread asleep, before its go: a wait under way when the
// watch starts is the next case's. The count may pass the main thread's own measure only by its
// waits on its way to the end, after its last look at the clock, and fall short of it by time
// taken from the thread while it ran that the kernel counts as no wait, such as the machine's
// host's and the kernel's own interrupt work (54 ms of a 384-ms wait seen; half of it allowed).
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
    // A test held up past the go, on a loaded machine, starts again with twice the lead.
    for (int attempt = 0;; ++attempt) {
      int ready[2], result[2];
      ASSERT_EQ(0, pipe(ready));
      ASSERT_EQ(0, pipe(result));
      Running spinner{r.spinnerBeside ? Spinner(cpu) : 0};
      Running program{Program(cpu, r.mainSpins, r.others, r.othersSpin, kLead * (1 << attempt), ready[1], result[1])};
      ASSERT_GT(program.pid, 0);
      Clock::time_point go;
      ASSERT_EQ(ssize_t(sizeof go), read(ready[0], &go, sizeof go));
      while (!AsleepInItsSleep(program.pid) && Clock::now() < go) std::this_thread::sleep_for(1ms);
      const bool asleep = AsleepInItsSleep(program.pid);
      testsupport::Lateness lateness(program.pid);
      const bool before = asleep && Clock::now() < go;
      const int status = testsupport::WaitEnd(program.pid, 20s, &lateness);
      const auto ended = Clock::now();
      if (status != -1) program.pid = 0;  // collected
      ASSERT_EQ(0, status);
      OwnMeasure own{};
      ASSERT_EQ(ssize_t(sizeof own), read(result[0], &own, sizeof own));
      for (int fd : {ready[0], ready[1], result[0], result[1]}) close(fd);
      if (!before) {
        ASSERT_LT(attempt, 4) << "the watch never started before the go";
        continue;
      }
      const auto excused = lateness.Excused();
      const auto afterLast = ended - own.last;
      printf("%s: %lld ms excused, the main thread waited %lld ms, then ended within %lld ms; %lld ms watched\n",
             r.name, Ms(excused), Ms(own.waited), Ms(afterLast), Ms(lateness.Watched()));
      EXPECT_LE(Ms(excused), Ms(lateness.Watched()));
      EXPECT_LE(Ms(excused), Ms(own.waited + afterLast) + 2) << "ms excused against the main thread's wait";
      EXPECT_GE(Ms(excused), Ms(own.waited) / 2) << "ms excused against the main thread's wait";
      break;
    }
  }
}

// The main thread spins beside another program on its processor, at the lowest priority once it
// has said it is ready, so that it waits for its turn long stretches at a time, and ends as soon
// as it sees the go: the watch mostly starts in the middle of such a wait, which the kernel counts
// whole once the thread runs again, before the watch as well. The wait excused never comes to
// more than the time watched, and no such end fails the test; the ends whose count reached back
// past the time watched are held to it, and there are such ends (a count left whole fails them).
TEST(Lateness, AWaitUnderWayAtTheStartCountsFromTheStart) {
  const int cpu = OneProcessor();
  const Running spinner{Spinner(cpu)};
  ASSERT_GT(spinner.pid, 0);
  auto* go = static_cast<std::atomic<bool>*>(
      mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(MAP_FAILED, static_cast<void*>(go));
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  // Ends until six were held (on a busy processor the program's turns come seconds apart).
  int held = 0, end = 0;
  for (; end < 16 && held < 6; ++end) {
    SCOPED_TRACE("end " + std::to_string(end));
    new (go) std::atomic<bool>(false);
    Running program{fork()};
    if (program.pid == 0) {
      PinTo(cpu);
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1 || setpriority(PRIO_PROCESS, 0, 19) != 0) _exit(1);
      while (!go->load()) {
      }
      // Its end back at the usual priority where it may (privileged), or it takes a second.
      (void)setpriority(PRIO_PROCESS, 0, 0);
      _exit(0);
    }
    ASSERT_GT(program.pid, 0);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    // Spinning a while beside the other, so that its turn has passed to the other some time ago.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 10 * (end % 5)));
    testsupport::Lateness lateness(program.pid);
    go->store(true);
    const int status = testsupport::WaitEnd(program.pid, 20s, &lateness);
    if (status != -1) program.pid = 0;  // collected
    ASSERT_EQ(0, status);
    EXPECT_LE(lateness.Waited().count(), lateness.Watched().count()) << "ns waited against the time watched";
    EXPECT_LE(lateness.Excused().count(), lateness.Watched().count()) << "ns excused against the time watched";
    if (lateness.Waited() == lateness.Watched()) ++held;
  }
  printf("%d of %d ends held to the time watched\n", held, end);
  EXPECT_GT(held, 0) << "no watch started in the middle of a wait";
  close(ready[0]);
  close(ready[1]);
  munmap(go, sizeof(std::atomic<bool>));
}

// The wait and the time on the disk lengthen a limit together by no more than the time watched.
// A wait counted past the time watched by no more than the first share that came in is held to
// it: a wait under way at the start of the watch came in whole with that share. Past it by more,
// or a time on the disk beyond the time watched, is no measure of the program, and the test fails.
TEST(Lateness, NeverMoreThanTheTimeWatched) {
  const struct Row {
    Clock::duration waited, first, disk, watched, excused;
    bool fails;
  } rows[] = {
      {0ms, 0ms, 0ms, 800ms, 0ms, false},
      {300ms, 0ms, 0ms, 800ms, 300ms, false},
      {300ms, 300ms, 0ms, 800ms, 300ms, false},
      {300ms, 0ms, 200ms, 800ms, 500ms, false},
      {600ms, 0ms, 600ms, 800ms, 800ms, false},
      {800ms, 0ms, 0ms, 800ms, 800ms, false},
      {801ms, 0ms, 0ms, 800ms, 800ms, true},
      {10s, 0ms, 0ms, 800ms, 800ms, true},
      {0ms, 0ms, 900ms, 800ms, 800ms, true},
      // A wait under way at the start, 150 ms of it before the watch.
      {950ms, 200ms, 0ms, 800ms, 800ms, false},
      {900ms, 100ms, 0ms, 800ms, 800ms, false},
      {900ms, 100ms, 100ms, 800ms, 800ms, false},
      {1000ms, 1000ms, 0ms, 800ms, 800ms, false},
      // More than that share can bring: waits counted twice, or other threads' waits.
      {901ms, 100ms, 0ms, 800ms, 800ms, true},
      {1600ms, 200ms, 0ms, 800ms, 800ms, true},
      {10s, 9s, 0ms, 800ms, 800ms, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(Ms(r.waited)) + " ms waited (" + std::to_string(Ms(r.first)) + " ms first), " +
                 std::to_string(Ms(r.disk)) + " ms on the disk, " + std::to_string(Ms(r.watched)) + " ms watched");
    const auto held = testsupport::Hold(r.waited, r.first, r.watched);
    Clock::duration excused{};
    if (r.fails) {
      EXPECT_NONFATAL_FAILURE(excused = testsupport::Excuse(held, r.disk, r.watched), "no measure of it");
    } else {
      excused = testsupport::Excuse(held, r.disk, r.watched);
    }
    EXPECT_EQ(Ms(r.excused), Ms(excused));
  }
}

}  // namespace
