/*
 * Push adds whole messages under one mutex, within a limit on their count and bytes, and Next
 * waits for them and takes them as one batch. Finish lets Next drain what is left before it
 * reports kFinished; Close drops it all and ends Next at once.
 */
#include "network/sendQueue.h"

#include <chrono>

#include "model/log.h"

SendQueue::SendQueue(size_t maxMessages, size_t maxBytes) : m_maxMessages(maxMessages), m_maxBytes(maxBytes) {}

bool SendQueue::Push(std::vector<uint8_t>&& message, uint64_t* end) {
  size_t size = message.size();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Written as a subtraction so that m_bytes + size cannot overflow. It holds because every push
    // keeps m_bytes within m_maxBytes: at 90 of 100 bytes, 20 more are refused.
    if (!m_finished && !m_closed && m_messages.size() < m_maxMessages && size <= m_maxBytes - m_bytes) {
      m_messages.push_back(std::move(message));
      m_bytes += size;
      m_pushed += size;
      if (end) *end = m_pushed;
      m_cond.notify_one();
      return true;
    }
  }
  TRACE_ERROR("message of %zu bytes refused: link closed or its queue full", size);
  return false;
}

SendQueue::Take SendQueue::Next(std::vector<uint8_t>& batch, size_t maxBytes, int timeoutMs, uint64_t* taken) {
  batch.clear();
  std::unique_lock<std::mutex> lock(m_mutex);
  auto due = [this] { return m_closed || m_finished || !m_messages.empty(); };
  if (timeoutMs < 0) {
    m_cond.wait(lock, due);
  } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), due)) {
    return Take::kNothing;
  }
  if (m_closed) return Take::kClosed;
  if (m_messages.empty()) return Take::kFinished;
  // The first message goes in whole, even past maxBytes, and the others follow while the batch
  // still fits: 60, 30 and 20 under a limit of 100 take 90 bytes and leave the 20.
  do {
    const std::vector<uint8_t>& first = m_messages.front();
    batch.insert(batch.end(), first.begin(), first.end());
    m_bytes -= first.size();
    m_messages.pop_front();
  } while (!m_messages.empty() && batch.size() + m_messages.front().size() <= maxBytes);
  m_taken += batch.size();
  if (taken) *taken = m_taken;
  return Take::kBytes;
}

void SendQueue::Finish() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_finished = true;
  m_cond.notify_all();
}

void SendQueue::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_closed = true;
  m_messages.clear();
  m_bytes = 0;
  m_cond.notify_all();
}
