// Rooms across a new log-in, with bob as a second client of the stand-in server: the open pages
// enter their rooms again once each, stay closed until the server answers and say so when it
// refuses; no line shows twice, what is said afterwards arrives, and every log-in reports the
// client; the answers of a session the user ends before the windows heard them open no page, and
// a page opens to typing only with the controller in its room. Also a new private room asked for
// once however the user types, and the typing line of a room that closes on a ban, or that needs
// more than two lines; a room refused at the next log-in takes no more lines. And the answer to
// a request of an ended link, which the server delivers on the next one: it opens no room the
// user closed meanwhile, and shadows no later session. And a room's history, which shows each
// of its lines once however often the server sends it.
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "asn1/octetString.h"
#include "core/application.h"
#include "core/guiEvents.h"
#include "gui/mainFrame.h"
#include "model/contactEvent.h"
#include "model/message.h"
#include "model/urlContactInfo.h"
#include "tests/gui/rooms/roomsTestSupport.h"
#include "tests/support/programSession.h"
#include "tests/testServer/testServer.h"

namespace {

using roomstest::Shown;
using standintest::TestUser;

// Holds the controller's answers about rooms back from the windows, as a busy event loop does;
// gone, it hands them on, in the order posted, after whatever happened meanwhile.
class HeldRoomAnswers : public wxEventFilter {
 public:
  explicit HeldRoomAnswers(std::vector<wxEventType> types = {wxEVT_RECEIVE_SUBSCRIBE_CHATROOM_ACK,
                                                             wxEVT_RECEIVE_CREATE_VIRTUAL_CHATROOM_ACK})
      : m_types(std::move(types)) {
    wxEvtHandler::AddFilter(this);
  }
  ~HeldRoomAnswers() override {
    wxEvtHandler::RemoveFilter(this);
    for (std::unique_ptr<wxEvent>& answer : answers) GetManager()->QueueEvent(answer.release());
  }
  int FilterEvent(wxEvent& event) override {
    if (std::find(m_types.begin(), m_types.end(), event.GetEventType()) == m_types.end()) return Event_Skip;
    answers.emplace_back(event.Clone());
    return Event_Processed;
  }
  std::vector<std::unique_ptr<wxEvent>> answers;

 private:
  std::vector<wxEventType> m_types;
};

// Runs `then` as soon as the windows have taken the log-in's acknowledgement (the open pages
// asking for their rooms again), before the controller handles anything more from the server.
class RightAfterLogIn : public wxEventFilter {
 public:
  explicit RightAfterLogIn(std::function<void()> then) : m_then(std::move(then)) { wxEvtHandler::AddFilter(this); }
  ~RightAfterLogIn() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (done || event.GetEventType() != wxEVT_CONNECTION_ACK ||
        static_cast<wxCommandEvent&>(event).GetInt() != GUI_CONNECTION__OK)
      return Event_Skip;
    done = true;
    static_cast<wxEvtHandler*>(GetManager())->ProcessEvent(event);
    m_then();
    return Event_Processed;
  }
  bool done = false;

 private:
  std::function<void()> m_then;
};

