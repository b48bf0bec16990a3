// The whole main window comes to rest after a wave of presence: with a thousand saved contacts in
// twenty groups, logged in over a real TLS link to the protocol test server, the server reports
// them all at the log-in and then changes every one of them at once, time after time. Once the
// list holds what the server said, the program must use next to no processor time: no handler
// keeps the event loop's idle time going, no timer keeps restarting itself, no layout sets off
// another. The scroll bars are the classic ones that take room beside the list, as many desktops
// show them.

#include <dirent.h>
#include <sys/resource.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asn1/octetString.h"
#include "gui/contacts/chatRoomEntry.h"
#include "gui/contacts/contactsPanel.h"
#include "gui/contacts/groupEntry.h"
#include "gui/contacts/myButtonBitmap.h"
#include "gui/notifyFrame.h"
#include "tests/gui/mainWindowFixture.h"
#include "widgets/myStaticText.h"

// Last: Xlib's macros would clash with the tool kit's names.
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const int kContacts = 1000;
const int kGroups = 20;
// The part of a processor the program may use once at rest: its timers and nothing more. They take
// about 1 % on an idle machine; where other programs compile on the same processors meanwhile, each
// wake finds its caches emptied and takes three to five times as long (4.7 % was seen). A program
// that keeps working (an idle handler, a timer restarting itself, a layout setting off the next)
// takes tens of percent.
const double kRestShare = 0.08;
// The most the program may work in one tenth of a second of the span: its timers' wakes take 1 to
// 7 ms, up to 18 ms on processors a build shares. A program that wakes for long now and then,
// every few seconds, takes more in the tenths its wake falls in.
const int kSliceMs = 100;
const double kWakeMs = 50;
// The program is done with what was due once it takes less than this in a tenth of a second.
const double kQuietShare = 0.04;
// The span measured, in one piece: longer than the turn of a program that wakes for long every
// two or three seconds, which shorter measures could fall between.
const int kSpanMs = 3000;
// The measure starts after a tenth of a second in which the program neither ran nor waited for a
// processor for more than its share at rest: on a loaded machine, the work due before may have
// waited until then. One that never rests is measured all the same after ten seconds.
const int kQuietMs = 100;
const int kSettleMs = 10000;
// The kernel counts the time it spends on interrupts to whichever thread it interrupts: where
// other programs compile on the same processors, a tenth of a second of this process now and
// then takes 50 to 200 ms that are not its own (seen in bursts of the kernel's deferred work in
// the middle of a slice, on threads that only wait on a socket). Such a burst falls where it
// may; a program that wakes for long every few seconds, or keeps working, fails every span. The
// program rests once one span of up to this many is quiet.
const int kSpans = 4;
// Log-ins, each followed by a wave: each a chance to catch a program that fails to rest only now
// and then. Two rounds measure 12 s of rest, each span long enough that a wake every few seconds
// falls inside it.
const int kRounds = 2;
// The pop-up climbs into sight in this many steps of 10 ms.
const int kLastSlideStep = 99;

std::string Login(int i) { return "user" + std::to_string(10000 + i); }
std::string Group(int i) { return "group" + std::to_string(i % kGroups); }

// The processor time of the whole process, in milliseconds.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The time the threads of the whole process have waited for a processor so far, in
// milliseconds, as the kernel counts it for each (the second figure of its schedstat); a thread
// that has ended since an earlier look keeps the count it had then.
class ProcessWait {
 public:
  double Ms() {
    if (DIR* dir = opendir("/proc/self/task")) {
      while (const dirent* entry = readdir(dir)) {
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        long long running = 0, waiting = 0;
        if (entry->d_name[0] != '.' && stat >> running >> waiting) m_threads[std::atoi(entry->d_name)] = waiting;
      }
      closedir(dir);
    }
    long long total = 0;
    for (const auto& thread : m_threads) total += thread.second;
    return total / 1e6;
  }

 private:
  std::map<int, long long> m_threads;
};

