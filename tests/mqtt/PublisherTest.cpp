// The publisher against a real mosquitto on loopback, handed boards as the window hands them: what a
// viewer of the broker receives, when the broker goes, stops or comes back, and what a viewer may not do.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <QTimeZone>

#include "board/Board.h"
#include "standings/Standings.h"
#include "mqtt/MqttPublisher.h"
#include "support/MqttClient.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kPrefix = QString::fromLatin1(MosquittoServer::kPrefix);
const QString kBoardTopic = kPrefix + u"/board"_s;
const QString kStatusTopic = kPrefix + u"/status"_s;
const QString kLayoutTopic = kPrefix + u"/layout"_s;
const QString kStandingsTopic = kPrefix + u"/standings"_s;

// A board as a refresh leaves it: a jumper's name and distance, refreshed at second `at` of the day.
Board board(const QString& name, const QString& distance, int at) {
  Board b;
  b.state = BoardState::Running;
  b.setText(Control::eName, name);
  b.setText(Control::eDist1, distance);
  b.markRefreshed(QDateTime(QDate(2026, 2, 1), QTime(10, 0).addSecs(at), Qt::UTC));
  return b;
}

auto named(const QString& name) {
  return [name](const QJsonObject& b) { return b[u"jumper"_s][u"name"_s].toString() == name; };
}
auto online(bool on) {
  return [on](const QJsonObject& s) { return s[u"online"_s].toBool(!on) == on; };
}

class PublisherTest : public ::testing::Test {
 protected:
  void SetUp() override { broker = MosquittoServer::start(); }

  std::unique_ptr<MqttPublisher> startPublisher(const QString& password = QString::fromLatin1(MosquittoServer::kBoardPassword),
                                                std::optional<QString> tlsCa = {}) {
    BrokerUrl url;
    url.host = u"127.0.0.1"_s;
    url.port = quint16(tlsCa ? broker->tlsPort() : broker->port());
    url.tls = tlsCa.has_value();
    url.prefix = kPrefix;
    PublishSettings settings;
    settings.caFile = tlsCa.value_or(QString());
    settings.user = QString::fromLatin1(MosquittoServer::kBoardUser);
    settings.password = password;
    settings.heartbeat = heartbeat;
    settings.retryFirst = 100ms;
    settings.retryLast = 400ms;
    return std::make_unique<MqttPublisher>(url, settings, u"test"_s);
  }

  std::unique_ptr<MqttClient> viewer() {
    auto client = std::make_unique<MqttClient>(
        broker->port(), MqttClient::Login{QString::fromLatin1(MosquittoServer::kViewerUser),
                                          QString::fromLatin1(MosquittoServer::kViewerPassword)});
    EXPECT_TRUE(client->connected());
    client->subscribe(kPrefix + u"/#"_s);
    return client;
  }

  std::unique_ptr<MosquittoServer> broker;
  std::chrono::seconds heartbeat{10};
};

TEST_F(PublisherTest, AViewerWhoComesLaterGetsTheCurrentBoardAtOnce) {
  auto publisher = startPublisher();
  publisher->setWindowLayout(QJsonObject{{u"width"_s, 843}});
  publisher->publish(board(u"木村 一郎"_s, u"95.0"_s, 0));
  publisher->publish(board(u"山田 太郎"_s, u"92.5"_s, 2));
  ASSERT_TRUE(spinFor([&] { return publisher->counts().connected && publisher->counts().boardsSent >= 1; }, 10s));
  {
    auto early = viewer();
    ASSERT_TRUE(early->waitFor(kBoardTopic, named(u"山田 太郎"_s)));
  }

  auto late = viewer();
  // What the broker keeps comes with the subscription, before anything new is published.
  ASSERT_TRUE(late->waitFor(kBoardTopic, [](const QJsonObject&) { return true; }, 5s));
  const std::vector<MqttClient::Message> boards = late->messages(kBoardTopic);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_TRUE(boards[0].retained);
  const QJsonObject b = boards[0].json();
  EXPECT_EQ(b[u"jumper"_s][u"name"_s].toString(), u"山田 太郎"_s);
  EXPECT_EQ(b[u"rounds"_s][u"first"_s][u"distance"_s].toString(), u"92.5"_s);
  EXPECT_EQ(b[u"format"_s].toInt(), 1);
  EXPECT_EQ(b[u"lastRefresh"_s].toString(), u"2026-02-01T10:00:02.000Z"_s);
  EXPECT_EQ(b[u"fields"_s].toObject().size(), qsizetype(kControlCount));
  EXPECT_GE(b[u"sequence"_s].toInt(), 1);

  const auto status = late->waitFor(kStatusTopic, online(true), 5s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->retained);
  EXPECT_EQ(status->json()[u"databaseReadable"_s], QJsonValue(true));
  EXPECT_EQ(status->json()[u"version"_s].toString(), u"test"_s);
  const auto layout = late->waitFor(kLayoutTopic, [](const QJsonObject& l) { return l[u"width"_s].toInt() == 843; }, 5s);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->retained);
}