class RoomsRejoinSession : public programtest::ProgramSession {
 protected:
  ChatRoomPanel* EnterRoom(const std::string& room) {
    Frame()->SubscribeChatRoom(room);
    EXPECT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(room) && GetManager()->HasSubscribedTo(room); }));
    return Rooms()->GetChatRoom(room);
  }
  bool Showing(ChatRoomPanel* page, const wxString& text) {
    return Until([&] { return Shown(page).Find(text) != wxNOT_FOUND; });
  }
  static int Occurrences(const wxString& text, const wxString& part) {
    int count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  size_t Count(const std::string& start, size_t from) {
    const programtest::Lines lines = Journal();
    return size_t(std::count_if(lines.begin() + long(std::min(from, lines.size())), lines.end(),
                                [&](const std::string& line) { return line.compare(0, start.size(), start) == 0; }));
  }
  // Where the first line from `from` on that starts so stands in the journal (its size if none).
  size_t Position(const std::string& start, size_t from) {
    const programtest::Lines lines = Journal();
    for (size_t at = from; at < lines.size(); ++at)
      if (lines[at].compare(0, start.size(), start) == 0) return at;
    return lines.size();
  }
  static bool Editable(ChatRoomPanel* page) {
    return page->GetWriteMessagePanel()->GetTextCtrl()->IsEditable() && !page->IsClosed();
  }
  // Alice's connection ends as the tool bar's button ends it; then she logs in again.
  void LogOutAndBackIn() {
    Frame()->OnSwitchConnection(false);
    ASSERT_TRUE(Until([] { return GetManager()->IsDisconnected(); }));
    Settle();
  }
  void LogInAgain() {
    GetManager()->Connect("alice", "alice", false, "127.0.0.1", Server().Port(), true, false);
    ASSERT_TRUE(Until([] { return GetManager()->IsConnected(); }));
  }
  // Logs in again, the new link bringing first, before anything the new session asks, what the
  // server still held of the ended one: its acceptance of the room, with bob in the room and two
  // lines of its history. The controller handles nothing meanwhile.
  void LogInAgainWithOldAnswer(const std::string& room) {
    GetManager()->Connect("alice", "alice", false, "127.0.0.1", Server().Port(), true, false);
    std::shared_ptr<StateMachine> port = GetManager()->CurrentLinkPort();
    ASSERT_TRUE(port);
    // The link's acknowledgement and the server's acceptance of the log-in.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetManager()->GetInboxSize() < 2 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_LE(2u, GetManager()->GetInboxSize());
    auto ack = testserver::NewS2C(S2C_Request_PR_suburlack);
    testserver::Fill(&ack->choice.suburlack.site, room);
    port->ProcessRequest(*ack);
    auto member = testserver::NewS2C(S2C_Request_PR_updcontact);
    testserver::Fill(&member->choice.updcontact.login, "bob");
    member->choice.updcontact.site = asn1::NewOctetString(room);
    member->choice.updcontact.hasSubscribed = asn1::NewValue<BOOLEAN_t>(1);
    port->ProcessRequest(*member);
    for (const char* text : {"old history one", "old history two"}) {
      auto line = testserver::NewS2C(S2C_Request_PR_message);
      testserver::Fill(&line->choice.message.site, room);
      testserver::Fill(&line->choice.message.login, "bob");
      testserver::Fill(&line->choice.message.message, text);
      line->choice.message.history = asn1::NewValue<BOOLEAN_t>(1);
      port->ProcessRequest(*line);
    }
    ASSERT_TRUE(Until([] { return GetManager()->IsConnected(); }));
  }
  // Alice's "Click to connect" meets a server that takes the connection and closes it once the
  // log-in request came: the attempt fails.
  void LogInCutAfterConnect() {
    testserver::TestCa authority("Parlavox cutting authority");
    std::ofstream(DataDir() + "parlavox.pem", std::ios::app) << authority.CertPem();
    testserver::TestServer::Options options;
    options.identity = authority.Issue(PARLAVOX_SERVER_HOST);
    testserver::TestServer cutting(options);
    GetManager()->Connect("alice", "alice", false, "127.0.0.1", cutting.Port(), true, false);
    std::shared_ptr<testserver::TestConnection> link;
    ASSERT_TRUE(Until([&] { return bool(link = cutting.Accept(testserver::Millis(5))); }));
    ASSERT_TRUE(Until([&] { return bool(link->Expect(C2S_Request_PR_connect, testserver::Millis(5))); }));
    link->Close(false);
    ASSERT_TRUE(Until([] { return GetManager()->IsDisconnected(); }));
  }
  // Real keys in the room's input, then Enter: true once the line went out.
  bool TypeLine(ChatRoomPanel* page, const std::string& text, size_t from) {
    Rooms()->FocusOnChatRoom(page->GetURL());
    MyTextCtrl* input = page->GetWriteMessagePanel()->GetTextCtrl();
    guitest::ClickUntil(input, [&] { return input->HasFocus(); });
    wxUIActionSimulator().Text(text.c_str());
    EXPECT_TRUE(Until([&] { return input->GetValue() == text; })) << text;
    wxUIActionSimulator().Char(WXK_RETURN);
    return AwaitJournal("alice sendmessage site=\"" + page->GetURL() + "\" message=\"" + text + "\"", from);
  }
};

