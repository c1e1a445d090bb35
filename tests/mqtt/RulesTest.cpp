// What --publish takes and says, without a broker: the URL, the [Publish] section of the settings file,
// and the status and board messages made from the board as data.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "board/BoardJson.h"
#include "mqtt/BrokerUrl.h"
#include "mqtt/Messages.h"
#include "mqtt/PublishSettings.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TEST(BrokerUrl, TakesHostPortAndPrefix) {
  struct Case {
    QString url;
    bool tls;
    QString host;
    quint16 port;
    QString prefix;
  };
  for (const Case& c : {
           Case{u"mqtt://broker.local/jumpboard/v1/large-hill"_s, false, u"broker.local"_s, 1883,
                u"jumpboard/v1/large-hill"_s},
           Case{u"mqtts://broker.local/jumpboard"_s, true, u"broker.local"_s, 8883, u"jumpboard"_s},
           Case{u"mqtt://127.0.0.1:1884/hill"_s, false, u"127.0.0.1"_s, 1884, u"hill"_s},
           Case{u"MQTTS://[::1]:9000/a/b"_s, true, u"::1"_s, 9000, u"a/b"_s},
           Case{u"mqtt://h/%E5%A4%A7%E5%80%89%E5%B1%B1"_s, false, u"h"_s, 1883, u"大倉山"_s},
           Case{u"  mqtt://h/x  "_s, false, u"h"_s, 1883, u"x"_s},
       }) {
    QString error;
    const std::optional<BrokerUrl> url = parseBrokerUrl(c.url, &error);
    ASSERT_TRUE(url) << c.url.toStdString() << ": " << error.toStdString();
    EXPECT_EQ(url->tls, c.tls) << c.url.toStdString();
    EXPECT_EQ(url->host, c.host) << c.url.toStdString();
    EXPECT_EQ(url->port, c.port) << c.url.toStdString();
    EXPECT_EQ(url->prefix, c.prefix) << c.url.toStdString();
    EXPECT_EQ(url->topic("board"), c.prefix + u"/board"_s);
  }
}

TEST(BrokerUrl, RefusesWithTheReason) {
  struct Case {
    QString url;
    const char* says;
  };
  for (const Case& c : {
           Case{u"http://broker/x"_s, "mqtt:// or mqtts://"},
           Case{u"broker.local/x"_s, "mqtt:// or mqtts://"},
           Case{u"mqtt://board:secret@broker/x"_s, "settings file"},
           Case{u"mqtt://board@broker/x"_s, "settings file"},
           Case{u"mqtt:///x"_s, "no broker"},
           Case{u"mqtt://broker"_s, "no topic prefix"},
           Case{u"mqtt://broker/"_s, "no topic prefix"},
           Case{u"mqtt://broker/a/"_s, "empty level"},
           Case{u"mqtt://broker/a//b"_s, "empty level"},
           Case{u"mqtt://broker/a/#"_s, "no ? or #"},
           Case{u"mqtt://broker/a/%23"_s, "wildcards"},
           Case{u"mqtt://broker/a/+/b"_s, "wildcards"},
           Case{u"mqtt://broker/$SYS/x"_s, "broker's own"},
           Case{u"mqtt://broker/x?retain=1"_s, "no ? or #"},
           Case{u"mqtt://broker:0/x"_s, "between 1 and 65535"},
           Case{u"mqtt://broker:99999/x"_s, "no URL"},
       }) {
    QString error;
    EXPECT_FALSE(parseBrokerUrl(c.url, &error)) << c.url.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.url.toStdString() << ": " << error.toStdString();
  }
}

TEST(BrokerUrl, TextNamesTheBrokerAsAMessageShouldShowIt) {
  EXPECT_EQ(parseBrokerUrl(u"mqtts://broker.local/jumpboard/v1"_s, nullptr)->text(),
            u"mqtts://broker.local:8883/jumpboard/v1"_s);
  EXPECT_EQ(parseBrokerUrl(u"mqtt://[::1]/x"_s, nullptr)->text(), u"mqtt://[::1]:1883/x"_s);
}