class ContactsListRest : public guitest::MainWindowTest {
 protected:
  void SetUp() override {
    setenv("GTK_OVERLAY_SCROLLING", "0", 1);
    MainWindowTest::SetUp();
    m_server = &UseTestServer();
    Config* config = Config::GetInstance();
    config->ClearContacts();
    for (const std::string& group : config->GetGroups()) config->RemoveGroup(group);
    for (int g = 0; g < kGroups; ++g) config->AddGroup(Group(g));
    config->SetGroupMode(1);
    config->SetGroupOffline(2);
    static std::vector<std::unique_ptr<ContactInfo>> saved;
    for (int i = 0; i < kContacts; ++i) {
      saved.emplace_back(new ContactInfo(Login(i), "Nick", "", "", STATUS_OFFLINE, "", "", 0, 0, 0, Group(i), "parlavox",
                                         false));
      config->UpdateContact(saved.back().get());
    }
    m_frame = Open();
    m_panel = guitest::FindChild<ContactsPanel>(m_frame, [](ContactsPanel*) { return true; });
    ASSERT_TRUE(m_panel);
  }
  void TearDown() override {
    GetManager()->Disconnect(true, false);
    guitest::PumpUntil([] { return GetManager()->IsDisconnected(); });
    m_link.reset();
    MainWindowTest::TearDown();
    Config::GetInstance()->ClearContacts();
    for (const std::string& group : Config::GetInstance()->GetGroups()) Config::GetInstance()->RemoveGroup(group);
    unsetenv("GTK_OVERLAY_SCROLLING");
  }

  // Logs in; the server's acknowledgement comes with the state of every contact.
  void LogIn(const std::vector<t_status>& states) {
    if (GetManager()->IsConnected()) GetManager()->Disconnect(true, false);
    ASSERT_TRUE(guitest::PumpUntil([] { return !GetManager()->IsConnected(); }));
    m_link.reset();
    GetManager()->Connect("alice", "secret", false, "127.0.0.1", m_server->Port(), true, false);
    m_link = Accepted(*m_server);
    ASSERT_TRUE(m_link);
    auto ack = testserver::NewS2C(S2C_Request_PR_connect_ack);
    testserver::Fill(&ack->choice.connect_ack.authkey, "K1");
    testserver::Fill(&ack->choice.connect_ack.version, kProgramVersion);
    m_link->SendBytes(testserver::EncodeS2C(*ack) + Wave(states));
  }
  // Every contact's new state, in one burst.
  static std::string Wave(const std::vector<t_status>& states) {
    std::string bytes;
    for (int i = 0; i < kContacts; ++i) {
      auto u = testserver::NewS2C(S2C_Request_PR_updcontact);
      testserver::Fill(&u->choice.updcontact.authkey, "K1");
      testserver::Fill(&u->choice.updcontact.login, Login(i));
      u->choice.updcontact.site = asn1::NewOctetString("none");
      u->choice.updcontact.status = asn1::NewValue<long>(states[size_t(i)]);
      u->choice.updcontact.nickname = asn1::NewOctetString("Nick " + std::to_string((i * 7919) % 100000));
      u->choice.updcontact.group = asn1::NewOctetString(Group(i));
      bytes += testserver::EncodeS2C(*u);
    }
    return bytes;
  }
  // The number online the list holds once nothing of the updates is left to do, its rows in
  // sight placed and its titles right; -1 before.
  int Settled() {
    if (!GetManager()->IsConnected() || GetManager()->GetInboxSize() > 0 || m_panel->HasWorkDue()) return -1;
    int online = 0;
    for (ChatRoomEntry* block : m_panel->GetBlocks()) {
      if (!block->IsPlaced()) return -1;
      int first = 0, second = 0;
      if (sscanf(block->GetHeader()->GetCountsText().utf8_str(), "(%d / %d", &first, &second) != 2) return -1;
      if (first != block->GetNbrConnected()) return -1;
      online += first;
    }
    return online;
  }
  // Waits for the list to hold `online` contacts online, the pop-up's slide to end and the
  // program to be done with what was due (see kQuietMs); then the whole process must rest over
  // one span of up to kSpans.
  void ExpectRestAfter(int online, const char* what) {
    EXPECT_TRUE(guitest::PumpUntil([&] { return Settled() == online; }, 60000)) << Settled() << " for " << online;
    // What the display owes for the requests sent so far comes before the measure.
    XSync(static_cast<Display*>(wxGetDisplayInfo().dpy), False);
    WaitUntilDone();
    std::string spans;
    for (int span = 0; span < kSpans; ++span) {
      double share = 0, heaviest = 0;
      MeasureSpan(&share, &heaviest);
      if (share < kRestShare && heaviest < kWakeMs) return;
      char line[128];
      snprintf(line, sizeof line, "\n  span %d: %.1f %% of a processor, the heaviest tenth of a second %.1f ms", span,
               share * 100, heaviest);
      spans += line;
    }
    ADD_FAILURE() << what << ": no span at rest (limits " << kRestShare * 100 << " % and " << kWakeMs << " ms)" << spans;
  }
  // Runs the loop until a tenth of a second in which the process neither ran nor waited for a
  // processor for more than its share at rest, and no pop-up slides.
  void WaitUntilDone() {
    ProcessWait waits;
    for (int settling = 0; settling < kSettleMs; settling += kQuietMs) {
      const NotifyFrame* popup = NotifyFrame::GetInstance();
      const bool sliding = popup && popup->GetSlide() > 0 && popup->GetSlide() <= kLastSlideStep;
      const double cpu = ProcessCpuMs();
      const double waited = waits.Ms();
      guitest::RunLoopFor(kQuietMs);
      const double busy = ProcessCpuMs() - cpu + waits.Ms() - waited;
      if (!sliding && busy < kQuietShare * kQuietMs) break;
    }
  }
  // The share of a processor the process took over one span, and the most it took in a tenth of
  // a second of it.
  static void MeasureSpan(double* share, double* heaviest) {
    const double cpu = ProcessCpuMs();
    const Clock::time_point start = Clock::now();
    for (int slice = 0; slice < kSpanMs / kSliceMs; ++slice) {
      const double before = ProcessCpuMs();
      guitest::RunLoopFor(kSliceMs);
      *heaviest = std::max(*heaviest, ProcessCpuMs() - before);
    }
    *share = (ProcessCpuMs() - cpu) / std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  testserver::TestServer* m_server = nullptr;
  std::shared_ptr<testserver::TestConnection> m_link;
  guitest::SpyMainFrame* m_frame = nullptr;
  ContactsPanel* m_panel = nullptr;
};

TEST_F(ContactsListRest, AfterEachWaveOfPresenceTheProgramRests) {
  std::vector<t_status> states(kContacts, STATUS_OFFLINE);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Three in four connected at the log-in, in three states.
    for (int i = 0; i < kContacts; ++i)
      states[size_t(i)] = (i + round) % 4 == 3 ? STATUS_OFFLINE : t_status(STATUS_ONLINE + i % 3);
    LogIn(states);
    int online = int(std::count_if(states.begin(), states.end(), [](t_status s) { return s != STATUS_OFFLINE; }));
    ExpectRestAfter(online, "after the log-in");
    // Everyone changes at once: those connected leave, the others come.
    for (t_status& state : states) state = state == STATUS_OFFLINE ? STATUS_ONLINE : STATUS_OFFLINE;
    m_link->SendBytes(Wave(states));
    online = kContacts - online;
    ExpectRestAfter(online, "after the wave");
  }
}

