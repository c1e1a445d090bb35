#pragma once

#include <QtGlobal>
#include <chrono>

// What the web server grants one client and all of them. Nothing a client sends reaches the board; these
// keep what the clients cost bounded. Tests shrink them.
struct WebLimits {
  int maxConnections = 64;  // open at once, the pages' feeds included; more are closed at once
  // Of those, from one client address. A browser opens up to six connections to a server and each page
  // keeps its feed (Chromium holds 4 for the board's page, 7 while it opens four pages at once), so two
  // browsers on one machine fit with pages to spare; a quarter of the whole, so no one address fills it.
  int maxConnectionsPerAddress = 16;
  // What one connection may have buffered of a request it has not finished; past it the request is
  // answered 431 (its line and headers are longer) or 413 (its body takes it past), and closed.
  qint64 maxRequestBytes = 16 * 1024;
  // A connection that has not sent a request's line and headers this long after it opened or had its
  // last answer is closed: a phone's request on a poor network is in long before.
  std::chrono::milliseconds headersWithin{5'000};
  std::chrono::milliseconds answerWithin{10'000};  // a connection without an answer for this long is closed
  qint64 maxUnsentBytes = 1024 * 1024;  // a client that stops reading is dropped once this much awaits it
  qint64 maxFeedMessageBytes = 1024;    // a feed client's own messages are ignored, and dropped past this
};
