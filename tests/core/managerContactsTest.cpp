// Contacts, contact requests, groups, the own profile, avatars and accounts on other networks,
// through the controller logged in to the protocol test server: what each request of the server
// does to the tables and posts, what each operation of the windows sends, and what hostile
// values from the server are kept from doing.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "asn1/octetString.h"
#include "asn_SEQUENCE_OF.h"
#include "model/imImage.h"
#include "model/log.h"
#include "model/strangerAvatars.h"
#include "tests/core/managerTestSupport.h"
#include "tests/testServer/cuttableRelay.h"
#include "tests/support/pixels.h"

using namespace managertest;
using testserver::Text;
using Choice = S2C_Request_t::S2C_Request_u;
using Lines = std::vector<std::string>;

namespace {

// Each event the windows would get, written as one line while its payload is alive.
class EventLines : public wxEvtHandler {
 public:
  // Binds the five kinds of event to OnEvent under the manager's event id only, so events posted
  // under any other id never become lines.
  EventLines() {
    for (auto type : {&wxEVT_RECEIVE_CONTACT_EVENT, &wxEVT_RECEIVE_DEL_CONTACT, &wxEVT_RECEIVE_UPDATE_CHATROOM_CONTACT,
                      &wxEVT_RECEIVE_UPDATE_AVATAR, &wxEVT_RECEIVE_MESSENGER_INFO})
      Bind(*type, &EventLines::OnEvent, this, Manager::GetEventId());
  }
  // Inspects the event object by dynamic_cast in a fixed order: contact request, contact-list
  // update, account. Any other event is taken as an avatar change, whose login travels in the
  // event's string. For example, an add request from bob with nickname Nick and message hi, stored
  // under id 0, becomes "request 3 #0 bob Nick [hi]".
  void OnEvent(wxCommandEvent& event) {
    std::ostringstream line;
    wxObject* object = event.GetEventObject();
    if (auto* request = dynamic_cast<ContactEvent*>(object)) {
      // Removals and requests arrive as the same ContactEvent type, so the event type alone picks
      // the word that opens the line.
      line << (event.GetEventType() == wxEVT_RECEIVE_DEL_CONTACT ? "removal " : "request ") << request->GetType()
           << " #" << request->GetId() << " " << request->GetLogin() << " " << request->GetNickname() << " ["
           << request->GetMessage() << "]";
      // Only entries with an id of 0 or more are kept, since a posted entry with id -1 was never
      // given a slot in the manager's table. The pointers are not owned here. The fifty-contacts
      // test waits on how many there are.
      if (request->GetId() >= 0) kept.push_back(request);
    } else if (auto* update = dynamic_cast<URLContactInfo*>(object)) {
      line << "update " << update->GetLogin() << " " << update->GetStatus();
    } else if (auto* account = dynamic_cast<MessengerInfo*>(object)) {
      line << "account " << account->GetProtocol() << " " << account->GetLogin() << " " << account->GetStatus();
    } else {
      // The avatar line carries no object, only the login that was passed as the event's string.
      line << "avatar " << event.GetString();
    }
    lines.push_back(line.str());
  }
  // Filled in the order events are handled. Session::Posted swaps it out, so each read sees only
  // what came after the previous one.
  Lines lines;
  // Add requests that took an id, in arrival order. These are borrowed pointers into the manager's
  // table.
  std::vector<ContactEvent*> kept;
};

// A client request as one line, with the fields the tests compare.
std::string Describe(const C2S_Request_t& r) {
  // Turns the client's request into the text the expectations compare, so a test can check a whole
  // exchange with one vector comparison. For example, an addcontact for carol with message please
  // becomes "addcontact carol [please]".
  const auto& c = r.choice;
  switch (r.present) {
    case C2S_Request_PR_addcontact:
      return "addcontact " + Text(c.addcontact.login) + " [" + Text(c.addcontact.message) + "]";
    case C2S_Request_PR_addcontactanswer:
      return "addcontactanswer " + Text(c.addcontactanswer.login) + " " + std::to_string(c.addcontactanswer.answer) +
             " [" + Text(c.addcontactanswer.message) + "]";
    case C2S_Request_PR_checkcontact:
      // A check names a contact either by e-mail or by login. The word after "checkcontact" shows
      // which choice the client set, and the value comes from that choice.
      return c.checkcontact.loginOrEmail.present == LoginOrEmail_PR_email
                 ? "checkcontact email " + Text(c.checkcontact.loginOrEmail.choice.email)
                 : "checkcontact login " + Text(c.checkcontact.loginOrEmail.choice.login);
    case C2S_Request_PR_delcontact:
      return "delcontact " + Text(c.delcontact.login) + " [" + Text(c.delcontact.message) + "]";
    case C2S_Request_PR_blockcontact:
      return "blockcontact " + Text(c.blockcontact.login);
    case C2S_Request_PR_unblockcontact:
      return "unblockcontact " + Text(c.unblockcontact.login);
    case C2S_Request_PR_contactgroup:
      return "contactgroup " + Text(c.contactgroup.login) + " [" + Text(c.contactgroup.group) + "]";
    case C2S_Request_PR_askavatar:
      return "askavatar " + Text(c.askavatar.login);
    case C2S_Request_PR_newavatar:
      // The avatar request is described by image types and byte counts, not by the bytes
      // themselves. The change-avatar test therefore expects "newavatar 1 <large size> 1 <small
      // size>" for its two PNG files.
      return "newavatar " + std::to_string(c.newavatar.avatar.type) + " " +
             std::to_string(c.newavatar.avatar.content.size) + " " + std::to_string(c.newavatar.smallavatar.type) +
             " " + std::to_string(c.newavatar.smallavatar.content.size);
    case C2S_Request_PR_connectmessenger: {
      const auto& m = c.connectmessenger;
      std::string line = "connectmessenger " + Text(m.protocol) + " " + Text(m.login) + " " + Text(m.password) + " " +
                         Text(m.nickname) + " " + std::to_string(m.status);
      // Parameters are appended as key=value in list order, which is why the account test expects
      // the line to end in " server=x.example".
      for (int i = 0; i < m.parameters.list.count; ++i)
        line += " " + Text(m.parameters.list.array[i]->key) + "=" + Text(m.parameters.list.array[i]->value);
      return line;
    }
    case C2S_Request_PR_disconnectmessenger:
      return "disconnectmessenger " + Text(c.disconnectmessenger.protocol) + " " + Text(c.disconnectmessenger.login);
    default:
      // Any kind not listed still yields a line holding its number, so an unexpected request shows
      // up as a mismatch instead of vanishing.
      return "request " + std::to_string(r.present);
  }
}

// Builds a w by h picture of one colour and encodes it in memory. PNG is the default, and the icon
// test passes the JPEG type. The flat colour lets a test tell pictures apart by one pixel.
std::string Png(int w, int h, unsigned char red, unsigned char green, unsigned char blue,
                wxBitmapType type = wxBITMAP_TYPE_PNG) {
  wxImage image(w, h);
  // A new wxImage's content is unspecified, so the whole rectangle is painted with the colour.
  image.SetRGB(wxRect(0, 0, w, h), red, green, blue);
  wxMemoryOutputStream out;
  image.SaveFile(out, type);
  // The encoded bytes are copied into a string so they can go into protocol fields and be compared
  // with what the client sends.
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

// A PNG whose header claims 60,000 by 60,000 pixels.
std::string HugePng() {
  // The length is given explicitly because the literal holds NUL bytes, and a plain C-string
  // constructor would stop at the first of them.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  const unsigned char size[] = {0, 0, 0xea, 0x60, 0, 0, 0xea, 0x60, 8, 6, 0, 0, 0, 0, 0, 0, 0};
  // The header is followed by 64 NUL bytes. The content is therefore far smaller than the picture
  // its header declares.
  return bytes + std::string(reinterpret_cast<const char*>(size), sizeof size) + std::string(64, '\0');
}

Image_t* NewImage(const std::string& bytes) {
  // The declared type is always PNG, whatever the bytes are. The junk-picture case relies on this,
  // because it sends text labelled as PNG.
  Image_t* image = asn1::Allocate<Image_t>();
  image->type = TypeImage_png;
  Fill(&image->content, bytes);
  return image;
}

// An update of the contact list: the login with the fields given.
struct Update {
  std::string login;
  // A plain update carries the site "none". Tests set this to nullptr to send an update without
  // any site, such as an avatar answer.
  const char* site = "none";
  // A negative status, a null nickname or group, a negative hasSubscribed and an empty picture
  // each mean the field stays absent from the update.
  long status = -1;
  const char* nickname = nullptr;
  const char* group = nullptr;
  int hasSubscribed = -1;
  std::string smallAvatar, avatar;
};

void FillUpdate(Choice& c, const Update& u) {
  // Fills one contact-list update. Each optional field is allocated only when the Update gives it,
  // so a test can send just the fields a case is about.
  auto& m = c.updcontact;
  Fill(&m.login, u.login);
  if (u.site) m.site = asn1::NewOctetString(u.site);
  if (u.status >= 0) m.status = asn1::NewValue<long>(u.status);
  if (u.nickname) m.nickname = asn1::NewOctetString(u.nickname);
  if (u.group) m.group = asn1::NewOctetString(u.group);
  // 0 or 1 becomes the protocol's boolean; the -1 default leaves the field out.
  if (u.hasSubscribed >= 0) m.hasSubscribed = asn1::NewValue<BOOLEAN_t>(u.hasSubscribed);
  if (!u.smallAvatar.empty()) m.smallavatar = NewImage(u.smallAvatar);
  if (!u.avatar.empty()) m.avatar = NewImage(u.avatar);
}

void AddProtocol(Choice& c, const std::string& id, const std::vector<std::pair<std::string, std::string>>& parameters,
                 const std::string* icon) {
  // Builds one protocol entry. Its description is derived from the id, and its parameters are
  // added in the given order, duplicates included. The protocol-list row sends "server" twice and
  // expects the later value, "b", to be the one read back.
  MessengerProtocol_t* p = asn1::Allocate<MessengerProtocol_t>();
  Fill(&p->protocol, id);
  Fill(&p->description, "The " + id + " network");
  for (const auto& kv : parameters) {
    auto* parameter = asn1::Allocate<MessengerProtocolParameter_t>();
    Fill(&parameter->key, kv.first);
    Fill(&parameter->value, kv.second);
    ASN_SEQUENCE_ADD(&p->parameters.list, parameter);
  }
  // The icon is optional. The hostile-values test passes a 50 MB icon and icons of several formats
  // through here.
  if (icon) p->icon = asn1::NewOctetString(*icon);
  // The order of calls is the order of the list the client receives. The protocol-list row relies
  // on this when it checks jabber first and icq second.
  ASN_SEQUENCE_ADD(&c.availablemessengerprotocols.protocols.list, p);
}

// Each session starts from settings without contacts, groups, accounts or protocols: the
// settings object is the process's, and the last session's Manager is gone.
struct FreshSettings {
  FreshSettings() {
    // Contacts, accounts and protocols are deleted here, each taken from the settings' own list
    // before that list is cleared. Groups are only removed by name, since they are strings.
    Config* config = Config::GetInstance();
    for (ContactInfo* contact : config->GetContacts()) delete contact;
    config->ClearContacts();
    for (const std::string& group : config->GetGroups()) config->RemoveGroup(group);
    // Each account is removed from the settings before it is deleted, so the settings never hold a
    // freed pointer.
    for (MessengerInfo* account : config->GetMessengers()) {
      config->RemoveMessenger(account);
      delete account;
    }
    for (MessengerProtocolInfo* protocol : config->GetMessengerProtocols()) delete protocol;
    config->ClearMessengerProtocols();
  }
};

// Alice logged in to the test server, what she sends at log-in read already.
struct Session : FreshSettings, ManagerSetUp {
  explicit Session(bool logIn = true) {
    // FreshSettings is the first base, so its constructor has emptied the settings before this
    // body runs. The nickname Alice set here appears in the connectmessenger line the account test
    // expects.
    Config::GetInstance()->SetNickname("Alice");
    // All events the manager posts go to events, which turns them into lines.
    manager->SetNextHandler(&events);
    if (!logIn) return;
    // The log-in uses the default authkey "K1", which later heart-beats repeat.
    link = LogIn(*server);
    // Client info is the last thing the client sends at log-in; waiting for it leaves only later
    // requests for Sent to read.
    if (link) Await(*link, C2S_Request_PR_clientinfo, true);
    Pump();
    // Events posted during log-in are dropped so each test begins with no posted lines.
    events.lines.clear();
  }
  ~Session() { manager.reset(); }  // before the handler it posts to
  // The server sends a request of the kind, filled by fill.
  void Send(S2C_Request_PR kind, const std::function<void(Choice&)>& fill) {
    auto request = NewS2C(kind);
    // The test fills the request's choice before it is encoded and sent on the link.
    fill(request->choice);
    link->Send(*request);
  }
  // A request handed to the controller as the connection thread hands it over, unchecked: by
  // the current link's port.
  void Inject(S2C_Request_PR kind, const std::function<void(Choice&)>& fill) {
    // Skips the socket and the server. The request goes straight into the port of the current link
    // on the test thread, and Pump then dispatches whatever it posted. This is how the tests reach
    // the controller with values the server would send, or at moments it could not send them.
    auto request = NewS2C(kind);
    fill(request->choice);
    std::shared_ptr<StateMachine> port = manager->CurrentLinkPort();
    // In a void function, ASSERT_TRUE returns from Inject only; the caller goes on after the
    // failure is recorded.
    ASSERT_TRUE(port);
    port->ProcessRequest(*request);
    Pump();
  }
  // What the server got until the answer to a heart-beat, once all it sent before is handled.
  Lines Sent() {
    Lines sent;
    // A heart-beat works as a marker. The client answers it after every request it had already
    // queued, so reading until the heart-beat acknowledgement gives exactly what it sent before.
    // If nothing arrives in time, Next returns null and the loop ends too.
    Beat(*link, "K1");
    for (auto got = Next(*link); got; got = Next(*link)) {
      // The acknowledgement itself is not part of what the caller compares.
      if (got->request->present == C2S_Request_PR_heartbeatack) break;
      sent.push_back(Describe(*got->request));
    }
    // Pump runs once the server's marker is answered, so events from the requests read so far are
    // handled before Posted is called.
    Pump();
    return sent;
  }
  Lines Posted() {
    Lines posted;
    // Swapping out the lines leaves the handler empty, so each call returns only what was posted
    // since the last one.
    posted.swap(events.lines);
    return posted;
  }
  // A saved contact, as the server adds one: a contact-list update.
  void Saved(const std::string& login, const char* nickname, const char* group = nullptr) {
    // The contact is added the way the server adds one: an online update with a nickname and an
    // optional group. Sent and Posted then drain both sides, so the caller starts with nothing
    // pending.
    Update u;
    u.login = login;
    u.status = STATUS_ONLINE;
    u.nickname = nickname;
    u.group = group;
    Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, u); });
    Sent();
    Posted();
  }
  MessengerInfo* Account(const std::string& protocol, const std::string& login, int status) {
    // The manager is handed the new account. The raw pointer is returned so the rows can set up
    // accounts that later server reports act on.
    auto* account = new MessengerInfo(protocol, "", login, "", false, {});
    account->SetStatus(status);
    manager->AddMessenger(account);
    return account;
  }
  std::shared_ptr<TestConnection> link;
  EventLines events;
};

