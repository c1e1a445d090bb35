#pragma once

// A TCP proxy on loopback that stands for a slow link between the board and its database server: every
// piece of data that passes it, either way, is held for half the set round trip before it goes on, and
// it counts the round trips that cross it.
//
//   LatencyProxy proxy{serverPort};           // listens on 127.0.0.1:proxy.port()
//   proxy.setRoundTrip(std::chrono::milliseconds(10));
//   const auto before = proxy.roundTrips();
//   ... the client talks to 127.0.0.1:proxy.port() ...
//   const auto spent = proxy.roundTrips() - before;
//
// A round trip is a send from the client followed by the server's answer: on each connection, the first
// data from the server after data from the client. Requests that the client sends before the answer to
// an earlier one has come (pipelining) share that answer's round trip, as they share its wait on a real
// link. The proxy runs on a thread of its own, so a client that blocks its thread on the server's answer
// is no obstacle to it.

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

class QThread;
class LatencyProxyWorker;

class LatencyProxy {
 public:
  explicit LatencyProxy(quint16 targetPort);  // throws std::runtime_error when it cannot listen
  ~LatencyProxy();
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  quint16 port() const { return m_port; }
  // Applies to data that arrives from now on; 0 passes data on at once.
  void setRoundTrip(std::chrono::microseconds roundTrip);
  std::chrono::microseconds roundTrip() const;

  std::uint64_t roundTrips() const;
  std::uint64_t connections() const;  // accepted so far

 private:
  std::unique_ptr<QThread> m_thread;
  LatencyProxyWorker* m_worker = nullptr;  // lives on m_thread
  quint16 m_port = 0;
};
