// Accounts of the user on other messaging networks, which the server connects on request: the
// protocols the server offers, the accounts, and their connection state.
#include <algorithm>

#include "MessengerProtocols.h"
#include "core/application.h"
#include "asn1/octetString.h"
#include "core/clientSideRequest.h"
#include "model/config.h"
#include "model/imImage.h"
#include "model/log.h"

namespace {

// The largest protocol icon stored; the windows show it the size of a letter.
const size_t kMaxIconBytes = 256 * 1024;

// Accepts a protocol id of 1 to 64 bytes made only of ASCII letters, digits and '-', '.', '@',
// '_'. For example, "icq" passes, while "" and "a b" fail. Ids from the server are checked here
// before they name a stored icon or a settings entry.
bool IsProtocolId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '@' || c == '_'))
      return false;
  return true;
}

}  // namespace

std::vector<MessengerInfo*> Manager::GetMessengers() const {
  return Config::GetInstance()->GetMessengers();
}

std::vector<MessengerProtocolInfo*> Manager::GetMessengerProtocols() const {
  return Config::GetInstance()->GetMessengerProtocols();
}

MessengerProtocolInfo* Manager::GetMessengerProtocol(const std::string& protocol) const {
  return Config::GetInstance()->GetMessengerProtocol(protocol);
}

// Builds an account from an offered protocol, copying its protocol, description and parameters. It
// returns nullptr when the server does not offer the protocol. The account is not listed until it
// is passed to AddMessenger.
MessengerInfo* Manager::CreateMessengerInfo(const std::string& protocol) const {
  MessengerProtocolInfo* offered = GetMessengerProtocol(protocol);
  if (!offered) return nullptr;
  return new MessengerInfo(offered->GetProtocol(), offered->GetDescription(), "", "", true,
                           offered->GetParameters());
}

void Manager::AddMessenger(MessengerInfo* account) {
  MANAGER_GUI_THREAD_ONLY();
  // A null account is ignored.
  if (account) Config::GetInstance()->AddMessenger(account);
}

void Manager::RemoveMessenger(MessengerInfo* account) {
  MANAGER_GUI_THREAD_ONLY();
  if (!account) return;
  TRACE_START_ARGS("%s, %s", account->GetProtocol().c_str(), account->GetLogin().c_str());
  ClientSideRequest* client = Client();
  // The disconnect goes out first, while the account's protocol and login can still be read.
  if (m_connected && client) client->DisconnectMessenger(m_authKey, account->GetProtocol(), account->GetLogin());
  std::vector<MessengerInfo*> accounts = GetMessengers();
  // Checked before RemoveMessenger takes the account out of the list. Only an account that was
  // listed is kept alive below, so an unlisted pointer is never kept.
  bool listed = std::find(accounts.begin(), accounts.end(), account) != accounts.end();
  Config::GetInstance()->RemoveMessenger(account);
  // Queued events and open panels may still point to the account: it stays allocated.
  if (listed) m_removedMessengers.emplace_back(account);
  TRACE_END();
}

void Manager::ConnectMessenger(MessengerInfo* account) {
  MANAGER_GUI_THREAD_ONLY();
  TRACE_START();
  ClientSideRequest* client = Client();
  if (!m_connected || !client || !account) {
    TRACE_END_RESULT("not connected");
    return;
  }
  // Set before the request so that a later status 0 from the server reads as a failed attempt
  // rather than a disconnection.
  account->SetStatus(MESSENGER_CONNECTING);
  if (!client->ConnectMessenger(m_authKey, account->GetProtocol(), account->GetLogin(), account->GetPassword(),
                                account->GetParameters(), GetNickname(), GetStatus()))
    account->SetStatus(MESSENGER_FAILED);
  // Posted whether the request went out or not, so the windows show either CONNECTING or FAILED.
  PostKept(wxEVT_RECEIVE_MESSENGER_INFO, 0, account);
  TRACE_END_RESULT("%d", account->GetStatus());
}