class PublishSettingsTest : public ::testing::Test {
 protected:
  QString write(const QByteArray& text) {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path();
  }
  QString path() const { return m_dir.filePath(u"Skycfg.ini"_s); }
  QString file(const char* name) {
    const QString p = m_dir.filePath(QLatin1String(name));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return p;
  }

 private:
  QTemporaryDir m_dir;
};

TEST_F(PublishSettingsTest, ReadsItsSectionBesideTheRememberedChoice) {
  const PublishSettings s = readPublishSettings(write("[Skylpr]\r\nDbType=Interbase\r\nDbdir=local\r\n"
                                                     "[publish]\r\nuser = hill1\r\nPASSWORD= two words \r\n"
                                                     "CAFile=/etc/ca.pem\r\nCertFile=/etc/c.pem\r\nKeyFile=/etc/c.key\r\n"
                                                     "Heartbeat=30\r\n"));
  EXPECT_EQ(s.user, u"hill1"_s);
  EXPECT_EQ(s.password, u"two words"_s);
  EXPECT_EQ(s.caFile, u"/etc/ca.pem"_s);
  EXPECT_EQ(s.certFile, u"/etc/c.pem"_s);
  EXPECT_EQ(s.keyFile, u"/etc/c.key"_s);
  EXPECT_EQ(s.heartbeat, 30s);
}

TEST_F(PublishSettingsTest, DefaultsWithoutTheFileOrForAHeartbeatOutOfRange) {
  const PublishSettings none = readPublishSettings(path());
  EXPECT_TRUE(none.user.isEmpty());
  EXPECT_TRUE(none.password.isEmpty());
  EXPECT_EQ(none.heartbeat, 10s);
  for (const char* heartbeat : {"0", "1", "3601", "ten", "-5"}) {
    const PublishSettings s = readPublishSettings(write(QByteArray("[Publish]\nHeartbeat=") + heartbeat + "\n"));
    EXPECT_EQ(s.heartbeat, 10s) << heartbeat;
  }
}

TEST_F(PublishSettingsTest, ProblemsAreFoundBeforeTheBoardStarts) {
  const QString ca = file("ca.pem"), cert = file("board.pem"), key = file("board.key");
  struct Case {
    PublishSettings settings;
    bool tls;
    const char* says;  // "" for none
  };
  const auto with = [](auto change) {
    PublishSettings s;
    change(s);
    return s;
  };
  for (const Case& c : {
           Case{{}, false, ""},
           Case{with([](auto& s) { s.user = u"u"_s; }), false, ""},
           Case{with([](auto& s) { s.password = u"p"_s; }), false, "a Password without a User"},
           Case{with([&](auto& s) { s.caFile = ca; }), false, "mqtts:// only"},
           Case{with([&](auto& s) { s.caFile = ca; }), true, ""},
           Case{with([&](auto& s) { s.caFile = ca + u".gone"_s; }), true, "cannot read"},
           Case{with([&](auto& s) { s.certFile = cert; }), true, "go together"},
           Case{with([&](auto& s) {
                  s.certFile = cert;
                  s.keyFile = key;
                }),
                true, ""},
       }) {
    const QString problem = publishSettingsProblem(c.settings, c.tls, path());
    if (*c.says == '\0') {
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    } else {
      EXPECT_TRUE(problem.contains(QLatin1String(c.says))) << c.says << ": " << problem.toStdString();
      EXPECT_TRUE(problem.contains(path())) << "names the file to change";
    }
  }
}

const QDateTime kTen = QDateTime(QDate(2026, 2, 1), QTime(10, 0, 0, 250), Qt::UTC);
const QDateTime kEleven = QDateTime(QDate(2026, 2, 1), QTime(11, 0), Qt::UTC);