void AddAsk(Choice& c, const std::string& login) {
  // The fixed nickname and message appear in the expected lines, as in "request 3 #0 bob Nick
  // [hi]".
  Fill(&c.addcontactask.login, login);
  Fill(&c.addcontactask.nickname, "Nick");
  Fill(&c.addcontactask.message, "hi");
}

// ---- Every server request of contacts and accounts, in each state

struct Row {
  // Used as the trace label when a row fails.
  const char* name;
  // The kind of server request the row sends.
  S2C_Request_PR kind;
  std::function<void(Session&)> before;  // run while connected only
  // Fills that request's choice.
  std::function<void(Choice&)> fill;
  Lines posted;  // while connected
  // Optional. The loop skips it when it is null.
  std::function<void(Session&)> check;
};

std::vector<Row> ServerRows() {
  // Used as the before step of rows that need no set-up.
  auto none = [](Session&) {};
  return {
      {"add request", S2C_Request_PR_addcontactask, none, [](Choice& c) { AddAsk(c, "bob"); },
       {"request 3 #0 bob Nick [hi]"}, [](Session& s) { EXPECT_EQ(CE_ADD_RECEIVED, s.manager->GetContactEvent(0)->GetType()); }},
      {"answer to the lower of two requests", S2C_Request_PR_addcontactanswer,
       [](Session& s) {
         // Two add requests for the same login take ids 0 and 1, and Sent drains both before the
         // answer arrives.
         s.manager->SendAddContact("bob", "one");
         s.manager->SendAddContact("bob", "two");
         s.Sent();
       },
       [](Choice& c) {
         Fill(&c.addcontactanswer.login, "bob");
         Fill(&c.addcontactanswer.nickname, "Bob");
         // An answer of 1 is sent for bob's requests.
         c.addcontactanswer.answer = 1;
         Fill(&c.addcontactanswer.message, "ok");
       },
       {"request 4 #0 bob Bob [ok]"},
       [](Session& s) {
         // The answer is posted under id 0 and leaves the request with id 1 waiting. No id 2 is
         // created, so the answer took no new slot.
         EXPECT_EQ(CE_ADD_ASKED, s.manager->GetContactEvent(1)->GetType());
         EXPECT_EQ(nullptr, s.manager->GetContactEvent(2));
       }},
      {"answer nobody asked for", S2C_Request_PR_addcontactanswer, none,
       [](Choice& c) {
         Fill(&c.addcontactanswer.login, "carol");
         Fill(&c.addcontactanswer.nickname, "Carol");
         // The answer field is never set, and there is no request for carol for the answer to
         // match.
         Fill(&c.addcontactanswer.message, "no");
       },
       {"request 5 #-1 carol Carol [no]"},
       [](Session& s) {
         // An answer that matches nothing is posted with id -1 and stored nowhere. The next add
         // therefore still gets id 0.
         EXPECT_EQ(nullptr, s.manager->GetContactEvent(0));
         EXPECT_EQ(0, s.manager->SendAddContact("dan", "")->GetId());  // no id was used
       }},
      {"e-mail check, not registered", S2C_Request_PR_checkcontactack,
       [](Session& s) { s.manager->CheckContact("bob@example.com"); },
       [](Choice& c) {
         // An e-mail check answered without a login is posted with the address as login, an empty
         // nickname (hence two spaces) and type 11. It reuses the check's id, 0.
         c.checkcontactack.loginOrEmail.present = LoginOrEmail_PR_email;
         Fill(&c.checkcontactack.loginOrEmail.choice.email, "bob@example.com");
       },
       {"request 11 #0 bob@example.com  []"}, nullptr},
      {"e-mail check, registered", S2C_Request_PR_checkcontactack,
       [](Session& s) { s.manager->CheckContact("bob@example.com"); },
       [](Choice& c) {
         c.checkcontactack.loginOrEmail.present = LoginOrEmail_PR_email;
         Fill(&c.checkcontactack.loginOrEmail.choice.email, "bob@example.com");
         // Here the e-mail turns out to belong to bob. The row expects the answer posted under a
         // new id, 1, while entry 0 remains a pending check.
         c.checkcontactack.login = asn1::NewOctetString("bob");
         c.checkcontactack.nickname = asn1::NewOctetString("Bob");
         c.checkcontactack.status = 1;
       },
       {"request 10 #1 bob Bob []"},
       [](Session& s) { EXPECT_EQ(CE_CHECKING, s.manager->GetContactEvent(0)->GetType()); }},
      {"login check, registered", S2C_Request_PR_checkcontactack,
       [](Session& s) { s.manager->CheckContact("bob"); },
       [](Choice& c) {
         // A check by login that is answered registered is posted under the check's own id, 0,
         // unlike the e-mail case above.
         c.checkcontactack.loginOrEmail.present = LoginOrEmail_PR_login;
         Fill(&c.checkcontactack.loginOrEmail.choice.login, "bob");
         c.checkcontactack.login = asn1::NewOctetString("bob");
         c.checkcontactack.nickname = asn1::NewOctetString("Bob");
         c.checkcontactack.status = 1;
       },
       {"request 10 #0 bob Bob []"}, nullptr},
      {"removal of a saved contact", S2C_Request_PR_delcontact, [](Session& s) { s.Saved("bob", "Bobby"); },
       [](Choice& c) {
         Fill(&c.delcontact.login, "bob");
         Fill(&c.delcontact.message, "bye");
       },
       {"removal 7 #-1 bob Bobby [bye]"},
       [](Session& s) {
         EXPECT_FALSE(s.manager->HasContact("bob"));
         EXPECT_EQ("Bobby", s.manager->GetContactInfo("bob")->GetNickname());  // the record stays
       }},
      {"removal of an unknown login", S2C_Request_PR_delcontact, none,
       [](Choice& c) {
         // For a login that was never saved, the removal shows the login in angle brackets in
         // place of a nickname.
         Fill(&c.delcontact.login, "zed");
         Fill(&c.delcontact.message, "bye");
       },
       {"removal 7 #-1 zed <zed> [bye]"}, nullptr},
      {"account that was connecting fails", S2C_Request_PR_messengerconnectionstatus,
       [](Session& s) { s.Account("jabber", "al", MESSENGER_CONNECTING); },
       [](Choice& c) {
         // The account is matched even though the server adds a domain to the login. The row
         // expects a posted status line for "jabber al".
         Fill(&c.messengerconnectionstatus.protocol, "jabber");
         Fill(&c.messengerconnectionstatus.login, "al@jabber.example");
         c.messengerconnectionstatus.status = 0;
       },
       {"account jabber al 1"}, nullptr},
      {"connected account goes down", S2C_Request_PR_messengerconnectionstatus,
       [](Session& s) { s.Account("jabber", "al", MESSENGER_CONNECTED); },
       [](Choice& c) {
         // The same report for a connected account posts a different status from the connecting
         // case above.
         Fill(&c.messengerconnectionstatus.protocol, "jabber");
         Fill(&c.messengerconnectionstatus.login, "al");
         c.messengerconnectionstatus.status = 0;
       },
       {"account jabber al 0"}, nullptr},
      {"account of another protocol", S2C_Request_PR_messengerconnectionstatus,
       [](Session& s) { s.Account("icq", "al", MESSENGER_CONNECTING); },
       [](Choice& c) {
         // Only the protocol differs from the stored account, so nothing is posted and the
         // account's status stays as it was.
         Fill(&c.messengerconnectionstatus.protocol, "jabber");
         Fill(&c.messengerconnectionstatus.login, "al");
         c.messengerconnectionstatus.status = 1;
       },
       {}, [](Session& s) { EXPECT_EQ(MESSENGER_CONNECTING, s.manager->GetMessengers().back()->GetStatus()); }},
      {"protocol list", S2C_Request_PR_availablemessengerprotocols, none,
       [](Choice& c) {
         // The list holds jabber twice. The row expects all three entries kept, and the later
         // "server" value wins in jabber's parameter map. The "Jabber" lookup shows that protocol
         // names are matched with case, and a created icq account starts with auto-connect on and
         // no login.
         AddProtocol(c, "jabber", {{"server", "a"}, {"port", "5222"}, {"server", "b"}}, nullptr);
         AddProtocol(c, "icq", {}, nullptr);
         AddProtocol(c, "jabber", {}, nullptr);
       },
       {},
       [](Session& s) {
         auto protocols = s.manager->GetMessengerProtocols();
         ASSERT_EQ(3u, protocols.size());
         EXPECT_EQ("jabber", protocols[0]->GetProtocol());
         EXPECT_EQ("icq", protocols[1]->GetProtocol());
         EXPECT_EQ("b", protocols[0]->GetParameters()["server"]);
         EXPECT_EQ(nullptr, s.manager->CreateMessengerInfo("Jabber"));
         std::unique_ptr<MessengerInfo> account(s.manager->CreateMessengerInfo("icq"));
         EXPECT_TRUE(account && account->GetAutoConnect() && account->GetLogin().empty());
       }},
  };
}

