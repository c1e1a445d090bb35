#pragma once

#include <QtGlobal>
#include <chrono>

// What the web server grants one client and all of them. Nothing a client sends reaches the board; these
// keep what the clients cost bounded. Tests shrink them.
struct WebLimits {
  int maxConnections = 64;  // open at once, the pages' feeds included; more are closed at once
  qint64 maxRequestBytes = 16 * 1024;  // what one connection may have buffered of a request it has not finished
  std::chrono::milliseconds answerWithin{10'000};  // a connection without an answer for this long is closed
  qint64 maxUnsentBytes = 1024 * 1024;  // a client that stops reading is dropped once this much awaits it
  qint64 maxFeedMessageBytes = 1024;    // a feed client's own messages are ignored, and dropped past this
};