TEST_F(RoomsRejoinSession, AfterANewLogInOpenRoomsAreEnteredOnceAndNothingShowsTwice) {
  const std::string site = "http://www.rejoin.example/";
  const std::string suburl = "alice suburl site=\"" + site + "\"";
  TestUser& bob = LogIn("bob");
  Befriend(bob);
  ASSERT_TRUE(Enter(bob, site));
  bob.Link().SendMessage(bob.Key(), site, "said before alice came");
  ASSERT_TRUE(bob.Sync());
  ChatRoomPanel* page = EnterRoom(site);
  ASSERT_TRUE(page);
  ASSERT_TRUE(Showing(page, "said before alice came"));
  bob.Link().SendMessage(bob.Key(), site, "bob while both are in");
  ASSERT_TRUE(Showing(page, "bob while both are in"));
  ASSERT_TRUE(GetManager()->SendMessage(site, "alice while both are in"));
  ASSERT_TRUE(bob.Wait(S2C_Request_PR_message, [](const S2C_Request_t& r) {
    return standintest::Str(r.choice.message.message) == "alice while both are in";
  }));
  // A one-to-one room with bob, open too.
  Frame()->CreateVirtualChatRoom("bob");
  const std::string privateRoom = GetManager()->GetPrivateChatRoomNameWith("bob");
  ASSERT_TRUE(GetManager()->SendMessage(privateRoom, "alice alone with bob"));
  ASSERT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(privateRoom) && GetManager()->HasSubscribedTo(privateRoom); }));
  ChatRoomPanel* privatePage = Rooms()->GetChatRoom(privateRoom);

  // Alice's connection ends: the pages are closed and show nobody.
  LogOutAndBackIn();
  Until([&] { return !Editable(page) && page->GetMemberCount() == 0; });
  EXPECT_FALSE(Editable(page));
  EXPECT_TRUE(page->GetMemberCount() == 0);
  EXPECT_TRUE(Showing(page, "Chatroom closed (connection ended)"));
  bob.Link().SendMessage(bob.Key(), site, "bob while alice is away");
  ASSERT_TRUE(bob.Sync());

  // Back, but no answer from the server yet (none can come while no link stands): still closed.
  Rooms()->SetConnectionStatus(true);
  EXPECT_FALSE(Editable(page));
  EXPECT_FALSE(Editable(privatePage));

  // Logged in again, the server lets her into both rooms, but she ends the session before the
  // windows heard of it: its answers come to the pages once she is offline, and open neither.
  {
    HeldRoomAnswers held;
    LogInAgain();
    ASSERT_TRUE(Until([&] { return held.answers.size() == 2; }));
    LogOutAndBackIn();
  }
  Settle();
  EXPECT_FALSE(Editable(page));
  EXPECT_FALSE(Editable(privatePage));

  // Logged in again: each page enters its room once, opens on the answer, with bob as member.
  size_t mark = JournalSize();
  LogInAgain();
  EXPECT_TRUE(AwaitJournal(suburl, mark));
  EXPECT_TRUE(AwaitJournal("alice suburl site=\"" + privateRoom + "\"", mark));
  ASSERT_TRUE(Until([&] { return Editable(page) && Editable(privatePage); }));
  // Open to typing only with the controller in the room: what the user types there goes out.
  for (ChatRoomPanel* open : {page, privatePage}) {
    EXPECT_TRUE(GetManager()->HasSubscribedTo(open->GetURL())) << open->GetURL();
    EXPECT_TRUE(TypeLine(open, "typed once back", mark)) << open->GetURL();
  }
  EXPECT_TRUE(Until([&] { return page->FindContact("bob") != nullptr; }));
  // What bob said meanwhile comes as history; the lines shown already are not written again.
  ASSERT_TRUE(Showing(page, "bob while alice is away"));
  const char* const lines[] = {"said before alice came", "bob while both are in", "alice while both are in",
                               "bob while alice is away"};
  Until([&] {
    for (const char* line : lines)
      if (Occurrences(Shown(page), line) == 0) return false;
    return Occurrences(Shown(privatePage), "alice alone with bob") != 0;
  });
  Settle();
  const wxString shown = Shown(page);
  for (const char* line : lines) EXPECT_EQ(1, Occurrences(shown, line)) << line << "\n" << shown;
  EXPECT_EQ(1, Occurrences(Shown(privatePage), "alice alone with bob")) << Shown(privatePage);
  // Every log-in reports the client, this one too.
  EXPECT_TRUE(AwaitJournal([](const std::string& line) { return line.compare(0, 17, "alice clientinfo ") == 0; },
                           mark));

  // What bob says and offers now reaches the page, in his colour.
  bob.Link().SendMessage(bob.Key(), site, "bob after alice is back");
  ASSERT_TRUE(Showing(page, "bob after alice is back"));
  EXPECT_NE(wxColour(192, 192, 192), roomstest::StyleOf(page, "bob after alice is back").GetTextColour());
  ASSERT_TRUE(bob.Link().SendFile(bob.Key(), site, "notes.txt", "1765000000200001", 9, 6999));
  EXPECT_TRUE(Showing(page, " sends you a file : notes.txt (9 bytes) Download"));
  // Typing and writing send no second subscription.
  GetManager()->KeyTyped(site, true);
  ASSERT_TRUE(GetManager()->SendMessage(site, "alice after she is back"));
  ASSERT_TRUE(AwaitJournal("alice sendmessage site=\"" + site + "\" message=\"alice after she is back\"", mark));
  EXPECT_EQ(1u, Count(suburl, mark));
  EXPECT_EQ(1u, Count("alice suburl site=\"" + privateRoom + "\"", mark));

  // The next time, bob has blocked alice meanwhile: the private room is refused, and its page
  // says so and stays closed.
  LogOutAndBackIn();
  bob.Link().BlockContact(bob.Key(), "alice", "");
  ASSERT_TRUE(bob.Sync());
  mark = JournalSize();
  LogInAgain();
  ASSERT_TRUE(Until([&] { return Editable(page); }));
  EXPECT_TRUE(Showing(privatePage, "could not be entered again"));
  Settle();
  EXPECT_FALSE(Editable(privatePage));
  EXPECT_EQ(1u, Count(suburl, mark));

  // The time after, the server lets her into the site's room again, and she closes its tab
  // before the windows heard of it: the answer opens nothing.
  LogOutAndBackIn();
  {
    HeldRoomAnswers held;
    mark = JournalSize();
    LogInAgain();
    ASSERT_TRUE(Until([&] {
      return std::any_of(held.answers.begin(), held.answers.end(), [&](const std::unique_ptr<wxEvent>& answer) {
        return ManagerEvent::StringsOf(*answer).Index(site) != wxNOT_FOUND;
      });
    }));
    Rooms()->CloseChatRoom(site);
    ASSERT_TRUE(AwaitJournal("alice unsuburl site=\"" + site + "\"", mark));
  }
  Settle();
  EXPECT_FALSE(Rooms()->IsChatRoomOpened(site));
}