TEST(ManagerContacts, ServerRequestsWhileConnected) {
  // Each row gets a fresh Session. The row's set-up runs and both sides are drained before its
  // request, so only that request's effects are compared.
  for (const Row& row : ServerRows()) {
    SCOPED_TRACE(row.name);
    Session s;
    ASSERT_TRUE(s.link);
    row.before(s);
    s.Sent();
    s.Posted();
    s.Send(row.kind, row.fill);
    EXPECT_EQ(Lines{}, s.Sent());  // nothing of these is answered
    EXPECT_EQ(row.posted, s.Posted());
    if (row.check) row.check(s);
  }
}

// While logging in. (Without a link nothing can hand a server request in at all; what a link
// that ended still brings is the stale-link test's.)
TEST(ManagerContacts, ServerRequestsBeforeTheLogInAreDropped) {
  for (const Row& row : ServerRows()) {
    // The rows are replayed while the client is still authenticating, with their set-up steps
    // skipped.
    SCOPED_TRACE(std::string(row.name) + " while logging in");
    Session s(false);
    // A connecting jabber account gives the status rows something they would change if the
    // requests were not dropped.
    s.Account("jabber", "al", MESSENGER_CONNECTING);
    // Attempt leaves the client past the connect but before the acknowledgement, which the next
    // line checks as CONNECTING_AUTH.
    std::shared_ptr<TestConnection> link = s.Attempt(*s.server);
    ASSERT_TRUE(link);
    EXPECT_EQ(CONNECTING_AUTH, s.manager->GetState());
    // Inject hands the request in through the link's port, since the server would not send it at
    // this point. The checks that follow expect no posted line, no stored entry, no protocol list
    // and an unchanged account.
    s.Inject(row.kind, row.fill);
    EXPECT_EQ(Lines{}, s.Posted());
    EXPECT_EQ(nullptr, s.manager->GetContactEvent(0));
    EXPECT_TRUE(s.manager->GetMessengerProtocols().empty());
    EXPECT_EQ(MESSENGER_CONNECTING, s.manager->GetMessengers().back()->GetStatus());
  }
}

// ---- The windows' operations