// Scrolled to its end, the list keeps the windows of the blocks far above the view within the
// window system's reach; in a window narrower than a block's header, a layout that moved those
// windows and then put them back set off the next layout at every frame.
TEST_F(ContactsListRest, ScrolledFarDownInANarrowWindowTheProgramRests) {
  LogIn(std::vector<t_status>(kContacts, STATUS_ONLINE));
  ExpectRestAfter(kContacts, "after the log-in");
  m_frame->SetSize(200, 600);
  int unit = 1;
  m_panel->GetScrollPixelsPerUnit(nullptr, &unit);
  m_panel->Scroll(0, m_panel->GetVirtualSize().y / std::max(unit, 1));
  m_panel->PlaceVisibleRows();
  ExpectRestAfter(kContacts, "scrolled to the end of a narrow list");
  // What the case is about: the first block lies wholly beyond the reach kept, and no header's
  // texts fit whole (they are cut to the list's width).
  const ChatRoomEntry* first = m_panel->GetBlocks().front();
  EXPECT_LT(m_panel->TopOf(first) + first->GetMinSize().y, -16384);
  GroupEntry* header = first->GetHeader();
  wxWindow* title = header->GetTitleText()->GetInnerText();
  EXPECT_GT(header->GetFoldIcon()->GetSize().x + title->GetTextExtent(header->GetTitle()).x +
                title->GetTextExtent(header->GetCountsText()).x,
            m_panel->GetClientSize().x);
}

}  // namespace
