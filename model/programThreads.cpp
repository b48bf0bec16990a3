#include "model/programThreads.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace programThreads {
namespace {

struct Entry {
  std::string name;
  std::function<void()> wake;
  std::thread thread;
  pid_t tid = 0;  // the kernel's id of the thread, once it runs
  bool done = false;
};

struct Roll {
  std::mutex mutex;
  std::condition_variable finished;
  std::list<Entry> entries;
  std::atomic<bool> ending{false};
};

void JoinFinishedAtExit();

// Made on first use and never destroyed: a thread left running at a forced end may still
// report to it.
Roll& TheRoll() {
  static Roll* roll = [] {
    std::atexit(&JoinFinishedAtExit);
    return new Roll;
  }();
  return *roll;
}

// Takes the entries of threads that have returned out of the roll (lock held).
std::list<Entry> TakeDone(Roll& roll) {
  std::list<Entry> done;
  for (auto it = roll.entries.begin(); it != roll.entries.end();) {
    auto next = std::next(it);
    if (it->done) done.splice(done.end(), roll.entries, it);
    it = next;
  }
  return done;
}

// Joins threads that have marked themselves done: each only has its return left to make.
void Join(std::list<Entry>& done) {
  for (Entry& entry : done)
    if (entry.thread.joinable()) entry.thread.join();
}

// A process that returns from main without ending its threads first (a test program) joins
// those that have returned and lets the others go as they are, waiting for none; the program
// itself has joined them all by then.
void JoinFinishedAtExit() {
  Roll& roll = TheRoll();
  std::list<Entry> done;
  {
    std::lock_guard<std::mutex> lock(roll.mutex);
    done = TakeDone(roll);
    for (Entry& entry : roll.entries)
      if (entry.thread.joinable()) entry.thread.detach();
  }
  Join(done);
}

}  // namespace

bool Start(const std::string& name, std::function<void()> body, std::function<void()> wake) {
  Roll& roll = TheRoll();
  std::list<Entry> done;
  {
    std::lock_guard<std::mutex> lock(roll.mutex);
    if (roll.ending) return false;
    done = TakeDone(roll);
    roll.entries.emplace_back();
    Entry* entry = &roll.entries.back();
    entry->name = name;
    entry->wake = std::move(wake);
    // The entry stays in the roll until its thread is joined, so the thread may mark it.
    entry->thread = std::thread([&roll, entry, body = std::move(body)]() mutable {
      {
        std::lock_guard<std::mutex> lock(roll.mutex);
        entry->tid = gettid();
      }
      body();
      // What the body captured goes on this thread, before it counts as done.
      body = nullptr;
      std::lock_guard<std::mutex> lock(roll.mutex);
      entry->done = true;
      roll.finished.notify_all();
    });
  }
  Join(done);
  return true;
}

bool Ending() { return TheRoll().ending; }

size_t Running() {
  Roll& roll = TheRoll();
  std::lock_guard<std::mutex> lock(roll.mutex);
  size_t running = 0;
  for (const Entry& entry : roll.entries) running += entry.done ? 0 : 1;
  return running;
}

namespace {

// How often a thread still running past the limit is looked at, and how far the wait for such
// threads goes in all, a multiple of the limit.
constexpr std::chrono::milliseconds kLook{50};
constexpr int kMostLimits = 4;

// True when the thread is on its way: running or ready to run, or in the middle of a disk
// operation (the kernel's R and D). A thread asleep waits on something else (a peer, a name
// lookup) that the end does not wait for.
bool OnItsWay(pid_t tid) {
  if (tid == 0) return true;  // started, not yet running
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name = line.rfind(')');
  if (name == std::string::npos || name + 2 >= line.size()) return false;
  const char state = line[name + 2];
  return state == 'R' || state == 'D';
}

}  // namespace

size_t StopAll(std::chrono::milliseconds limit, std::string* late) {
  Roll& roll = TheRoll();
  const auto start = std::chrono::steady_clock::now();
  auto deadline = start + limit;
  const auto most = start + limit * kMostLimits;
  std::vector<std::function<void()>> wakes;
  {
    std::lock_guard<std::mutex> lock(roll.mutex);
    roll.ending = true;
    for (const Entry& entry : roll.entries)
      if (!entry.done && entry.wake) wakes.push_back(entry.wake);
  }
  // Out of the lock: a wake may trace, or take a lock a body holds while it finishes.
  for (auto& wake : wakes) wake();
  std::list<Entry> done;
  size_t running = 0;
  {
    std::unique_lock<std::mutex> lock(roll.mutex);
    auto allDone = [&] {
      for (const Entry& entry : roll.entries)
        if (!entry.done) return false;
      return true;
    };
    // The limit is the time the threads are given to return. On a loaded machine a thread may
    // spend it waiting for a processor or for the disk: the wait goes on while one is on its
    // way so, up to kMostLimits times the limit; it ends once none was at two looks in a row.
    int asleep = 0;
    while (!roll.finished.wait_until(lock, deadline, allDone)) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= most) break;
      bool onItsWay = false;
      for (const Entry& entry : roll.entries) onItsWay = onItsWay || (!entry.done && OnItsWay(entry.tid));
      asleep = onItsWay ? 0 : asleep + 1;
      if (asleep == 2) break;
      deadline = std::min(most, now + kLook);
    }
    done = TakeDone(roll);
    for (Entry& entry : roll.entries) {
      ++running;
      if (late) *late += (late->empty() ? "" : ", ") + entry.name;
    }
  }
  Join(done);
  return running;
}

}  // namespace programThreads