TEST(ManagerContacts, RequestsOfTheUserAreSentAndListed) {
  Session s;
  ASSERT_TRUE(s.link);
  // Bob is saved with nickname Bobby in the group Friends.
  s.Saved("bob", "Bobby", "Friends");
  ContactEvent* add = s.manager->SendAddContact("carol", "please");
  ContactEvent* check = s.manager->CheckContact("dan@example.com");
  ContactEvent* checkLogin = s.manager->CheckContact("erin");
  ContactEvent* block = s.manager->SendBlockContact("bob", "spam");
  ContactEvent* blockStranger = s.manager->SendBlockContact("frank", "");
  ContactEvent* unblock = s.manager->SendUnblockContact("bob", "sorry");
  // There is no entry 99, so nothing is sent and no entry is created. The sent lines below contain
  // no second answer.
  EXPECT_EQ(nullptr, s.manager->SendAddContactAnswer(99, true, ""));  // no such request
  ContactEvent* answer = s.manager->SendAddContactAnswer(add->GetId(), false, "no");
  // The same user removes bob after blocking and unblocking him.
  ContactInfo* removed = s.manager->RemoveContact("bob", "bye");
  // The call returns null for a login that was never saved. The expected lines still show a
  // delcontact for it and a posted removal.
  EXPECT_EQ(nullptr, s.manager->RemoveContact("nobody", "")) << "not saved";
  // A login the server cannot take is never shown as sent.
  EXPECT_EQ(nullptr, s.manager->SendAddContact("no/such", ""));
  // The expected lines follow the order of the calls. The refused "no/such" add and the unmatched
  // answer are the only calls that left no line.
  EXPECT_EQ((Lines{"addcontact carol [please]", "checkcontact email dan@example.com", "checkcontact login erin",
                   "blockcontact bob", "blockcontact frank", "unblockcontact bob", "addcontactanswer carol 0 [no]",
                   "delcontact bob [bye]", "delcontact nobody []"}),
            s.Sent());
  // The removal names the contact as the list did; a login never saved, by its login.
  EXPECT_EQ((Lines{"removal 6 #-1 bob Bobby [bye]", "removal 6 #-1 nobody <nobody> []"}), s.Posted());
  // Ids follow one another; only stored entries take one.
  std::vector<ContactEvent*> stored = {add, check, checkLogin, block, blockStranger, unblock, answer};
  // Seven stored entries took ids 0 to 6 in call order, and each can be fetched again by its id.
  for (size_t i = 0; i < stored.size(); ++i) {
    ASSERT_TRUE(stored[i]);
    EXPECT_EQ(static_cast<long>(i), stored[i]->GetId());
    EXPECT_EQ(stored[i], s.manager->GetContactEvent(stored[i]->GetId()));
  }
  // The same type is used for both checks, e-mail or login, and for both blocks, contact or
  // stranger.
  EXPECT_EQ((std::vector<int>{0, 9, 9, 12, 12, 13, 2}),
            (std::vector<int>{add->GetType(), check->GetType(), checkLogin->GetType(), block->GetType(),
                              blockStranger->GetType(), unblock->GetType(), answer->GetType()}));
  // A block of a saved contact shows the contact's nickname. An add for a login with no record
  // shows the login in angle brackets.
  EXPECT_EQ("Bobby", block->GetNickname());
  EXPECT_EQ("<carol>", add->GetNickname());
  // The stranger's block shows on the one record every window gets for the login.
  EXPECT_TRUE(s.manager->GetContactInfo("frank")->IsBlocked());
  // The record for a stranger is created once and handed out again, so every window sees the same
  // block flag.
  EXPECT_EQ(s.manager->GetContactInfo("frank"), s.manager->GetContactInfo("frank"));
  EXPECT_EQ("<frank>", s.manager->GetContactInfo("frank")->GetNickname());
  EXPECT_EQ(STATUS_NONE, s.manager->GetContactInfo("frank")->GetStatus());
  ASSERT_TRUE(removed);
  EXPECT_EQ("bob", removed->GetLogin());
  // The record was unblocked before it was removed, and that state stays with it.
  EXPECT_FALSE(removed->IsBlocked());
  EXPECT_FALSE(s.manager->HasContact("bob"));
  EXPECT_EQ(removed, s.manager->GetContactInfo("bob"));
  // Own and administrator records come first.
  EXPECT_EQ(s.manager->GetOwnContactInfo(), s.manager->GetContactInfo("alice"));
  EXPECT_EQ("Administrator", s.manager->GetContactInfo("ADMIN")->GetNickname());

  // Once disconnected nothing is sent or stored.
  s.manager->Disconnect(false, true);
  // After the disconnect each operation returns null and sends nothing.
  EXPECT_EQ(nullptr, s.manager->SendAddContact("gus", ""));
  EXPECT_EQ(nullptr, s.manager->CheckContact("gus"));
  EXPECT_EQ(nullptr, s.manager->SendBlockContact("gus", ""));
  EXPECT_EQ(nullptr, s.manager->SendAddContactAnswer(0, true, ""));
  EXPECT_EQ(nullptr, s.manager->RemoveContact("carol", ""));
  // Ids 0 to 6 were taken, so 7 would be the next entry if anything had been stored.
  EXPECT_EQ(nullptr, s.manager->GetContactEvent(7));
  // The block while disconnected was not applied to gus's record.
  EXPECT_FALSE(s.manager->GetContactInfo("gus")->IsBlocked());
}

TEST(ManagerContacts, GroupsAreRefiledAndTheServerToldWhileConnected) {
  Session s;
  ASSERT_TRUE(s.link);
  s.Saved("bob", "Bob", "Work");
  s.Saved("carol", "Carol", "Work");
  s.Saved("dan", "Dan", "Home");
  s.Saved("erin", "Erin", "Mixed");
  s.Saved("icq1", "Ext", "Mixed");
  // The Mixed group now holds a contact of another network, which the group operations below treat
  // differently.
  s.manager->GetContactInfo("icq1")->SetImType("icq");
  Config* config = Config::GetInstance();

  // Section names must match exactly. "    OFFLINE" and "     ONLINE" are refused, while ONLINE
  // with four or six leading spaces counts as an ordinary group. The empty name is refused, Mixed
  // is refused for its icq contact, and "Empty" is allowed although no contact uses it.
  struct Case {
    std::string name;
    bool modifiable;
  } cases[] = {{"", false}, {"    OFFLINE", false}, {"     ONLINE", false}, {"    ONLINE", true},
               {"      ONLINE", true}, {"Work", true}, {"Mixed", false}, {"Empty", true}};
  for (const Case& c : cases) EXPECT_EQ(c.modifiable, s.manager->CanModifyGroup(c.name)) << "[" << c.name << "]";

  // The rename sends one contactgroup request for each of the group's two contacts, bob and carol.
  s.manager->RenameGroup("Work", "Office");
  s.manager->RenameGroup("Work", "     ONLINE");  // a section of the panel is no group
  // The call returns false for Mixed, yet the expected lines show erin moved to no group and the
  // server told. icq1 keeps the group, and the group stays in the settings.
  EXPECT_FALSE(s.manager->RemoveGroup("Mixed"));
  EXPECT_TRUE(s.manager->RemoveGroup("Empty"));
  EXPECT_EQ(s.manager->GetContactInfo("dan"), s.manager->UpdateGroup("dan", "Office"));
  // A contact of another network is not moved, and nothing is sent for it.
  EXPECT_EQ(nullptr, s.manager->UpdateGroup("icq1", "Office"));
  // The rename's two requests come first, then erin's from the removal attempt, then dan's single
  // move.
  EXPECT_EQ((Lines{"contactgroup bob [Office]", "contactgroup carol [Office]", "contactgroup erin []",
                   "contactgroup dan [Office]"}),
            s.Sent());
  EXPECT_EQ("Office", s.manager->GetContactInfo("carol")->GetGroup());
  EXPECT_EQ("", s.manager->GetContactInfo("erin")->GetGroup());
  EXPECT_EQ("Mixed", s.manager->GetContactInfo("icq1")->GetGroup());
  EXPECT_EQ("Office", s.manager->GetContactInfo("dan")->GetGroup());
  auto groups = config->GetGroups();
  EXPECT_NE(groups.end(), std::find(groups.begin(), groups.end(), "Mixed"));

  // Disconnected: every saved contact is shown offline, in list order; groups are re-filed all
  // the same and nothing is sent; a single contact is not moved.
  s.Posted();
  s.manager->Disconnect(false, true);
  Pump();
  // Every saved contact, icq1 included, is shown with status 0 in list order.
  EXPECT_EQ((Lines{"update bob 0", "update carol 0", "update dan 0", "update erin 0", "update icq1 0"}), s.Posted());
  s.manager->RenameGroup("Office", "Desk");
  // Home holds nobody once dan has moved to Office, so it can be removed while offline.
  EXPECT_TRUE(s.manager->RemoveGroup("Home"));
  EXPECT_EQ("Desk", s.manager->GetContactInfo("bob")->GetGroup());
  // The contact is returned but not moved: dan stays in Desk, which is the renamed Office.
  EXPECT_EQ(s.manager->GetContactInfo("dan"), s.manager->UpdateGroup("dan", "Elsewhere"));
  EXPECT_EQ("Desk", s.manager->GetContactInfo("dan")->GetGroup());
  // The link must close first. Whatever the client sent before that is then read with a short
  // wait, and none of it may be a contactgroup request.
  EXPECT_TRUE(s.link->WaitClosed());
  for (auto got = s.link->Next(milliseconds(100)); got; got = s.link->Next(milliseconds(100)))
    EXPECT_NE(C2S_Request_PR_contactgroup, got->request->present);
}

TEST(ManagerContacts, ProfileAndPresenceReachTheServerOnlyWhenConnected) {
  Session s(false);
  // The birth day is read before the offline update, so the check below holds whatever value the
  // settings started with.
  const int birthDay = Config::GetInstance()->GetBirthDay();
  s.manager->ChangeStatus(STATUS_BUSY);
  s.manager->ChangeNickname("Ally", "calm");
  s.manager->UpdateProfile("Nope", "no", 3, 4, 1990);
  // The status change is not applied while offline.
  EXPECT_EQ(STATUS_OFFLINE, s.manager->GetStatus());
  // The nickname and mood are kept locally although nothing can be sent.
  EXPECT_EQ("Ally", s.manager->GetNickname());
  EXPECT_EQ("calm", Config::GetInstance()->GetMood());
  EXPECT_EQ(birthDay, Config::GetInstance()->GetBirthDay());
  s.link = s.LogIn(*s.server);
  ASSERT_TRUE(s.link);
  s.Await(*s.link, C2S_Request_PR_clientinfo, true);
  s.manager->ChangeStatus(STATUS_BUSY);
  // A day of 0 is stored locally as 0, with the month and year 4 and 1990 kept, while the request
  // goes out without a birth date.
  s.manager->UpdateProfile("Al", "glad", 0, 4, 1990);
  s.manager->ReportAbuse("http://a.example/", "bob", "rude");
  // Each Await reads until the given kind arrives, so the three requests are taken in the order
  // they were made.
  auto status = s.Await(*s.link, C2S_Request_PR_changestatus);
  auto profile = s.Await(*s.link, C2S_Request_PR_updateprofile);
  auto abuse = s.Await(*s.link, C2S_Request_PR_abuse);
  ASSERT_TRUE(status && profile && abuse);
  EXPECT_EQ(STATUS_BUSY, status->choice.changestatus.status);
  EXPECT_EQ(nullptr, profile->choice.updateprofile.birthDate);  // day 0
  EXPECT_EQ("glad", Text(profile->choice.updateprofile.mood));
  EXPECT_EQ(STATUS_BUSY, s.manager->GetStatus());
  EXPECT_EQ((std::vector<int>{0, 4, 1990}),
            (std::vector<int>{Config::GetInstance()->GetBirthDay(), Config::GetInstance()->GetBirthMonth(),
                              Config::GetInstance()->GetBirthYear()}));
}

