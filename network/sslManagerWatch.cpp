// The writer's share of the link watch: a link whose peer sent nothing for the watch's time is
// ended, whether data waits for the peer (unacknowledged, or unsent for want of a way) or the link
// rests (the system's probes then went unanswered); and how far the peer's system acknowledged
// what was sent.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "model/log.h"
#include "network/sslManager.h"

namespace {

// Bytes written on the socket and not yet acknowledged by the peer's system, or -1.
int Unacknowledged(int fd) {
  int bytes = 0;
  return ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

// Whether what was written on the socket waits for the peer's system: sent and not acknowledged,
// or held unsent by this machine although the peer has room for it (the way is cut here: a
// firewall's rule, no route, the interface gone, and the system puts nothing on the wire). Data
// held back by a peer whose window is shut is the system's to watch: its probes are answered,
// and its bound on unacknowledged time ends the link should the window stay shut.
bool WaitsForPeer(const tcp_info& info, socklen_t length) {
  if (info.tcpi_unacked > 0) return true;
  const socklen_t known = offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd;
  return length >= known && info.tcpi_notsent_bytes > 0 && info.tcpi_snd_wnd > 0;
}

// Whether nothing written on the socket waits: the system then probes the peer, whose system
// answers while it is there.
bool Rests(const tcp_info& info, socklen_t length) {
  const socklen_t known = offsetof(tcp_info, tcpi_notsent_bytes) + sizeof info.tcpi_notsent_bytes;
  return length >= known && info.tcpi_unacked == 0 && info.tcpi_notsent_bytes == 0;
}

// How long the peer's system sent nothing (ms): an acknowledgement, an answered probe or data,
// anything it sent counts. False when the system does not tell, or when the link neither rests
// nor waits for the peer.
bool Silence(int fd, unsigned* silence, unsigned* unsent) {
  struct tcp_info info;
  socklen_t length = sizeof info;
  memset(&info, 0, sizeof info);
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  if (!WaitsForPeer(info, length) && !Rests(info, length)) return false;
  *silence = std::min(info.tcpi_last_ack_recv, info.tcpi_last_data_recv);
  if (unsent) *unsent = info.tcpi_notsent_bytes;
  return true;
}

}  // namespace

bool SSLManager::AwaitsAcknowledgement(int fd) {
  return Unacknowledged(fd) > 0;
}

int SSLManager::LinkSocket() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_closed || !m_bio) return -1;
  return SocketLocked();
}

int SSLManager::WatchSlice() const {
  return std::clamp(m_silentMs / 20, 50, 1000);
}

int SSLManager::NextLook(int fd) {
  const int silentMs = m_silentMs;
  if (silentMs <= 0 || fd < 0) return -1;
  if (AwaitsAcknowledgement(fd)) return WatchSlice();
  // At rest the silence reaches the watch's time no sooner than this.
  unsigned silence = 0;
  if (!Silence(fd, &silence, nullptr)) return -1;
  const long long left = static_cast<long long>(silentMs) - silence;
  return static_cast<int>(std::clamp<long long>(left, WatchSlice(), silentMs));
}

bool SSLManager::EndedInSilence(int fd) {
  const int silentMs = m_silentMs;
  if (silentMs <= 0 || fd < 0) return false;
  unsigned silence = 0, unsent = 0;
  if (!Silence(fd, &silence, &unsent) || silence < static_cast<unsigned>(silentMs)) return false;
  TRACE_ERROR("SSLManager : nothing received for %u ms (%u bytes unsent): the link is lost", silence, unsent);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fatal = true;
  }
  CloseConnection();
  return true;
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
  const int unacknowledged = fd >= 0 ? Unacknowledged(fd) : -1;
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
