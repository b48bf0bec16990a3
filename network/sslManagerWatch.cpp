// The writer's share of the link watch: a link is ended when the peer sent nothing for the watch's
// time, whether data waits for it (unacknowledged, or unsent for want of a way) or the link rests
// (the system's probes then went unanswered), or when the peer is heard all along without
// acknowledging what waits for it; a try of the system's at the data that falls just past that
// time is waited for. Also how far the peer's system acknowledged what was sent.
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
    // At rest the silence reaches the watch's time no sooner than this.
    const int64_t left = received + silentMs - now;
    if (left > 0) return static_cast<int>(std::clamp<int64_t>(left, WatchSlice(), silentMs));
    return EndLink("nothing received at rest", figures);
  }
  NoteWaiting(figures, now);
  int64_t due = received + silentMs;
  const bool heard = m_waiting.heard != 0 && m_waiting.heard + m_watch.heardMs < due;
  if (heard) due = m_waiting.heard + m_watch.heardMs;
  if (now < due) return static_cast<int>(std::min<int64_t>(WatchSlice(), due - now));
  const int64_t awaited = AwaitedAnswer(fd, figures, now, heard);
  if (awaited > now && awaited <= due + m_watch.lateTryMs) return static_cast<int>(awaited - now);
  return EndLink(heard ? "what was sent waits unacknowledged, the peer heard all along" : "nothing received",
                 figures);
}

void SSLManager::NoteWaiting(const TcpFigures& figures, int64_t now) {
  if (!m_waiting.waits || figures.acknowledged != m_waiting.acknowledged) {
    m_waiting = Waiting();
    m_waiting.waits = true;
    m_waiting.acknowledged = figures.acknowledged;
    m_waiting.since = now;
  }
  // Something the peer sent after it had the time to acknowledge what waits, yet did not.
  const int64_t received = now - figures.silence;
  if (m_waiting.heard == 0 && received > m_waiting.since + AnswerMs(figures)) {
    m_waiting.heard = received;
    m_waiting.triesWhenHeard = figures.tries;
  }
}

int64_t SSLManager::AwaitedAnswer(int fd, const TcpFigures& figures, int64_t now, bool heard) {
  const int64_t answer = AnswerMs(figures);
  const int64_t lastTry = now - figures.lastTry;
  if (heard) {
    // The peer, heard all along, let a try since go unanswered: the next would fare no better.
    const uint64_t tries = figures.tries - m_waiting.triesWhenHeard;
    if (tries > 1 || (tries == 1 && lastTry + answer <= now)) return 0;
  }
  if (lastTry + answer > now) return lastTry + answer;
  const long next = NextTryMs(fd);
  return next < 0 ? 0 : now + next + answer;
}

int SSLManager::EndLink(const char* why, const TcpFigures& figures) {
  TRACE_ERROR("SSLManager : %s for %u ms (%u bytes unsent): the link is lost", why, figures.silence, figures.unsent);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fatal = true;
  }
  CloseConnection();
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
