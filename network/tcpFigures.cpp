#include "network/tcpFigures.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Whether the system's answer reaches up to and including the field.
#define TCP_INFO_HAS(length, field) ((length) >= offsetof(tcp_info, field) + sizeof(tcp_info::field))

// The socket timers of the system's table that mean a try at data waiting for the peer: a
// retransmission (or its loss probe), and a try at data held unsent.
const unsigned kRetransmitTimer = 1;
const unsigned kUnsentTimer = 4;

}  // namespace

bool ReadTcpFigures(int fd, TcpFigures* figures) {
  struct tcp_info info;
  socklen_t length = sizeof info;
  memset(&info, 0, sizeof info);
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  if (!TCP_INFO_HAS(length, tcpi_snd_wnd)) return false;
  // Data held back by a peer whose window is shut is the system's to watch: its probes are
  // answered, and its bound on unacknowledged time ends the link should the window stay shut.
  figures->waits = info.tcpi_unacked > 0 || (info.tcpi_notsent_bytes > 0 && info.tcpi_snd_wnd > 0);
  figures->rests = info.tcpi_unacked == 0 && info.tcpi_notsent_bytes == 0;
  figures->silence = info.tcpi_last_ack_recv < info.tcpi_last_data_recv ? info.tcpi_last_ack_recv
                                                                        : info.tcpi_last_data_recv;
  figures->lastTry = info.tcpi_last_data_sent;
  figures->roundTrip = info.tcpi_rtt;
  figures->unsent = info.tcpi_notsent_bytes;
  figures->acknowledged = info.tcpi_bytes_acked;
  figures->tries = info.tcpi_data_segs_out;
  return true;
}

int UnacknowledgedBytes(int fd) {
  int bytes = 0;
  return ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

long NextTryMs(int fd) {
  struct stat status;
  struct sockaddr_storage address;
  socklen_t length = sizeof address;
  if (fstat(fd, &status) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  // The table of the calling thread's network, one line a socket: its timer and the ticks until
  // it expires, then its inode.
  const char* table = address.ss_family == AF_INET6 ? "/proc/thread-self/net/tcp6" : "/proc/thread-self/net/tcp";
  FILE* file = fopen(table, "re");
  if (!file) return -1;
  const long ticks = sysconf(_SC_CLK_TCK);
  long result = -1;
  char line[512];
  while (fgets(line, sizeof line, file)) {
    unsigned timer = 0;
    unsigned long when = 0, inode = 0;
    if (sscanf(line, " %*s %*s %*s %*x %*x:%*x %x:%lx %*x %*u %*u %lu", &timer, &when, &inode) != 3) continue;
    if (inode != status.st_ino) continue;
    if ((timer == kRetransmitTimer || timer == kUnsentTimer) && ticks > 0) result = static_cast<long>(when * 1000 / ticks);
    break;
  }
  fclose(file);
  return result;
}