// The server sends a room's history behind each answer letting the user in, and one second may
// hold two lines alike; the user's own lines show with this computer's time, their copies in the
// history with the server's. Each line shows once, however often the history comes; a line shown
// stands for one line of each sending, so that one alike said meanwhile shows too. A history
// longer than the page keeps, sent again with new lines, leaves the newest lines in order, the
// new ones behind them, with one line a second or a hundred.
TEST_F(RoomsRejoinSession, EachLineOfARoomsHistoryShowsOnceHoweverOftenItComes) {
  struct Said {
    const char* login;
    const char* text;
    long ago;  // seconds before the row began
  };
  const struct {
    const char* ownFirst;  // alice's line, said on the page before the history comes
    std::vector<Said> history;
    int deliveries;
    std::vector<std::pair<const char*, int>> shown;
    std::vector<Said> later = {};  // what each sending after the first adds behind the history
    int older = 0;                 // bob's lines "old 1", "old 2" ... before the history, in a room of their own
    int perSecond = 1;
  } rows[] = {
      {nullptr, {{"bob", "alike", 9}, {"bob", "alike", 9}, {"bob", "later", 8}, {"bob", "later", 7}}, 1,
       {{"alike", 2}, {"later", 2}}},
      {nullptr, {{"alice", "mine", 400}, {"alice", "mine", 9}}, 1, {{"mine", 2}}},
      {"said here", {{"alice", "said here", 400}}, 1, {{"said here", 2}}},
      {nullptr, {{"bob", "one", 60}, {"alice", "two", 50}}, 2, {{"one", 1}, {"two", 1}}},
      {nullptr, {{"bob", "uno", 60}, {"bob", "uno", 60}, {"alice", "dos", 50}}, 3, {{"uno", 2}, {"dos", 1}}},
      {nullptr, {{"bob", "copy", 30}}, 2, {{"copy", 2}}, {{"bob", "copy", 30}}},
      {nullptr, {}, 2, {{"new one", 1}, {"new two", 1}}, {{"bob", "new one", 5}, {"bob", "new two", 4}}, 300},
      {nullptr, {}, 2, {{"new one", 1}, {"new two", 1}}, {{"bob", "new one", 5}, {"bob", "new two", 4}}, 300, 100},
  };
  const auto deliver = [](const std::string& room, const char* login, const char* text, time_t at, bool history) {
    auto line = testserver::NewS2C(S2C_Request_PR_message);
    testserver::Fill(&line->choice.message.site, room);
    testserver::Fill(&line->choice.message.login, login);
    testserver::Fill(&line->choice.message.message, text);
    line->choice.message.time = at;
    if (history) line->choice.message.history = asn1::NewValue<BOOLEAN_t>(1);
    GetManager()->CurrentLinkPort()->ProcessRequest(*line);
  };
  // One room for the short rows: their lines differ.
  const std::string shared = "http://www.history.example/";
  ChatRoomPanel* page = EnterRoom(shared);
  int row = 0;
  for (const auto& r : rows) {
    const std::string live = "live " + std::to_string(++row);
    const std::string room = r.older ? "http://www.history" + std::to_string(row) + ".example/" : shared;
    if (r.older) page = EnterRoom(room);
    const time_t begun = time(nullptr);
    // The old lines shown, by number, in the order shown.
    const auto oldShown = [&] {
      const wxString shown = Shown(page);
      std::vector<int> old;
      for (size_t at = shown.find("says:\nold "); at != wxString::npos; at = shown.find("says:\nold ", at + 1))
        old.push_back(wxAtoi(shown.Mid(at + 10, 4)));
      return old;
    };
    std::vector<int> before;
    size_t paragraphs = 0;  // the display's before the history comes again
    ASSERT_TRUE(!r.ownFirst || GetManager()->SendMessage(room, r.ownFirst));
    for (int i = 0; i < r.deliveries; ++i) {
      auto ack = testserver::NewS2C(S2C_Request_PR_suburlack);
      testserver::Fill(&ack->choice.suburlack.site, room);
      GetManager()->CurrentLinkPort()->ProcessRequest(*ack);
      for (int n = 1; n <= r.older; ++n)
        deliver(room, "bob", ("old " + std::to_string(n)).c_str(), begun - 1000 + n / r.perSecond, true);
      for (const Said& said : r.history) deliver(room, said.login, said.text, begun - said.ago, true);
      for (const Said& said : i ? r.later : std::vector<Said>())
        deliver(room, said.login, said.text, begun - said.ago, true);
      // A long history is shown, and trimmed, before it comes again, as across a new log-in.
      if (r.older && !i) {
        ASSERT_TRUE(Showing(page, "says:\nold " + std::to_string(r.older) + "\n")) << live;
        before = oldShown();
        paragraphs = page->GetDisplay()->GetBuffer().GetChildCount();
      }
    }
    // A live line behind them: once it shows, so has everything before it.
    deliver(room, "bob", live.c_str(), begun, false);
    ASSERT_TRUE(page && Showing(page, "says:\n" + live + "\n")) << live;
    const wxString shown = Shown(page);
    for (const auto& line : r.shown)
      EXPECT_EQ(line.second, Occurrences(shown, wxString("says:\n") + line.first + "\n")) << live << "\n" << shown;
    if (!r.older) continue;
    // The old lines shown are the newest of them, those shown before, each once and in order,
    // before the new ones; the oldest of them go only where the new lines overflow the display.
    const std::vector<int> old = oldShown();
    ASSERT_FALSE(old.empty()) << live;
    EXPECT_EQ(r.older, old.back()) << live;
    if (paragraphs + 6 <= ChatRoomPanel::kMaxParagraphs) EXPECT_EQ(before.front(), old.front()) << live;
    else EXPECT_LE(before.front(), old.front()) << live;
    for (size_t i = 1; i < old.size(); ++i) EXPECT_EQ(old[i - 1] + 1, old[i]) << live << ": after old " << old[i - 1];
    EXPECT_LT(shown.rfind("says:\nold "), shown.find("says:\nnew one\n")) << live;
  }
  // Asked for, left, asked, left and asked again before the first answer: three times the history.
  TestUser& bob = LogIn("bob");
  const std::string site = "http://www.history-thrice.example/";
  ASSERT_TRUE(Enter(bob, site));
  bob.Link().SendMessage(bob.Key(), site, "bob before");
  ASSERT_TRUE(bob.Sync());
  const size_t mark = JournalSize();
  for (int i = 0; i < 5; ++i) i % 2 ? Frame()->UnsubscribeChatRoom(site) : Frame()->SubscribeChatRoom(site);
  ASSERT_TRUE(
      Until([&] { return Count("alice suburl site=\"" + site + "\"", mark) == 3 && Rooms()->GetChatRoom(site); }));
  bob.Link().SendMessage(bob.Key(), site, "bob after");
  ASSERT_TRUE(Showing(Rooms()->GetChatRoom(site), "bob after"));
  EXPECT_EQ(1, Occurrences(Shown(Rooms()->GetChatRoom(site)), "says:\nbob before\n"));
}