// ---- Accounts on other networks

TEST(ManagerContacts, AccountsAreConnectedThroughTheServer) {
  Session s(false);
  // Offline, connecting and disconnecting the account leave it disconnected and post nothing.
  MessengerInfo* offline = s.Account("jabber", "al", MESSENGER_DISCONNECTED);
  s.manager->ConnectMessenger(offline);
  s.manager->DisconnectMessenger(offline);
  EXPECT_EQ(MESSENGER_DISCONNECTED, offline->GetStatus());
  // The account leaves the manager's list, but its object can still be read after removal.
  s.manager->RemoveMessenger(offline);  // nothing to tell the server
  EXPECT_EQ("al", offline->GetLogin()) << "kept allocated";
  EXPECT_TRUE(s.manager->GetMessengers().empty());
  EXPECT_EQ(Lines{}, s.Posted());

  s.link = s.LogIn(*s.server);
  ASSERT_TRUE(s.link);
  s.Await(*s.link, C2S_Request_PR_clientinfo, true);
  // The account carries a display name and one parameter, and its password is set separately. The
  // connectmessenger line shows all of these.
  auto* account = new MessengerInfo("jabber", "Jabber", "al", "", false, {{"server", "x.example"}});
  account->SetPassword("pw");
  s.manager->AddMessenger(account);
  // The status is changed before connecting, so the account's connect request carries STATUS_AWAY
  // as its status.
  s.manager->ChangeStatus(STATUS_AWAY);
  s.manager->ConnectMessenger(account);
  // The server reports the account connected, adding a domain to its login.
  s.Send(S2C_Request_PR_messengerconnectionstatus, [](Choice& c) {
    Fill(&c.messengerconnectionstatus.protocol, "jabber");
    Fill(&c.messengerconnectionstatus.login, "al@x.example");
    c.messengerconnectionstatus.status = 1;
  });
  // This first batch holds the status change and the account's connect request.
  Lines sent = s.Sent();
  s.manager->DisconnectMessenger(account);
  s.manager->RemoveMessenger(account);
  // A report about the removed account finds nothing, and its queued events stay readable.
  s.Send(S2C_Request_PR_messengerconnectionstatus, [](Choice& c) {
    Fill(&c.messengerconnectionstatus.protocol, "jabber");
    Fill(&c.messengerconnectionstatus.login, "al");
    c.messengerconnectionstatus.status = 0;
  });
  Lines more = s.Sent();
  sent.insert(sent.end(), more.begin(), more.end());
  EXPECT_EQ((Lines{"request " + std::to_string(C2S_Request_PR_changestatus),
                   "connectmessenger jabber al pw Alice " + std::to_string(STATUS_AWAY) + " server=x.example",
                   "disconnectmessenger jabber al", "disconnectmessenger jabber al"}),
            sent);
  // Three posted states for the account, in the order the connect, the first report and the
  // disconnect produced them.
  EXPECT_EQ((Lines{"account jabber al 3", "account jabber al 4", "account jabber al 2"}), s.Posted());
}

// ---- Avatars

struct AvatarSession : Session {
  explicit AvatarSession(bool logIn = true) : Session(logIn) {
    // A stored default avatar, 48 pixels square and magenta, is what anyone without a picture gets
    // in these tests.
    IMImage::StoreImage(IMImage::DEFAULT_AVATAR, IMAGE_PNG, Bytes(kDefault), kDefault.size());
  }
  static const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
  // Stores the test's large or small PNG as the login's avatar. An empty result means nothing was
  // stored, and the assertion then returns early from this helper.
  void Store(const std::string& login, bool small) {
    const std::string& bytes = small ? kSmall : kLarge;
    ASSERT_FALSE(IMImage::StoreAvatar(login, small, IMAGE_PNG, Bytes(bytes), bytes.size()).empty());
  }
  // Each picture has its own size and colour (large 64 blue, small 24 green, default 48 magenta),
  // so one pixel and the width show which picture GetAvatar chose.
  const std::string kLarge = Png(64, 64, 0, 0, 200);
  const std::string kSmall = Png(24, 24, 0, 200, 0);
  const std::string kDefault = Png(48, 48, 200, 0, 200);
};

TEST(ManagerContacts, GetAvatarChoosesThePictureAndAsksOnce) {
  AvatarSession s;
  ASSERT_TRUE(s.link);
  s.Store("both", false);
  s.Store("both", true);
  s.Store("large", false);
  s.Store("small", true);
  const wxColour blue(0, 0, 200), green(0, 200, 0), magenta(200, 0, 200);
  struct Case {
    const char* login;
    bool small, ask;
    int side;
    wxColour colour;
    Lines sent;
  } cases[] = {
      {"both", false, true, 64, blue, {}},          {"both", true, true, 24, green, {}},
      {"large", true, true, 24, blue, {}},          {"small", false, false, 24, green, {}},
      {"small", false, true, 24, green, {"askavatar small"}},
      {"small", false, true, 24, green, {}},  // asked already
      {"none", false, true, 48, magenta, {}},       {"none", true, true, 24, magenta, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + (c.small ? " small" : " large") + (c.ask ? " ask" : ""));
    wxImage image = s.manager->GetAvatar(c.login, c.small, c.ask, BORDER_NONE, false).ConvertToImage();
    EXPECT_EQ(c.side, image.GetWidth());
    EXPECT_EQ(c.side, image.GetHeight());
    // The pixel is sampled at the centre column, a third of the way down, and compared within a
    // tolerance of 8.
    wxColour centre = testsupport::PixelAt(image, c.side / 2, c.side / 3);
    EXPECT_TRUE(testsupport::NearColour(c.colour, centre, 8)) << testsupport::ColourText(centre);
    // Sent is read after each case, so each case's requests are compared on their own.
    EXPECT_EQ(c.sent, s.Sent());
  }
  // The large one arrives: it is shown, and nothing more is asked.
  Update u;
  u.login = "small";
  // The answer carries no site, only the large picture.
  u.site = nullptr;
  u.avatar = s.kLarge;
  s.Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, u); });
  s.Sent();
  EXPECT_EQ(Lines{"avatar small"}, s.Posted());
  // Now the large picture is chosen at 64 wide, and no further request is sent.
  wxImage image = s.manager->GetAvatar("small", false, true, BORDER_NONE, false).ConvertToImage();
  EXPECT_EQ(64, image.GetWidth());
  EXPECT_EQ(Lines{}, s.Sent());
}

TEST(ManagerContacts, GetAvatarDrawsTheFrameAndThenTheCross) {
  AvatarSession s(false);
  s.Store("bob", false);
  using testsupport::PixelAt;
  const wxColour grey(20, 20, 20), orange(250, 150, 25), red(255, 0, 0), blue(0, 0, 200);
  // Probes on the thin frame: it is one pixel wide and grey on every edge, with the picture from
  // column 1 on. The red cross covers the corners and the centre, so it is drawn over the frame.
  // The thick frame is two pixels of orange, and the picture starts at column 2.
  wxImage thin = s.manager->GetAvatar("bob", false, false, BORDER_SIMPLE, true).ConvertToImage();
  wxImage thick = s.manager->GetAvatar("bob", false, false, BORDER_THICK, false).ConvertToImage();
  // With this border value and the cross flag, the probes expect no frame at the edge but a cross
  // on the diagonal.
  wxImage crossOnly = s.manager->GetAvatar("bob", false, false, t_border_type(7), true).ConvertToImage();
  struct Probe {
    const wxImage* image;
    int x, y;
    wxColour colour;
  } probes[] = {
      {&thin, 0, 20, grey},     {&thin, 63, 40, grey},   {&thin, 20, 0, grey},    {&thin, 1, 20, blue},
      {&thin, 0, 0, red},       {&thin, 63, 0, red},     {&thin, 32, 32, red},    {&thin, 63, 63, red},
      {&thick, 0, 20, orange},  {&thick, 1, 20, orange}, {&thick, 2, 20, blue},   {&thick, 32, 32, blue},
      {&crossOnly, 0, 20, blue}, {&crossOnly, 10, 10, red},
  };
  for (const Probe& p : probes) {
    wxColour got = PixelAt(*p.image, p.x, p.y);
    EXPECT_TRUE(testsupport::NearColour(p.colour, got)) << p.x << "," << p.y << " " << testsupport::ColourText(got);
  }
}