TEST_F(PublisherTest, ABoardIsSentWhenItChangesAndOnlyThen) {
  auto publisher = startPublisher();
  auto watching = viewer();
  publisher->publish(board(u"山田 太郎"_s, u""_s, 0));
  ASSERT_TRUE(watching->waitFor(kBoardTopic, named(u"山田 太郎"_s)));

  // Ticks that find the same board: only the refresh's time differs.
  for (int tick = 1; tick <= 5; ++tick) {
    publisher->publish(board(u"山田 太郎"_s, u""_s, 2 * tick));
    spinFor([] { return false; }, 100ms);  // taken one by one, as ticks come
  }
  publisher->publish(board(u"山田 太郎"_s, u"92.5"_s, 12));
  const auto changed = watching->waitFor(kBoardTopic, [](const QJsonObject& b) {
    return b[u"rounds"_s][u"first"_s][u"distance"_s].toString() == u"92.5"_s;
  });
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->json()[u"lastRefresh"_s].toString(), u"2026-02-01T10:00:12.000Z"_s) << "the refresh that made it";
  EXPECT_FALSE(changed->retained) << "sent live to a viewer already subscribed";

  const std::vector<MqttClient::Message> boards = watching->messages(kBoardTopic);
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[1].json()[u"sequence"_s].toInt(), boards[0].json()[u"sequence"_s].toInt() + 1);
}

// A table of one leader, read at second `at` of the day.
Standings standings(const QString& leader, int at) {
  Standings s;
  s.competition = u"101"_s;
  s.roundCode = u"1"_s;
  s.layout = Layout::Individual;
  s.rankedBy = RankedBy::FirstRound;
  s.read = QDateTime(QDate(2026, 2, 1), QTime(10, 0).addSecs(at), Qt::UTC);
  StandingsRow row;
  row.rank = u"1"_s;
  row.bib = u"12"_s;
  row.name = leader;
  s.rows.push_back(row);
  return s;
}

auto leader(const QString& name) {
  return [name](const QJsonObject& s) {
    return s[u"rows"_s].toArray().size() == 1 && s[u"rows"_s][0][u"name"_s].toString() == name;
  };
}

// Kept by the broker as the board's are: an empty table from the first connection, so that no table of an
// earlier run stays; the standings when they change and only then; everything again on a new connection.
TEST_F(PublisherTest, TheStandingsAreKeptForViewersAndSentWhenTheyChange) {
  auto publisher = startPublisher();
  auto watching = viewer();
  const auto empty = watching->waitFor(kStandingsTopic, [](const QJsonObject& s) { return s[u"rows"_s].toArray().isEmpty(); });
  ASSERT_TRUE(empty) << "before any standings";
  EXPECT_EQ(empty->json()[u"format"_s].toInt(), 1);

  publisher->publishStandings(standings(u"山田 太郎"_s, 0));
  ASSERT_TRUE(watching->waitFor(kStandingsTopic, leader(u"山田 太郎"_s)));
  publisher->publishStandings(standings(u"山田 太郎"_s, 0));  // the same again: nothing to send
  publisher->publishStandings(standings(u"木村 一郎"_s, 4));
  ASSERT_TRUE(watching->waitFor(kStandingsTopic, leader(u"木村 一郎"_s)));
  EXPECT_EQ(watching->messages(kStandingsTopic).size(), 3u);
  ASSERT_TRUE(spinFor([&] { return publisher->counts().standingsSent >= 3; }, 5s));
  EXPECT_EQ(publisher->counts().standingsSent, 3u);

  auto late = viewer();
  const auto kept = late->waitFor(kStandingsTopic, leader(u"木村 一郎"_s), 5s);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->retained);
  EXPECT_EQ(kept->json()[u"read"_s].toString(), u"2026-02-01T10:00:04.000Z"_s);

  // The broker goes with what it kept; on the new connection the standings are sent anew.
  late.reset();
  watching.reset();
  broker->halt();
  ASSERT_TRUE(spinFor([&] { return !publisher->counts().connected; }, 10s));
  broker->restart();
  auto again = viewer();
  EXPECT_TRUE(again->waitFor(kStandingsTopic, leader(u"木村 一郎"_s)));
}