TEST_F(RoomsRejoinSession, ANewPrivateRoomIsAskedForOnce) {
  TestUser& bob = LogIn("bob");
  Befriend(bob);
  Frame()->CreateVirtualChatRoom("bob");
  const std::string room = GetManager()->GetPrivateChatRoomNameWith("bob");
  ASSERT_TRUE(Rooms()->IsChatRoomOpened(room));
  const size_t mark = JournalSize();
  // The user types, stops, types again and sends, all before the server's answer is in.
  GetManager()->KeyTyped(room, true);
  GetManager()->KeyTyped(room, false);
  GetManager()->KeyTyped(room, true);
  ASSERT_TRUE(GetManager()->SendMessage(room, "first words"));
  ASSERT_TRUE(AwaitJournal("alice sendmessage site=\"" + room + "\" message=\"first words\"", mark));
  ASSERT_TRUE(Until([&] { return GetManager()->HasSubscribedTo(room); }));
  ASSERT_TRUE(bob.Sync());
  EXPECT_EQ(1u, Count("alice suburl site=\"" + room + "\"", mark));

  // The tab closed, opened again from bob's row (bob in the room meanwhile, with its history)
  // and typed in, and closed before the server's answer came: no tab opens again, and nothing
  // more goes out for the room. The next time the answer opens it as usual.
  Rooms()->CloseChatRoom(room);
  bob.Link().SendSubscribeChatRoom(bob.Key(), room);
  ASSERT_TRUE(bob.Sync());
  Frame()->CreateVirtualChatRoom("bob");
  const size_t from = JournalSize();
  Rooms()->OnKeyTyped(room, true);
  Rooms()->CloseChatRoom(room);
  const std::string left = "alice unsuburl site=\"" + room + "\"";
  ASSERT_TRUE(AwaitJournal(left, from));
  // Once the server has answered alice's next request, its answers before it have been handled.
  const std::string later = "http://later.example/";
  GetManager()->SubscribeChatRoom(later);
  ASSERT_TRUE(Until([&] { return GetManager()->HasSubscribedTo(later); }));
  Settle();
  EXPECT_FALSE(Rooms()->IsChatRoomOpened(room));
  EXPECT_FALSE(GetManager()->HasSubscribedTo(room));
  EXPECT_EQ(1u, Count(left, from));
  EXPECT_EQ(1u, Count("alice suburl site=\"" + room + "\"", from));
  EXPECT_EQ(0u, Count("alice sendmessage site=\"" + room + "\"", from));
  Frame()->CreateVirtualChatRoom("bob");
  Rooms()->OnKeyTyped(room, true);
  EXPECT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(room) && GetManager()->HasSubscribedTo(room); }));
}