// With neither a stored default avatar nor the program's own picture, everyone without an avatar
// gets the same blank picture, framed once: thousands of people on a site would otherwise each
// make a picture and a framed copy that the picture store keeps.
TEST(ManagerContacts, WithoutAnyDefaultAvatarEveryoneSharesOneBlankPicture) {
  Session s(false);
  testsupport::TempDir data;
  // The program's path is kept so it can be restored. It is restored before any assertion, since
  // an ASSERT would otherwise return and leave the settings pointing into the deleted temporary
  // directory.
  const std::string program = Config::GetPath();
  // An empty data directory means no picture of the program's own is found, and this Session
  // stores no default avatar either.
  Config::SetPath(data.path());
  wxBitmap pictures[2][2];
  for (int who = 0; who < 2; ++who)
    for (int framed = 0; framed < 2; ++framed)
      pictures[who][framed] = s.manager->GetAvatar(who ? "bob" : "ann", true, false,
                                                   framed ? BORDER_SIMPLE : BORDER_NONE, false);
  const wxBitmap large = s.manager->GetAvatar("carl", false, false, BORDER_NONE, false);
  Config::SetPath(program);
  for (int framed = 0; framed < 2; ++framed) {
    ASSERT_TRUE(pictures[0][framed].IsOk());
    // Equal reference data means the two logins got one shared bitmap, for the plain picture and
    // again for the framed one.
    EXPECT_EQ(pictures[0][framed].GetRefData(), pictures[1][framed].GetRefData()) << "framed " << framed;
  }
  const wxImage blank = pictures[0][0].ConvertToImage();
  EXPECT_EQ(24, blank.GetWidth());
  // The blank picture is 24 wide and white at its centre. The framed copy has the grey frame
  // colour on its left edge.
  EXPECT_TRUE(testsupport::NearColour(*wxWHITE, testsupport::PixelAt(blank, 12, 12)));
  const wxImage framed = pictures[1][1].ConvertToImage();
  EXPECT_TRUE(testsupport::NearColour(wxColour(20, 20, 20), testsupport::PixelAt(framed, 0, 12)));
  // A large request without any default picture gives a 64-pixel picture.
  EXPECT_EQ(64, large.GetWidth());
}

TEST(ManagerContacts, ChangeAvatarSendsBothFilesOrNothing) {
  AvatarSession s;
  ASSERT_TRUE(s.link);
  testsupport::TempDir files;
  ASSERT_TRUE(testsupport::WriteFile(files.file("big.png"), s.kLarge));
  ASSERT_TRUE(testsupport::WriteFile(files.file("small.png"), s.kSmall));
  ASSERT_TRUE(testsupport::WriteFile(files.file("noextension"), s.kLarge));
  ASSERT_TRUE(testsupport::WriteFile(files.file("picture.bmp"), s.kLarge));
  ASSERT_TRUE(testsupport::WriteFile(files.file("empty.png"), ""));
  const std::string big = files.file("big.png"), small = files.file("small.png");
  struct Case {
    std::string large, small;
  } refused[] = {{files.file("missing.png"), small}, {files.file("noextension"), small},
                 {files.file("picture.bmp"), small}, {big, files.file("picture.bmp")},
                 {big, files.file("empty.png")},     {files.path(), small}};
  for (const Case& c : refused) EXPECT_FALSE(s.manager->ChangeAvatar(c.large, c.small)) << c.large << " " << c.small;
  // None of the refused pairs sent anything or stored the user's own avatar.
  EXPECT_EQ(Lines{}, s.Sent());
  EXPECT_FALSE(IMImage::HasImage("alice", false));
  EXPECT_TRUE(s.manager->ChangeAvatar(big, small));
  // Both files go in a single request, both typed as PNG and counted in bytes. One "avatar alice"
  // event is posted, and both sizes are stored for the own login.
  EXPECT_EQ((Lines{"newavatar 1 " + std::to_string(s.kLarge.size()) + " 1 " + std::to_string(s.kSmall.size())}),
            s.Sent());
  EXPECT_EQ(Lines{"avatar alice"}, s.Posted());
  EXPECT_TRUE(IMImage::HasImage("alice", false));
  EXPECT_TRUE(IMImage::HasImage("alice", true));
  s.manager->Disconnect(false, true);
  // Once disconnected, a change is refused even with good files.
  EXPECT_FALSE(s.manager->ChangeAvatar(big, small));
}

// A link lost in silence takes with it what the user sent meanwhile: the room is told how many
// of the user's lines the server may not have had, not counting one the server's system took,
// and the next log-in gives the server the avatar and the profile the program shows as the
// user's own, with the birth date sent before a change of nickname and mood alone.
TEST(ManagerContacts, ALinkLostInSilenceTellsTheLinesAndSendsTheOwnStateAgain) {
  // The watch object stays alive for the whole test.
  testserver::ShortLinkWatch watch;
  AvatarSession s(false);
  // The client reaches the server through the relay, so the test can cut the link without either
  // side closing it.
  testserver::CuttableRelay relay(s.server->Port());
  auto logIn = [&]() -> std::shared_ptr<TestConnection> {
    // A log-in through the relay port: the server accepts the link, reads the connect and
    // acknowledges with "K1". The lambda returns the link only once the manager reports itself
    // connected.
    s.manager->Connect("alice", "secret", false, "127.0.0.1", relay.Port(), true, false);
    auto link = s.server->Accept();
    if (!link || !link->Expect(C2S_Request_PR_connect)) return nullptr;
    ManagerSetUp::Acknowledge(*link, "K1");
    return s.WaitFor([&] { return s.manager->IsConnected(); }) ? link : nullptr;
  };
  Lines notices;
  std::vector<int> codes;
  // Administrator messages are recorded as "site: text", to catch the notice about lost lines.
  s.events.Bind(wxEVT_RECEIVE_NEW_MESSAGE, [&](wxCommandEvent& event) {
    if (Message* message = ManagerEvent::MessageOf(event))
      if (message->IsAdminMessage()) notices.push_back(message->GetSite() + ": " + message->GetText());
  }, Manager::GetEventId());
  // The integer of each connection acknowledgement is recorded in order.
  s.events.Bind(wxEVT_CONNECTION_ACK, [&](wxCommandEvent& event) { codes.push_back(event.GetInt()); },
                Manager::GetEventId());
  auto link = logIn();
  ASSERT_TRUE(link);
  const std::string room = "http://www.example.org/";
  ASSERT_TRUE(s.manager->SendMessage(room, "heard"));
  ASSERT_TRUE(s.Await(*link, C2S_Request_PR_sendmessage, true));
  // The server's heart-beat acknowledges what its system took so far.
  ManagerSetUp::Beat(*link, "K1");
  ASSERT_TRUE(s.Await(*link, C2S_Request_PR_heartbeatack, true));
  testsupport::TempDir files;
  ASSERT_TRUE(testsupport::WriteFile(files.file("big.png"), s.kLarge));
  ASSERT_TRUE(testsupport::WriteFile(files.file("small.png"), s.kSmall));
  std::string why;
  // If the relay cannot cut the link, the test is skipped with the reason it gives.
  if (!relay.Cut(&why)) GTEST_SKIP() << why;
  // Everything from here to the avatar change is done after the cut and never reaches the server.
  ASSERT_TRUE(s.manager->SendMessage(room, "lost"));
  ASSERT_TRUE(s.manager->SendMessage(room, "lost too"));
  // A birth date, then the nickname and mood alone: the birth date still waits with them.
  ASSERT_TRUE(s.manager->UpdateProfile("Al", "fishing", 3, 4, 1990));
  s.manager->ChangeNickname("Alice", "gone fishing");
  ASSERT_TRUE(s.manager->ChangeAvatar(files.file("big.png"), files.file("small.png")));
  // Far longer than the watch takes.
  ASSERT_TRUE(s.WaitFor([&] { return !s.manager->IsConnected(); }, milliseconds(30000)));
  // The codes are, in order, connected, acknowledged and socket error.
  EXPECT_EQ(std::vector<int>({GUI_CONNECTED_TO_SERVER, GUI_CONNECTION__OK, GUI_SOCKET_ERROR}), codes);
  // Two lines are counted, "lost" and "lost too". "heard" is excluded because the heart-beat
  // acknowledged it.
  EXPECT_EQ(Lines{room + ": Your last 2 messages may not have reached the server"}, notices);
  relay.Open();
  // The second log-in is expected to send the avatar again with both files' bytes, then the
  // profile.
  auto again = logIn();
  ASSERT_TRUE(again);
  testserver::C2SPtr avatar = s.Await(*again, C2S_Request_PR_newavatar, true);
  ASSERT_TRUE(avatar);
  EXPECT_EQ(s.kLarge, Text(avatar->choice.newavatar.avatar.content));
  EXPECT_EQ(s.kSmall, Text(avatar->choice.newavatar.smallavatar.content));
  testserver::C2SPtr profile = s.Await(*again, C2S_Request_PR_updateprofile, true);
  ASSERT_TRUE(profile);
  // The profile has the latest nickname and mood, and it keeps the birth date of 3, 4, 1990 sent
  // before them.
  EXPECT_EQ("Alice", Text(profile->choice.updateprofile.nickname));
  EXPECT_EQ("gone fishing", Text(profile->choice.updateprofile.mood));
  ASSERT_TRUE(profile->choice.updateprofile.birthDate);
  const Date_t& birth = *profile->choice.updateprofile.birthDate;
  EXPECT_EQ((std::vector<long>{3, 4, 1990}), (std::vector<long>{birth.day, birth.month, birth.year}));
  // The notice is not repeated by logging in again.
  EXPECT_EQ(Lines{room + ": Your last 2 messages may not have reached the server"}, notices);

  // A mood changed while logged out goes at the next log-in, and the avatar the server has
  // acknowledged does not go again.
  s.manager->Disconnect(false, true);
  ASSERT_TRUE(s.Await(*again, C2S_Request_PR_disconnect, true));
  // The mood changes while logged out.
  s.manager->ChangeNickname("Alice", "back home");
  auto third = logIn();
  ASSERT_TRUE(third);
  std::vector<int> kinds;
  // Requests are read until the profile arrives; the profile must carry the new mood.
  for (auto got = s.Next(*third); got; got = s.Next(*third)) {
    kinds.push_back(got->request->present);
    if (got->request->present != C2S_Request_PR_updateprofile) continue;
    EXPECT_EQ("back home", Text(got->request->choice.updateprofile.mood));
    break;
  }
  // An empty list compares as 0 and fails, instead of calling back() on nothing. The check for a
  // repeated avatar covers only the requests read up to the profile.
  EXPECT_EQ(C2S_Request_PR_updateprofile, kinds.empty() ? 0 : kinds.back());
  EXPECT_EQ(kinds.end(), std::find(kinds.begin(), kinds.end(), C2S_Request_PR_newavatar));
}

