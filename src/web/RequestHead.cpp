#include "web/RequestHead.h"

namespace {
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v';
}
}  // namespace

qsizetype RequestHead::take(QByteArrayView bytes) {
  if (m_complete) return 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (!m_started) {
      if (blank(c)) continue;
      m_started = true;
    }
    // LF LF or LF CR LF: the line ended was empty.
    if (c == '\n' && (m_last == '\n' || (m_last == '\r' && m_beforeLast == '\n'))) {
      m_complete = true;
      return i + 1;
    }
    m_beforeLast = m_last;
    m_last = c;
  }
  return bytes.size();
}