TEST_F(PublisherTest, TheStatusBeatsWithTheLastRefreshAndSaysWhenTheDatabaseCannotBeRead) {
  heartbeat = 2s;
  auto publisher = startPublisher();
  auto watching = viewer();
  publisher->publish(board(u"山田 太郎"_s, u""_s, 0));
  ASSERT_TRUE(watching->waitFor(kStatusTopic, [](const QJsonObject& s) {
    return s[u"lastRefresh"_s].toString() == u"2026-02-01T10:00:00.000Z"_s;
  }));
  publisher->publish(board(u"山田 太郎"_s, u""_s, 2));
  // No change but the time: the next heartbeat carries it.
  ASSERT_TRUE(watching->waitFor(
      kStatusTopic, [](const QJsonObject& s) { return s[u"lastRefresh"_s].toString() == u"2026-02-01T10:00:02.000Z"_s; },
      6s));

  Board down = board(u"山田 太郎"_s, u""_s, 2);
  down.markDatabaseDown(QDateTime(QDate(2026, 2, 1), QTime(10, 0, 4), Qt::UTC));
  publisher->publish(down);
  const auto status = watching->waitFor(
      kStatusTopic, [](const QJsonObject& s) { return s[u"databaseReadable"_s] == QJsonValue(false); }, 1500ms);
  ASSERT_TRUE(status) << "at once, not at the next heartbeat";
  EXPECT_EQ(status->json()[u"failingSince"_s].toString(), u"2026-02-01T10:00:04.000Z"_s);
  EXPECT_TRUE(status->json()[u"online"_s].toBool());
  EXPECT_TRUE(watching->waitFor(kBoardTopic, [](const QJsonObject& b) { return b[u"state"_s] == u"database-down"_s; }));
}

TEST_F(PublisherTest, ClosingSaysOffline) {
  auto watching = viewer();
  auto publisher = startPublisher();
  publisher->publish(board(u"山田 太郎"_s, u""_s, 0));
  ASSERT_TRUE(watching->waitFor(kStatusTopic, online(true)));
  publisher.reset();
  const auto status = watching->waitFor(kStatusTopic, online(false), 5s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->json()[u"lastRefresh"_s].toString(), u"2026-02-01T10:00:00.000Z"_s)
      << "the board's own last word, not the broker's last will";
  auto late = viewer();
  EXPECT_TRUE(late->waitFor(kStatusTopic, online(false), 5s)) << "kept for viewers who come later";
}

TEST_F(PublisherTest, AfterTheBrokerComesBackTheBoardIsThereAgain) {
  auto publisher = startPublisher();
  publisher->publish(board(u"山田 太郎"_s, u""_s, 0));
  ASSERT_TRUE(spinFor([&] { return publisher->counts().boardsSent >= 1; }, 10s));

  // The broker goes, and with it everything it kept (it keeps nothing on disk); the board is the same.
  broker->halt();
  ASSERT_TRUE(spinFor([&] { return !publisher->counts().connected; }, 10s));
  broker->restart();
  auto watching = viewer();
  auto b = watching->waitFor(kBoardTopic, [](const QJsonObject&) { return true; });
  ASSERT_TRUE(b) << "published again on the new connection";
  EXPECT_EQ(b->json()[u"jumper"_s][u"name"_s].toString(), u"山田 太郎"_s);
  EXPECT_TRUE(watching->waitFor(kStatusTopic, online(true)));
  EXPECT_EQ(publisher->counts().connections, 2);

  // Gone again while the board changes.
  watching.reset();
  broker->halt();
  ASSERT_TRUE(spinFor([&] { return !publisher->counts().connected; }, 10s));
  publisher->publish(board(u"佐藤 次郎"_s, u""_s, 2));
  broker->restart();
  watching = viewer();
  b = watching->waitFor(kBoardTopic, [](const QJsonObject&) { return true; });
  ASSERT_TRUE(b);
  EXPECT_EQ(b->json()[u"jumper"_s][u"name"_s].toString(), u"佐藤 次郎"_s);

  publisher->publish(board(u"佐藤 次郎"_s, u"101.0"_s, 4));
  EXPECT_TRUE(watching->waitFor(kBoardTopic, [](const QJsonObject& next) {
    return next[u"rounds"_s][u"first"_s][u"distance"_s].toString() == u"101.0"_s;
  }));
}

