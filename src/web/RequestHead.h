#pragma once

#include <QByteArrayView>

// Where a request's line and headers end, found as Qt's HTTP server finds it, whatever pieces the bytes
// come in: blanks before the request line are skipped, and the first empty line (CRLF, or a bare LF)
// ends them. Only that: the server learns no more of a request than whether its head is in.
class RequestHead {
 public:
  // Takes the next bytes of the request; returns how many of them are its head's (all of them until the
  // head is complete, none once it is).
  qsizetype take(QByteArrayView bytes);
  bool complete() const { return m_complete; }
  void restart() { *this = {}; }

 private:
  bool m_started = false;  // past the blanks before the request line
  bool m_complete = false;
  char m_last = 0;
  char m_beforeLast = 0;
};