// Hundreds of people who are no contact pass through a room, each with a small avatar: the
// folder keeps the newest within the bound; the contacts' and the user's own stay, a stranger
// who became a contact keeps theirs, and one met again gets their picture back.
TEST(ManagerContacts, StrangersPassingThroughRoomsLeaveABoundedFolder) {
  AvatarSession s;
  ASSERT_TRUE(s.link);
  const int bound = 10;
  // The folder bound is lowered to 10, so 300 strangers overflow it many times.
  StrangerAvatars::Instance().SetBound(bound);
  // A shared_ptr holding null still runs its deleter when the test ends, even after a failed
  // ASSERT, so the process-wide bound is always put back.
  std::shared_ptr<void> restore(nullptr, [](void*) {
    StrangerAvatars::Instance().SetBound(StrangerAvatars::kDefaultBound);
  });
  s.Saved("bob", "Bob");
  s.Store("bob", false);
  s.Store("bob", true);
  s.Store("alice", true);
  // Entering sends the stranger online with hasSubscribed 1 and a small avatar. Leaving sends them
  // offline with hasSubscribed 0 and no avatar. Both updates name the room's site.
  auto pass = [&](const std::string& login, bool enter) {
    Update u;
    u.login = login;
    u.site = "room.example";
    u.status = enter ? STATUS_ONLINE : STATUS_OFFLINE;
    u.hasSubscribed = enter ? 1 : 0;
    if (enter) u.smallAvatar = s.kSmall;
    s.Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, u); });
  };
  // Eve leaves a picture as a stranger and then becomes a saved contact, which must keep her
  // picture.
  pass("eve", true);
  s.Sent();
  s.Saved("eve", "Eve");
  const int strangers = 300;
  for (int i = 0; i < strangers; ++i) {
    pass("passer" + std::to_string(i), true);
    pass("passer" + std::to_string(i), false);
    // Requests are handled in batches of 50, after the 50th, 100th and so on, before more are
    // sent.
    if (i % 50 == 49) s.Sent();
  }
  s.Sent();
  s.Posted();

  std::vector<std::string> small;
  // Only small-avatar files are collected. The size check keeps the compare offset inside the
  // name.
  for (const std::string& name : testsupport::ListDir(s.dir.path()))
    if (name.size() > 6 && name.compare(name.size() - 6, 6, "_s.png") == 0) small.push_back(name);
  std::vector<std::string> expected = {"alice_s.png", "bob_s.png", "eve_s.png"};
  // With 300 strangers and a bound of 10, the newest ten are passer290 to passer299.
  for (int i = strangers - bound; i < strangers; ++i) expected.push_back("passer" + std::to_string(i) + "_s.png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, small);
  EXPECT_TRUE(IMImage::HasImage("bob", false));

  // The first one comes back: the default avatar until their picture arrives, then theirs.
  const wxColour green(0, 200, 0), magenta(200, 0, 200);
  auto centre = [&](const std::string& login) {
    // The pixel is sampled at column 12, row 8 of the 24-pixel small picture.
    return testsupport::PixelAt(s.manager->GetAvatar(login, true, true, BORDER_NONE, false).ConvertToImage(), 12, 8);
  };
  // passer0's picture was dropped, so the default shows until a new picture arrives.
  EXPECT_TRUE(testsupport::NearColour(magenta, centre("passer0"), 8));
  pass("passer0", true);
  // The return of passer0 sends nothing back to the server.
  EXPECT_EQ(Lines{}, s.Sent());
  EXPECT_EQ((Lines{"update passer0 " + std::to_string(STATUS_ONLINE), "avatar passer0"}), s.Posted());
  EXPECT_TRUE(testsupport::NearColour(green, centre("passer0"), 8));
  // Bringing passer0 back filled the bound again, so passer290, the oldest kept, gives way.
  EXPECT_FALSE(IMImage::HasImage("passer" + std::to_string(strangers - bound), true)) << "the oldest gave way";
}

// ---- Races and hostile input

TEST(ManagerContacts, ContactRemovedWhileItsAvatarOrProfileIsOnTheWay) {
  AvatarSession s;
  ASSERT_TRUE(s.link);
  s.Saved("bob", "Bob");
  s.Store("bob", true);
  // Asking for bob's large picture sends askavatar before the removal is sent.
  s.manager->GetAvatar("bob", false, true, BORDER_NONE, false);
  ContactInfo* bob = s.manager->RemoveContact("bob", "");
  ASSERT_TRUE(bob);
  EXPECT_EQ((Lines{"askavatar bob", "delcontact bob []"}), s.Sent());
  s.Posted();
  // What the server had sent before it learnt of the removal.
  Update avatar, profile;
  avatar.login = profile.login = "bob";
  avatar.site = nullptr;
  avatar.avatar = s.kLarge;
  profile.status = STATUS_AWAY;
  profile.nickname = "Bobby";
  // The avatar answer carries no site. The profile carries the default site, status away and the
  // nickname Bobby.
  s.Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, avatar); });
  s.Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, profile); });
  s.Sent();
  EXPECT_EQ(Lines{"avatar bob"}, s.Posted());
  EXPECT_FALSE(s.manager->HasContact("bob"));
  // The removed record still takes the update, but the login does not become a contact again.
  EXPECT_EQ("Bobby", bob->GetNickname()) << "the record the windows hold is still the one updated";
  EXPECT_EQ(bob, s.manager->GetContactInfo("bob"));
  // Asked for again and accepted, the contact comes back with the next update.
  s.manager->SendAddContact("bob", "");
  s.Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, profile); });
  s.Sent();
  EXPECT_TRUE(s.manager->HasContact("bob"));
}