TEST_F(RoomsRejoinSession, AClosedPrivateRoomOpensAgainOnlyWhenAskedForOrWrittenIn) {
  TestUser& bob = LogIn("bob");
  Befriend(bob);
  const std::string room = GetManager()->GetPrivateChatRoomNameWith("bob");
  const auto bobIs = [&](t_status status) {
    bob.Link().ChangeStatus(bob.Key(), status);
    return Until([&] { return GetManager()->GetContactInfo("bob")->GetStatus() == status; });
  };
  // The room's tab alone, then beside a site's; bob's news (he joins, is away, leaves) reaches
  // the windows before the user closes the tab, or the controller after, as a server sends it
  // before it read the leave.
  for (int round = 0; round < 12; ++round) {
    const bool beside = round >= 6, posted = round % 6 < 3;
    const int news = round % 3;
    SCOPED_TRACE(round);
    if (round == 6) {
      ASSERT_TRUE(EnterRoom("http://www.beside.example/"));
    }
    ASSERT_TRUE(bobIs(STATUS_ONLINE));
    Frame()->CreateVirtualChatRoom("bob");
    ASSERT_TRUE(GetManager()->SendMessage(room, "hello bob"));
    ASSERT_TRUE(Until([&] {
      return GetManager()->HasSubscribedTo(room) && Rooms()->GetChatRoom(room) &&
             Rooms()->GetChatRoom(room)->FindContact("bob");
    }));
    std::unique_ptr<HeldRoomAnswers> held(posted ? new HeldRoomAnswers({wxEVT_RECEIVE_UPDATE_CHATROOM_CONTACT}) : nullptr);
    if (news == 0) bob.Link().SendSubscribeChatRoom(bob.Key(), room);
    if (news == 1) bob.Link().ChangeStatus(bob.Key(), STATUS_AWAY);
    if (news == 2) bob.Link().SendUnsubscribeChatRoom(bob.Key(), room);
    ASSERT_TRUE(bob.Sync());
    ASSERT_TRUE(!posted || Until([&] {
      return std::any_of(held->answers.begin(), held->answers.end(), [&](const std::unique_ptr<wxEvent>& update) {
        return ManagerEvent::RoomContactOf(*update)->GetURL() == room;
      });
    }));
    const size_t mark = JournalSize();
    Rooms()->CloseChatRoom(room);
    ASSERT_TRUE(AwaitJournal("alice unsuburl site=\"" + room + "\"", mark));
    held.reset();
    // Heard by alice in her contacts only, once bob's next presence is, what came before it is.
    ASSERT_TRUE(bobIs(STATUS_NO_ACTIVITY));
    Settle();
    EXPECT_FALSE(Rooms()->IsChatRoomOpened(room));
    EXPECT_EQ(beside, Rooms()->IsShown());
    EXPECT_EQ(0u, Count("alice suburl", mark) + Count("alice sendmessage", mark));
  }
  // Bob writes to her: the room opens again, with his line.
  bob.Link().SendMessage(bob.Key(), room, "bob writes again");
  ASSERT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(room); }));
  EXPECT_TRUE(Showing(Rooms()->GetChatRoom(room), "bob writes again"));
}

TEST_F(RoomsRejoinSession, AClosedRoomStaysClosedOnItsOldAnswerAfterANewLogIn) {
  TestUser& bob = LogIn("bob");
  Befriend(bob);
  const std::string pair = GetManager()->GetPrivateChatRoomNameWith("bob");
  const std::string site = "http://www.late-answer.example/";
  ASSERT_TRUE(Enter(bob, site));
  // The old answer, delivered on the next link with bob and the room's history (past a failed
  // attempt, if cut), opens nothing, and nothing goes out for the room.
  const auto oldAnswerOpensNothing = [&](const std::string& room, bool cut) {
    if (cut) LogInCutAfterConnect();
    const size_t from = JournalSize();
    LogInAgainWithOldAnswer(room);
    ASSERT_TRUE(bob.Sync());
    Settle();
    EXPECT_FALSE(Rooms()->IsChatRoomOpened(room));
    EXPECT_FALSE(GetManager()->HasSubscribedTo(room));
    if (ChatRoomPanel* page = Rooms()->GetChatRoom(room)) {
      EXPECT_FALSE(TypeLine(page, "as if in it", from));
    }
    EXPECT_EQ(0u, Count("alice suburl site=\"" + room + "\"", from) +
                      Count("alice sendmessage site=\"" + room + "\"", from));
    if (cut) {
      // Asked for again, the room opens, and the line typed there goes out after the request for
      // the room, and reaches bob.
      Frame()->CreateVirtualChatRoom("bob");
      Rooms()->OnKeyTyped(room, true);
      ChatRoomPanel* page = nullptr;
      ASSERT_TRUE(Until([&] {
        return (page = Rooms()->GetChatRoom(room)) && Editable(page) && GetManager()->HasSubscribedTo(room);
      }));
      EXPECT_TRUE(TypeLine(page, "typed once asked again", from));
      EXPECT_LT(Position("alice suburl site=\"" + room + "\"", from),
                Position("alice sendmessage site=\"" + room + "\" message=\"typed once asked again\"", from));
      EXPECT_TRUE(bob.Wait(S2C_Request_PR_message, [](const S2C_Request_t& r) {
        return standintest::Str(r.choice.message.message) == "typed once asked again";
      }));
    }
    LogOutAndBackIn();
  };
  // The room with bob asked for ("Send a message", a letter typed), its tab closed before the
  // server's answer and the connection ended, in one go: the answer finds the link gone. The
  // second time, the first attempt to log in again fails (the server cuts it after `connect`).
  size_t mark = 0;
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "an attempt cut" : "no attempt cut");
    if (cut) LogInAgain();
    mark = JournalSize();
    Frame()->CreateVirtualChatRoom("bob");
    ASSERT_TRUE(Rooms()->IsChatRoomOpened(pair));
    Rooms()->OnKeyTyped(pair, true);
    Rooms()->CloseChatRoom(pair);
    LogOutAndBackIn();
    EXPECT_TRUE(AwaitJournal("alice suburl site=\"" + pair + "\"", mark));
    EXPECT_TRUE(AwaitJournal("alice unsuburl site=\"" + pair + "\"", mark));
    oldAnswerOpensNothing(pair, cut);
  }

  // The site's room, open at a log-out, asked for again by the next log-in and closed before the
  // answer, and that session ended at once too.
  LogInAgain();
  ASSERT_TRUE(EnterRoom(site));
  LogOutAndBackIn();
  {
    RightAfterLogIn closing([&] {
      EXPECT_TRUE(GetManager()->IsSubscribing(site));
      Rooms()->CloseChatRoom(site);
      Frame()->OnSwitchConnection(false);
    });
    mark = JournalSize();
    GetManager()->Connect("alice", "alice", false, "127.0.0.1", Server().Port(), true, false);
    ASSERT_TRUE(Until([&] { return closing.done && GetManager()->IsDisconnected(); }));
  }
  EXPECT_TRUE(AwaitJournal("alice unsuburl site=\"" + site + "\"", mark));
  Settle();
  oldAnswerOpensNothing(site, false);
}

