#pragma once

// A private server of a server engine for a test that stops it, so that no other test waits on it;
// running again (SIGCONT) whatever the test did to it.
//
//   OwnServer own{Engine::MariaDb};
//   BoardFixture f{Engine::MariaDb, {}, map, own.servers};
//   own.pause();   // SIGSTOP: a server that stops answering

#include <memory>

#include "support/EngineDb.h"
#include "support/TestServers.h"

struct OwnServer {
  explicit OwnServer(Engine engine) {
    if (engine == Engine::MariaDb) {
      mariaDb = MariaDbServer::start();
      servers.mariaDb = mariaDb.get();
    } else {
      firebird = FirebirdServer::start();
      servers.firebird = firebird.get();
    }
  }
  ~OwnServer() { resume(); }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  TestServer& server() { return mariaDb ? static_cast<TestServer&>(*mariaDb) : *firebird; }
  void pause() { server().pause(); }
  void resume() { server().resume(); }

  std::unique_ptr<MariaDbServer> mariaDb;
  std::unique_ptr<FirebirdServer> firebird;
  EngineServers servers;
};