std::vector<std::string> FilesUnder(const std::string& root) {
  // The listing is recursive and sorted, so paths written later can be found by comparing against
  // the snapshot.
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

TEST(ManagerContacts, HostileValuesFromTheServerAreRefusedOrMadeSafe) {
  AvatarSession s;
  ASSERT_TRUE(s.link);
  // A user directory inside the data directory, so each file the client writes can be checked to
  // lie under it.
  const std::string user = s.dir.file("user/");
  std::filesystem::create_directory(user);
  Config::SetUserPath(user);
  // The log is restarted inside the user directory, so its file counts as written there as well.
  const std::string log = testsupport::RestartLogAt(s.dir, "user/trace.log");
  // This snapshot is taken before any injected request.
  std::vector<std::string> before = FilesUnder(s.dir.path());

  // Each refused login is tried three ways: as an add request, as a removal and as an update with
  // a picture. The expectations after the loop are no posted line, no entry and no saved contact.
  const std::string refusedLogins[] = {"a/b", "../../etc", std::string("x\x01y", 3), std::string(10000, 'a'), ""};
  for (const std::string& login : refusedLogins) {
    s.Inject(S2C_Request_PR_addcontactask, [&](Choice& c) { AddAsk(c, login); });
    s.Inject(S2C_Request_PR_delcontact, [&](Choice& c) { Fill(&c.delcontact.login, login); });
    Update u;
    u.login = login;
    u.smallAvatar = s.kSmall;
    s.Inject(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, u); });
  }
  EXPECT_EQ(Lines{}, s.Posted());
  EXPECT_EQ(nullptr, s.manager->GetContactEvent(0));
  EXPECT_EQ(0u, Config::GetInstance()->GetContacts().size());

  // Logins the alphabet allows but a file system reads otherwise are kept inside the directory.
  for (const std::string login : {"..", ".", "..a_s"}) {
    Update u;
    u.login = login;
    u.smallAvatar = s.kSmall;
    s.Inject(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, u); });
    EXPECT_TRUE(IMImage::HasImage(IMImage::AvatarName(login), true)) << login;
  }
  // Pictures that are none, or too large to hold.
  Update junk, huge;
  junk.login = "junk";
  junk.smallAvatar = "GIF89a not a picture";
  junk.avatar = std::string(5000, 'x');
  huge.login = "huge";
  huge.smallAvatar = HugePng();
  huge.avatar = HugePng();
  s.Inject(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, junk); });
  s.Inject(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, huge); });
  for (const char* login : {"junk", "huge"}) {
    EXPECT_FALSE(IMImage::HasImage(login, true)) << login;
    EXPECT_FALSE(IMImage::HasImage(login, false)) << login;
    EXPECT_EQ(24, s.manager->GetAvatar(login, true, false, BORDER_SIMPLE, true).GetWidth());
  }
  // A protocol icon of 50 MB, and protocol ids that would be paths.
  const std::string bigIcon(50 * 1024 * 1024, 'i');
  const std::string smallIcon = Png(16, 16, 1, 2, 3);
  // Of the four, "big" is kept without its icon and "fine" keeps its icon in the user directory.
  // The path-like id and the 10000-byte id are dropped, leaving two protocols.
  s.Inject(S2C_Request_PR_availablemessengerprotocols, [&](Choice& c) {
    AddProtocol(c, "big", {}, &bigIcon);
    AddProtocol(c, "../../evil", {}, &smallIcon);
    AddProtocol(c, std::string(10000, 'p'), {}, &smallIcon);
    AddProtocol(c, "fine", {}, &smallIcon);
  });
  auto protocols = s.manager->GetMessengerProtocols();
  ASSERT_EQ(2u, protocols.size());
  EXPECT_EQ("big", protocols[0]->GetProtocol());
  EXPECT_FALSE(IMImage::HasImage(IMImage::MessengerIconName("big"), false));
  EXPECT_TRUE(testsupport::FileExists(user + "extmessenger_fine.png"));

  // Icons come as gif, jpg or png, each kept under its own type; bytes of none is not stored.
  const char tinyGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00"
                         "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
  // sizeof counts the literal's terminating NUL, so one is subtracted, and the explicit length
  // keeps the NUL bytes inside the data.
  const std::string gifIcon(tinyGif, sizeof tinyGif - 1);
  // Png with the JPEG type gives JPEG bytes for the jpg case.
  const std::string jpgIcon = Png(16, 16, 200, 10, 10, wxBITMAP_TYPE_JPEG);
  const std::string junkIcon = "not a picture at all";
  s.Inject(S2C_Request_PR_availablemessengerprotocols, [&](Choice& c) {
    AddProtocol(c, "gifnet", {}, &gifIcon);
    AddProtocol(c, "jpgnet", {}, &jpgIcon);
    AddProtocol(c, "pngnet", {}, &smallIcon);
    AddProtocol(c, "junknet", {}, &junkIcon);
  });
  // All four protocols are kept. Each valid icon is written with the extension of its format, and
  // junknet gets none.
  ASSERT_EQ(4u, s.manager->GetMessengerProtocols().size());
  EXPECT_TRUE(testsupport::FileExists(user + "extmessenger_gifnet.gif"));
  EXPECT_TRUE(testsupport::FileExists(user + "extmessenger_jpgnet.jpg"));
  EXPECT_TRUE(testsupport::FileExists(user + "extmessenger_pngnet.png"));
  for (const char* net : {"gifnet", "jpgnet", "pngnet"})
    EXPECT_TRUE(IMImage::GetImage(IMImage::MessengerIconName(net), false).IsOk()) << net;
  EXPECT_FALSE(IMImage::HasImage(IMImage::MessengerIconName("junknet"), false));

  // Everything written went into the user directory.
  for (const std::string& path : FilesUnder(s.dir.path())) {
    // Every path that was not in the snapshot must start with the user directory.
    if (std::find(before.begin(), before.end(), path) == before.end()) {
      EXPECT_EQ(0u, path.find(user)) << path;
    }
  }
  // The log is read back as text, and each refusal must have left its line.
  const std::string trace = testsupport::DecodeLogFile(log, LOG_KEY_START, log_step());
  EXPECT_NE(std::string::npos, trace.find("addcontactask: login refused (not a login"));
  EXPECT_NE(std::string::npos, trace.find("updcontact: login refused (too long, 10000 bytes)"));
  EXPECT_NE(std::string::npos, trace.find("icon of big refused (52428800 bytes)"));
  EXPECT_NE(std::string::npos, trace.find("protocol refused"));
  EXPECT_NE(std::string::npos, trace.find("icon of junknet is neither gif, jpg nor png"));
}

// ---- A whole session

std::string User(int i) {
  return "user" + std::to_string(i);
}

TEST(ManagerContacts, LogInWithFiftyContactsRequestsGroupsPresenceAndAvatars) {
  AvatarSession s(false);
  // The link is left before the acknowledgement, so the burst can follow it in one write.
  auto link = s.Attempt(*s.server);
  ASSERT_TRUE(link);
  // All the server has to say comes at once behind the acknowledgement.
  std::string burst;
  auto add = [&](S2C_Request_PR kind, const std::function<void(Choice&)>& fill) {
    auto request = NewS2C(kind);
    fill(request->choice);
    // Each request is encoded and appended, so the acknowledgement and all that follows reach the
    // client in a single send.
    burst += testserver::EncodeS2C(*request);
  };
  const std::string groups[] = {"Family", "Work", "Sport", "Music", "Other"};
  for (int i = 0; i < 50; ++i) {
    Update u;
    u.login = User(i);
    // Contact i gets status i % 5 and group groups[i % 5]. Every tenth contact, i = 0, 10, ...,
    // 40, sends a small picture.
    u.status = i % 5;
    std::string nickname = "Nick " + std::to_string(i);
    // The pointer into nickname is valid only in this iteration. add encodes the update at once,
    // before the string goes away.
    u.nickname = nickname.c_str();
    u.group = groups[i % 5].c_str();
    if (i % 10 == 0) u.smallAvatar = s.kSmall;
    add(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, u); });
  }
  add(S2C_Request_PR_addcontactask, [](Choice& c) { AddAsk(c, "erin"); });
  add(S2C_Request_PR_addcontactask, [](Choice& c) { AddAsk(c, "frank"); });
  Update moved, away, gone, picture;
  moved.login = User(3);
  moved.group = "Moved";
  moved.site = nullptr;
  away.login = User(1);
  away.status = STATUS_AWAY;
  gone.login = User(2);
  gone.status = STATUS_OFFLINE;
  picture.login = User(0);
  picture.site = nullptr;
  picture.avatar = s.kLarge;
  // Moved, away, gone and picture follow the fifty contacts and the two add requests, so they
  // change contacts that already exist.
  for (const Update* u : {&moved, &away, &gone, &picture})
    add(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, *u); });
  auto ack = NewS2C(S2C_Request_PR_connect_ack);
  Fill(&ack->choice.connect_ack.authkey, "K1");
  Fill(&ack->choice.connect_ack.version, "2.0");
  link->SendBytes(testserver::EncodeS2C(*ack) + burst);
  s.link = link;
  // The wait ends when both add requests have been posted. The Sent call below then makes sure the
  // updates that follow them are handled too.
  ASSERT_TRUE(s.WaitFor([&] { return s.events.kept.size() == 2; }));
  // A window shows user10 large: the server is asked once, and answers.
  s.manager->GetAvatar(User(10), false, true, BORDER_SIMPLE, false);
  s.manager->GetAvatar(User(10), false, true, BORDER_SIMPLE, false);
  Lines sent = s.Sent();
  EXPECT_EQ(1, std::count(sent.begin(), sent.end(), "askavatar user10"));
  Update answer;
  answer.login = User(10);
  answer.site = nullptr;
  answer.avatar = s.kLarge;
  s.Send(S2C_Request_PR_updcontact, [&](Choice& c) { FillUpdate(c, answer); });
  s.Sent();

  // The tables.
  std::vector<ContactInfo*> saved = Config::GetInstance()->GetContacts();
  ASSERT_EQ(50u, saved.size());
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(User(i));
    EXPECT_EQ(User(i), saved[i]->GetLogin());
    EXPECT_EQ(saved[i], s.manager->GetContactInfo(User(i)));
    EXPECT_EQ("Nick " + std::to_string(i), s.manager->GetNickname(User(i)));
    // Only user3 was moved.
    EXPECT_EQ(i == 3 ? "Moved" : groups[i % 5], saved[i]->GetGroup());
    // user1 became away and user2 offline; every other contact keeps its status i % 5.
    EXPECT_EQ(i == 1 ? STATUS_AWAY : i == 2 ? STATUS_OFFLINE : static_cast<t_status>(i % 5), saved[i]->GetStatus());
    EXPECT_EQ(i % 10 == 0, IMImage::HasImage(User(i), true));
    // Only user0, from the burst, and user10, from the answer, have a large picture.
    EXPECT_EQ(i == 0 || i == 10, IMImage::HasImage(User(i), false));
  }
  ASSERT_EQ(2u, s.events.kept.size());
  EXPECT_EQ("erin", s.manager->GetContactEvent(0)->GetLogin());
  EXPECT_EQ("frank", s.manager->GetContactEvent(1)->GetLogin());
  EXPECT_EQ(CE_ADD_RECEIVED, s.manager->GetContactEvent(1)->GetType());
  // An add request does not make erin a contact.
  EXPECT_FALSE(s.manager->HasContact("erin"));
  auto groupNames = Config::GetInstance()->GetGroups();
  for (const char* name : {"Family", "Work", "Sport", "Music", "Other", "Moved"})
    EXPECT_NE(groupNames.end(), std::find(groupNames.begin(), groupNames.end(), name)) << name;

  // The settings file after the program's exit: the fifty contacts in order, with their groups.
  ASSERT_TRUE(s.manager->Close());
  const std::string xml = testsupport::ReadFile(s.dir.file("parlavox.xml"));
  // Each match takes a login and the nearest nickname and group after it. Only logins starting
  // with "user" are kept, which skips the own and administrator records.
  std::regex record("<login>([^<]*)</login>[\\s\\S]*?<nickname>([^<]*)</nickname>[\\s\\S]*?<group>([^<]*)</group>");
  Lines written;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), record); it != std::sregex_iterator(); ++it)
    if ((*it)[1].str().compare(0, 4, "user") == 0) written.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  Lines expected;
  for (int i = 0; i < 50; ++i)
    expected.push_back(User(i) + " Nick " + std::to_string(i) + " " + (i == 3 ? "Moved" : groups[i % 5]));
  EXPECT_EQ(expected, written);
  // The pending request from erin is not written as a contact.
  EXPECT_EQ(std::string::npos, xml.find("<login>erin</login>"));
}

}  // namespace