void Manager::DisconnectMessenger(MessengerInfo* account) {
  MANAGER_GUI_THREAD_ONLY();
  TRACE_START();
  ClientSideRequest* client = Client();
  if (!m_connected || !client || !account) {
    TRACE_END_RESULT("not connected");
    return;
  }
  // A later status 0 from the server turns this into DISCONNECTED, because the account is not
  // CONNECTING.
  account->SetStatus(MESSENGER_DISCONNECTING);
  client->DisconnectMessenger(m_authKey, account->GetProtocol(), account->GetLogin());
  PostKept(wxEVT_RECEIVE_MESSENGER_INFO, 0, account);
  TRACE_END();
}

void Manager::ReceiveAvailableMessengerProtocols(const MessengerProtocols_t& protocols) {
  MANAGER_GUI_THREAD_ONLY();
  TRACE_START_ARGS("%d", protocols.list.count);
  // Every log-in asks for the list: the link has answered a request of its own.
  m_roomRequests.NewLinkAnswered();
  Config* config = Config::GetInstance();
  // Panels may still hold the protocols of the last list.
  for (MessengerProtocolInfo* dropped : config->GetMessengerProtocols()) m_droppedProtocols.emplace_back(dropped);
  config->ClearMessengerProtocols();
  for (int i = 0; i < protocols.list.count; ++i) {
    const MessengerProtocol_t* protocol = protocols.list.array[i];
    if (!protocol) continue;
    std::string id = asn1::ToString(protocol->protocol);
    // A refused id drops the whole protocol, its icon included.
    if (!IsProtocolId(id)) {
      TRACE_ERROR("protocol refused (%zu bytes, not a protocol id)", id.size());
      continue;
    }
    std::map<std::string, std::string> parameters;
    for (int k = 0; k < protocol->parameters.list.count; ++k) {
      const MessengerProtocolParameter_t* parameter = protocol->parameters.list.array[k];
      // When a key repeats, the last value wins.
      if (parameter) parameters[asn1::ToString(parameter->key)] = asn1::ToString(parameter->value);
    }
    if (protocol->icon) {
      const OCTET_STRING_t& icon = *protocol->icon;
      // An empty, negative or over-256-KiB icon is only logged. The protocol is still added, just
      // without an icon.
      if (icon.size <= 0 || static_cast<size_t>(icon.size) > kMaxIconBytes)
        TRACE_ERROR("icon of %s refused (%d bytes)", id.c_str(), icon.size);
      else
        IMImage::StoreMessengerIcon(id, icon.buf, static_cast<unsigned long>(icon.size));
    }
    config->AddMessengerProtocol(new MessengerProtocolInfo(id, asn1::ToString(protocol->description), parameters));
  }
  TRACE_END();
}

void Manager::ReceiveMessengerConnectionStatus(const std::string& protocol, const std::string& login, long status) {
  MANAGER_GUI_THREAD_ONLY();
  TRACE_START_ARGS("%s, %s, %ld", protocol.c_str(), login.c_str(), status);
  MessengerInfo* account = Config::GetInstance()->GetMessenger(protocol, login);
  if (!account) {
    TRACE_END_RESULT("no such account");
    return;
  }
  // Status 0 means FAILED for an attempt still CONNECTING and DISCONNECTED otherwise, and 1 means
  // CONNECTED. Any other value leaves the status as it was, but the update is still posted. For
  // example, 0 arriving after ConnectMessenger set CONNECTING gives FAILED.
  if (status == 0)
    account->SetStatus(account->GetStatus() == MESSENGER_CONNECTING ? MESSENGER_FAILED : MESSENGER_DISCONNECTED);
  else if (status == 1)
    account->SetStatus(MESSENGER_CONNECTED);
  PostKept(wxEVT_RECEIVE_MESSENGER_INFO, 0, account);
  TRACE_END_RESULT("%d", account->GetStatus());
}