// A private room of several, open at a log-out, asked for again by the next log-in and closed
// before the answer: the answer is dropped, with the members and history behind it, on the same
// link or (the session ended at once) first on the next one. The server lets the user in later,
// as it does when she accepts an invitation: the room opens, with its history, and takes lines.
TEST_F(RoomsRejoinSession, ALaterAcceptanceOpensARoomWhoseLateAnswerWasDropped) {
  TestUser& bob = LogIn("bob");
  TestUser& carol = LogIn("carol");
  TestUser& dave = LogIn("dave");
  Befriend(bob);
  // bob makes a room for the four; alice accepts as do carol and dave.
  ASSERT_TRUE(bob.Link().InviteContactInChatRoom(bob.Key(), nullptr, {"alice", "carol", "dave"}));
  ContactEvent* invitation = AwaitStored(CE_INVITED, "bob");
  ASSERT_TRUE(invitation);
  const std::string room = invitation->GetURL();
  ASSERT_TRUE(GetManager()->InviteContactInChatRoomAck(invitation->GetId(), true, ""));
  ASSERT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(room) && GetManager()->HasSubscribedTo(room); }));
  for (TestUser* other : {&carol, &dave}) {
    ASSERT_TRUE(other->Link().InviteContactInChatRoomAck(other->Key(), room, "bob", "", true));
    ASSERT_TRUE(other->Wait(S2C_Request_PR_suburlack));
  }
  bob.Link().SendMessage(bob.Key(), room, "said before the log-out");
  ASSERT_TRUE(Showing(Rooms()->GetChatRoom(room), "said before the log-out"));
  // The user accepts the invitation of a member: the server lets her in, and the room opens.
  const auto reopened = [&](TestUser& inviter, const char* said) {
    const size_t from = JournalSize();
    ASSERT_TRUE(inviter.Link().InviteContactInChatRoom(inviter.Key(), &room, {"alice"}));
    ContactEvent* again = AwaitStored(CE_INVITED, inviter.Login());
    ASSERT_TRUE(again);
    ASSERT_TRUE(GetManager()->InviteContactInChatRoomAck(again->GetId(), true, ""));
    EXPECT_TRUE(AwaitJournal([&](const std::string& line) {
      return line.rfind("alice invitechatroomanswer site=\"" + room + "\"", 0) == 0 &&
             line.find("status=true") != std::string::npos;
    }, from));
    ASSERT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(room); }));
    ChatRoomPanel* page = Rooms()->GetChatRoom(room);
    EXPECT_TRUE(Until([&] { return GetManager()->HasSubscribedTo(room) && Editable(page); }));
    EXPECT_TRUE(Showing(page, "said before the log-out"));
    EXPECT_TRUE(Until([&] { return page->FindContact("bob") && page->FindContact(inviter.Login()); }));
    bob.Link().SendMessage(bob.Key(), room, said);
    EXPECT_TRUE(Showing(page, said));
    EXPECT_TRUE(TypeLine(page, std::string("alice after ") + said, from));
  };

  // On the same link: the page closed right after the log-in asked for the room again.
  LogOutAndBackIn();
  size_t mark = JournalSize();
  {
    RightAfterLogIn closing([&] {
      EXPECT_TRUE(GetManager()->IsSubscribing(room));
      Rooms()->CloseChatRoom(room);
    });
    LogInAgain();
    ASSERT_TRUE(Until([&] { return closing.done; }));
  }
  ASSERT_TRUE(AwaitJournal("alice unsuburl site=\"" + room + "\"", mark));
  ASSERT_TRUE(bob.Sync());
  Settle();
  EXPECT_FALSE(Rooms()->IsChatRoomOpened(room));
  EXPECT_FALSE(GetManager()->HasSubscribedTo(room));
  reopened(carol, "bob once carol let alice in");

  // On a new link: the page closed right after the log-in asked for it, and the session ended at
  // once; the next link brings the old answer first.
  LogOutAndBackIn();
  {
    RightAfterLogIn closing([&] {
      EXPECT_TRUE(GetManager()->IsSubscribing(room));
      Rooms()->CloseChatRoom(room);
      Frame()->OnSwitchConnection(false);
    });
    mark = JournalSize();
    GetManager()->Connect("alice", "alice", false, "127.0.0.1", Server().Port(), true, false);
    ASSERT_TRUE(Until([&] { return closing.done && GetManager()->IsDisconnected(); }));
  }
  EXPECT_TRUE(AwaitJournal("alice unsuburl site=\"" + room + "\"", mark));
  Settle();
  LogInAgainWithOldAnswer(room);
  ASSERT_TRUE(bob.Sync());
  Settle();
  EXPECT_FALSE(Rooms()->IsChatRoomOpened(room));
  EXPECT_FALSE(GetManager()->HasSubscribedTo(room));
  reopened(dave, "bob once dave let alice in");
}