TEST_F(PublisherTest, AStoppedBrokerHoldsNobodyUpAndGetsOnlyTheNewestBoard) {
  auto publisher = startPublisher();
  auto watching = viewer();
  publisher->publish(board(u"jumper 0"_s, u""_s, 0));
  ASSERT_TRUE(watching->waitFor(kBoardTopic, named(u"jumper 0"_s)));

  broker->pause();
  // Boards as ticks bring them, each taken by the publisher's thread while the broker sleeps.
  qint64 longest = 0;
  for (int i = 1; i <= 20; ++i) {
    QElapsedTimer handing;
    handing.start();
    publisher->publish(board(u"jumper %1"_s.arg(i), u""_s, 2 * i));
    longest = std::max(longest, handing.elapsed());
    QThread::msleep(50);
  }
  EXPECT_LT(longest, 100) << "handing a board over never waits for the broker";
  broker->resume();

  ASSERT_TRUE(watching->waitFor(kBoardTopic, named(u"jumper 20"_s)));
  spinFor([] { return false; }, 500ms);  // anything still on its way
  const std::vector<MqttClient::Message> boards = watching->messages(kBoardTopic);
  EXPECT_LE(boards.size(), 3u) << "the first, at most one taken before the broker stopped, and the newest";
  EXPECT_EQ(boards.back().json()[u"jumper"_s][u"name"_s].toString(), u"jumper 20"_s);
}

TEST_F(PublisherTest, AViewerCannotWriteTheBoardsTopics) {
  auto publisher = startPublisher();
  publisher->publish(board(u"山田 太郎"_s, u""_s, 0));
  ASSERT_TRUE(spinFor([&] { return publisher->counts().boardsSent >= 1; }, 10s));

  auto forger = viewer();
  const QByteArray forged = R"({"format":1,"state":"running","jumper":{"name":"偽物"}})";
  forger->publish(kBoardTopic, forged, true);
  forger->publish(kStatusTopic, R"({"format":1,"online":false})", true);
  forger->publish(kLayoutTopic, "{}", true);

  auto late = viewer();
  const auto b = late->waitFor(kBoardTopic, [](const QJsonObject&) { return true; }, 5s);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->json()[u"jumper"_s][u"name"_s].toString(), u"山田 太郎"_s);
  EXPECT_TRUE(late->waitFor(kStatusTopic, online(true), 5s));
  spinFor([] { return false; }, 300ms);
  for (const MqttClient::Message& m : forger->messages()) EXPECT_NE(m.payload, forged) << "not even to the forger";
  for (const MqttClient::Message& m : late->messages(kStatusTopic)) EXPECT_TRUE(m.json()[u"online"_s].toBool());
}

TEST_F(PublisherTest, AWrongPasswordPublishesNothingAndTheBoardGoesOn) {
  auto watching = viewer();
  auto publisher = startPublisher(u"wrong"_s);
  QElapsedTimer handing;
  handing.start();
  for (int i = 0; i < 10; ++i) publisher->publish(board(u"jumper %1"_s.arg(i), u""_s, 2 * i));
  EXPECT_LT(handing.elapsed(), 1000);
  spinFor([] { return false; }, 1500ms);  // several tries
  EXPECT_EQ(publisher->counts().connections, 0);
  EXPECT_TRUE(watching->messages().empty());
}

TEST_F(PublisherTest, OverTlsTheBrokerMustShowACertificateOfTheCaInTheSettings) {
  auto watching = viewer();
  {
    auto publisher = startPublisher(QString::fromLatin1(MosquittoServer::kBoardPassword), broker->ca());
    publisher->publish(board(u"山田 太郎"_s, u""_s, 0));
    EXPECT_TRUE(watching->waitFor(kBoardTopic, named(u"山田 太郎"_s)));
    EXPECT_EQ(publisher->counts().connections, 1);
  }
  // Without CAFile only the system's CAs count, and none of them signed the test broker's certificate.
  auto publisher = startPublisher(QString::fromLatin1(MosquittoServer::kBoardPassword), QString());
  publisher->publish(board(u"佐藤 次郎"_s, u""_s, 2));
  spinFor([] { return false; }, 1500ms);  // several tries
  EXPECT_EQ(publisher->counts().connections, 0);
  EXPECT_FALSE(watching->waitFor(kBoardTopic, named(u"佐藤 次郎"_s), 10ms));
}

}  // namespace
