// The writer's share of the link watch: a link is ended when the peer sent nothing for the watch's
// time, whether data waits for it (unacknowledged, or unsent for want of a way) or the link rests
// (the system's probes then went unanswered), or when the peer is heard all along without
// acknowledging what waits for it; a try of the system's at the data that falls just past that
// time is waited for, as late as the system's timer may fire it. Also how far the peer's system
// acknowledged what was sent.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "model/log.h"
#include "network/sslManager.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the peer's system takes to answer a try beside the round trip: its delayed
// acknowledgement, and some.
const int kAnswerMs = 250;

int64_t AnswerMs(const TcpFigures& figures) {
  return 2 * static_cast<int64_t>(figures.roundTrip) / 1000 + kAnswerMs;
}

// How late the system's timer wheel may fire a timer set so long ahead (ms): by the width of a
// slot of the wheel's level that holds it, an eighth of the time ahead at most (each level is 8
// times as coarse as the one below and holds 63 slots' worth of it), and the 2.05 s of a 250 Hz
// kernel's coarsest level below the longest wait between two tries, two minutes, and a tick.
int64_t TimerLateness(int64_t timerMs) {
  return std::min<int64_t>(timerMs * 8 / 63, 2100);
}

}  // namespace

int SSLManager::LinkSocket() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_closed || !m_bio) return -1;
  return SocketLocked();
}

int SSLManager::WatchSlice() const {
  return std::clamp(m_silentMs / 20, 50, 1000);
}

int SSLManager::Watch(int fd) {
  const int silentMs = m_silentMs;
  TcpFigures figures;
  if (silentMs <= 0 || fd < 0 || !ReadTcpFigures(fd, &figures)) return -1;
  const int64_t now = NowMs();
  const int64_t received = now - figures.silence;
  if (!figures.waits) {
    m_waiting = Waiting();
    if (!figures.rests) return -1;
    // All that was sent got through, the last of it sent so long ago.
    m_wayOut = std::max(m_wayOut, now - static_cast<int64_t>(figures.lastTry));
    // At rest the silence reaches the watch's time no sooner than this.
    const int64_t left = received + silentMs - now;
    if (left > 0) return static_cast<int>(std::clamp<int64_t>(left, WatchSlice(), silentMs));
    return EndLink("nothing received at rest", figures);
  }
  NoteWaiting(figures, now);
  int64_t due = received + silentMs;
  int64_t waitUntil = due + m_watch.lateTryMs;
  // Heard all along, the peer tells nothing of the way out: the watch then runs for twice heardMs
  // from the last sign that what was sent got through, and heardMs from the peer's first word
  // past the answer at least; a try of the system's is waited for only as far from that sign.
  const int64_t sign = m_wayOut + 2 * m_watch.heardMs;
  const int64_t heardDue = std::max(sign, m_waiting.heard + m_watch.heardMs);
  const bool heard = HeardAllAlong(figures, now) && heardDue < due;
  if (heard) {
    due = heardDue;
    waitUntil = sign + m_watch.lateTryMs;
  }
  if (now < due) return static_cast<int>(std::min<int64_t>(WatchSlice(), due - now));
  const int64_t awaited = AwaitedAnswer(fd, figures, now);
  if (awaited > now && awaited <= waitUntil) return static_cast<int>(std::min<int64_t>(WatchSlice(), awaited - now));
  return EndLink(heard ? "what was sent waits unacknowledged, the peer heard all along" : "nothing received",
                 figures);
}

void SSLManager::NoteWaiting(const TcpFigures& figures, int64_t now) {
  if (!m_waiting.waits || figures.acknowledged != m_waiting.acknowledged) {
    // Part of what waited got through since the last look.
    if (m_waiting.waits) m_wayOut = std::max(m_wayOut, m_waiting.looked);
    m_waiting = Waiting();
    m_waiting.waits = true;
    m_waiting.acknowledged = figures.acknowledged;
    m_waiting.since = now;
  }
  m_waiting.looked = now;
  // Something the peer sent after it had the time to acknowledge what waits, yet did not.
  const int64_t received = now - figures.silence;
  if (m_waiting.heard == 0 && received > m_waiting.since + AnswerMs(figures)) {
    m_waiting.heard = received;
    m_waiting.triesWhenHeard = figures.tries;
  }
}

bool SSLManager::HeardAllAlong(const TcpFigures& figures, int64_t now) const {
  if (m_waiting.heard == 0) return false;
  // A try since the peer was heard went unanswered: what it sends comes in while what the
  // program sends does not get through. Heard only once a silence is over, the peer may well
  // answer the next try.
  const uint64_t tries = figures.tries - m_waiting.triesWhenHeard;
  return tries > 1 || (tries == 1 && now - figures.lastTry + AnswerMs(figures) <= now);
}

int64_t SSLManager::AwaitedAnswer(int fd, const TcpFigures& figures, int64_t now) {
  const int64_t answer = AnswerMs(figures);
  const int64_t lastTry = now - figures.lastTry;
  if (lastTry + answer > now) return lastTry + answer;
  // The next try as the socket's timer shows it, noted once a try: a timer that has run out shows
  // nothing more until it fires.
  if (m_waiting.nextTry == 0 || figures.tries != m_waiting.triesThen) {
    const long next = NextTryMs(fd);
    if (next < 0) return 0;
    m_waiting.nextTry = now + next;
    m_waiting.triesThen = figures.tries;
    m_waiting.timerMs = static_cast<int64_t>(figures.lastTry) + next;
  }
  return m_waiting.nextTry + TimerLateness(m_waiting.timerMs) + answer;
}

int SSLManager::EndLink(const char* why, const TcpFigures& figures) {
  TRACE_ERROR("SSLManager : %s for %u ms (%u bytes unsent): the link is lost", why, figures.silence, figures.unsent);
  ResetConnection();
  return kLinkEnded;
}

void SSLManager::NoteWritten(uint64_t queued) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_closed || !m_bio) return;
  m_written.push_back({queued, BIO_number_written(m_bio)});
  // What is acknowledged by now needs only its last batch kept.
  DeliveredLocked();
}

uint64_t SSLManager::DeliveredLocked() {
  if (m_closed || !m_bio || m_written.empty()) return m_delivered;
  const int fd = SocketLocked();
  const int unacknowledged = fd >= 0 ? UnacknowledgedBytes(fd) : -1;
  if (unacknowledged < 0) return m_delivered;
  const uint64_t written = BIO_number_written(m_bio);
  const uint64_t acknowledged = written - std::min<uint64_t>(written, static_cast<uint64_t>(unacknowledged));
  while (!m_written.empty() && m_written.front().socket <= acknowledged) {
    m_delivered = m_written.front().queued;
    m_written.pop_front();
  }
  return m_delivered;
}

uint64_t SSLManager::DeliveredBytes() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return DeliveredLocked();
}