TEST_F(RoomsRejoinSession, TheTypingLineGoesWithABanAndShowsWhole) {
  TestUser& bob = LogIn("bob");
  TestUser& carol = LogIn("carol");
  const std::vector<std::string> sites = {"http://www.typing-one.example/", "http://www.typing-two.example/",
                                          "http://www.typing-three.example/"};
  for (const std::string& site : sites) {
    ASSERT_TRUE(Enter(bob, site));
    ASSERT_TRUE(EnterRoom(site));
  }
  ASSERT_TRUE(Enter(carol, sites[0]));
  for (const std::string& site : sites) bob.Link().KeyTyped(bob.Key(), site, true);
  ASSERT_TRUE(Until([&] { return Occurrences(Rooms()->GetTypingLine(), "Bob is typing") == 3; }));
  // Three lines, each whole: the line is as tall as its text.
  wxStaticText* typing = Rooms()->GetTypingText();
  Until([&] { return typing->GetSize().GetHeight() >= 3 * typing->GetCharHeight() && typing->IsShownOnScreen(); });
  EXPECT_GE(typing->GetSize().GetHeight(), 3 * typing->GetCharHeight()) << typing->GetSize().GetHeight();
  EXPECT_TRUE(typing->IsShownOnScreen());

  // Bob and carol report alice in the first room, and the server bans her from it: its page
  // closes and its typing line goes.
  bob.Link().ReportAbuse(bob.Key(), sites[0], "alice", "spam");
  carol.Link().ReportAbuse(carol.Key(), sites[0], "alice", "spam");
  ChatRoomPanel* banned = Rooms()->GetChatRoom(sites[0]);
  ASSERT_TRUE(Showing(banned, "You are banned from this chatroom!"));
  EXPECT_TRUE(banned->IsClosed());
  EXPECT_EQ(2, Occurrences(Rooms()->GetTypingLine(), "Bob is typing")) << Rooms()->GetTypingLine();
  EXPECT_EQ(wxNOT_FOUND, Rooms()->GetTypingLine().Find("typing-one")) << Rooms()->GetTypingLine();

  // At the next log-in the room refuses her again: its page says so and stays closed, while
  // the others open.
  Frame()->OnSwitchConnection(false);
  ASSERT_TRUE(Until([] { return GetManager()->IsDisconnected(); }));
  GetManager()->Connect("alice", "alice", false, "127.0.0.1", Server().Port(), true, false);
  ASSERT_TRUE(Until([] { return GetManager()->IsConnected(); }));
  ASSERT_TRUE(Showing(banned, "You are banned from this chatroom."));
  ASSERT_TRUE(Until([&] { return !Rooms()->GetChatRoom(sites[1])->IsClosed(); }));
  EXPECT_TRUE(banned->IsClosed());
  EXPECT_FALSE(banned->GetWriteMessagePanel()->GetTextCtrl()->IsEditable());

  // A line that still comes for the refused room, as the controller hands it to the windows, is
  // neither written on its closed page nor announced; one for an open room is.
  Settle();
  NewPopups();
  for (const std::string& site : {sites[0], sites[1]}) {
    ManagerEvent message(wxEVT_RECEIVE_NEW_MESSAGE, Manager::GetEventId());
    const std::string text = site == sites[0] ? "for the closed room" : "for the open room";
    message.SetOwnedObject(new Message(site, "bob", "Bob", text, time(nullptr), false));
    GetManager()->AddPendingEvent(message);
  }
  ASSERT_TRUE(Showing(Rooms()->GetChatRoom(sites[1]), "for the open room"));
  Settle();
  EXPECT_EQ(wxNOT_FOUND, Shown(banned).Find("for the closed room")) << Shown(banned);
  for (const std::string& popup : NewPopups()) EXPECT_EQ(std::string::npos, popup.find("typing-one")) << popup;
  EXPECT_TRUE(banned->IsClosed());

  // The controller's word that a lost link may have taken the user's last line is the page's own
  // notice, in no one's name, and announced by no pop-up.
  const std::string lost = "Your last message may not have reached the server";
  ManagerEvent notice(wxEVT_RECEIVE_NEW_MESSAGE, Manager::GetEventId());
  notice.SetOwnedObject(new Message(sites[1], lost));
  GetManager()->AddPendingEvent(notice);
  ASSERT_TRUE(Showing(Rooms()->GetChatRoom(sites[1]), lost));
  Settle();
  EXPECT_EQ(wxNOT_FOUND, Shown(Rooms()->GetChatRoom(sites[1])).Find(" () says:"));
  for (const std::string& popup : NewPopups()) EXPECT_EQ(std::string::npos, popup.find(lost)) << popup;
}

}  // namespace