TEST(StatusJson, SaysWhatTheLastRefreshFound) {
  struct Case {
    const char* what;
    std::function<void(Board&)> make;
    QJsonValue readable;
    QJsonValue failingSince;
    QJsonValue lastRefresh;
    const char* state;
  };
  for (const Case& c : {
           Case{"before the first refresh", [](Board&) {}, QJsonValue(), QJsonValue(), QJsonValue(), "starting"},
           Case{"refreshed",
                [](Board& b) {
                  b.state = BoardState::Running;
                  b.markRefreshed(kTen);
                },
                true, QJsonValue(), u"2026-02-01T10:00:00.250Z"_s, "running"},
           Case{"database down since eleven",
                [](Board& b) {
                  b.state = BoardState::Running;
                  b.markRefreshed(kTen);
                  b.markDatabaseDown(kEleven);
                  b.markDatabaseDown(kEleven.addSecs(2));
                },
                false, u"2026-02-01T11:00:00.000Z"_s, u"2026-02-01T10:00:00.250Z"_s, "database-down"},
           Case{"down from the start",
                [](Board& b) { b.markDatabaseDown(kEleven); },
                false, u"2026-02-01T11:00:00.000Z"_s, QJsonValue(), "database-down"},
       }) {
    Board b;
    c.make(b);
    const QJsonObject status = statusJson(b, true, u"3.5"_s);
    EXPECT_EQ(status.value(u"format"_s), QJsonValue(1)) << c.what;
    EXPECT_EQ(status.value(u"online"_s), QJsonValue(true)) << c.what;
    EXPECT_EQ(status.value(u"databaseReadable"_s), c.readable) << c.what;
    EXPECT_EQ(status.value(u"failingSince"_s), c.failingSince) << c.what;
    EXPECT_EQ(status.value(u"lastRefresh"_s), c.lastRefresh) << c.what;
    EXPECT_EQ(status.value(u"state"_s).toString(), QLatin1String(c.state)) << c.what;
    EXPECT_EQ(status.value(u"version"_s).toString(), u"3.5"_s) << c.what;
    EXPECT_EQ(statusJson(b, false, u"3.5"_s).value(u"online"_s), QJsonValue(false)) << c.what;
  }
}

TEST(StatusJson, TheLastWillSaysOffline) {
  const QJsonObject will = lastWillJson(u"3.5"_s);
  EXPECT_EQ(will.value(u"online"_s), QJsonValue(false));
  EXPECT_EQ(will.value(u"format"_s), QJsonValue(1));
  EXPECT_EQ(will.value(u"version"_s).toString(), u"3.5"_s);
}

TEST(BoardMessage, TheBoardsJsonWithItsSequence) {
  Board b;
  b.setText(Control::eName, u"山田 太郎"_s);
  b.state = BoardState::Running;
  b.markRefreshed(kTen);
  QJsonObject message = boardMessageJson(b, 41);
  EXPECT_EQ(message.value(u"sequence"_s), QJsonValue(41));
  message.remove(u"sequence"_s);
  EXPECT_EQ(message, boardJson(b)) << "otherwise the board's JSON, format 1, as /api/board serves it";
}

TEST(BoardMessage, OnlyTheRefreshsTimeIsNoChange) {
  Board before;
  before.state = BoardState::Running;
  before.markRefreshed(kTen);
  Board later = before;
  later.markRefreshed(kEleven);
  EXPECT_EQ(withoutRefreshTime(boardJson(before)), withoutRefreshTime(boardJson(later)));
  EXPECT_EQ(withoutRefreshTime(statusJson(before, true, u"3.5"_s)), withoutRefreshTime(statusJson(later, true, u"3.5"_s)));

  for (const auto& change : std::initializer_list<std::function<void(Board&)>>{
           [](Board& b) { b.setText(Control::eDist1, u"92.5"_s); },
           [](Board& b) { b.setVisible(Control::Panel2, false); },
           [](Board& b) { b.setShade(Control::Panel4, Shade::ResultsFrameDone); },
           [](Board& b) { b.markDatabaseDown(kEleven); },
       }) {
    Board changed = later;
    change(changed);
    EXPECT_NE(withoutRefreshTime(boardJson(before)), withoutRefreshTime(boardJson(changed)));
  }
  Board down = later;
  down.markDatabaseDown(kEleven);
  EXPECT_NE(withoutRefreshTime(statusJson(before, true, u"3.5"_s)), withoutRefreshTime(statusJson(down, true, u"3.5"_s)));
}

}  // namespace
