// The standings on the board's own server, as `jumpboard --serve` runs it: /api/standings (format 1), the
// rows alone for graphics systems (?rows), and the feed with ?standings: the standings at once and again
// when they change, while the plain feed still brings boards only.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "Meeting.h"
#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList members(const QJsonArray& rows, const QString& name) {
  QStringList all;
  for (const QJsonValue& row : rows) all << row.toObject().value(name).toString();
  return all;
}

class StandingsOnTheWeb : public ::testing::Test {
 protected:
  WebFixture f{Engine::SQLite};

  // /api/standings once it holds the standings the reader last handed over.
  QJsonObject published() {
    const QString read = f.board.board().reader().standings().read.toString(Qt::ISODateWithMs);
    QJsonObject json;
    spinUntil([&] {
      json = httpJson(f.url(u"/api/standings"_s));
      return !read.isEmpty() && json.value(u"read"_s).toString() == read;
    });
    return json;
  }
};

TEST_F(StandingsOnTheWeb, TheStandingsAsJsonAndTheirRowsAlone) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const QJsonObject json = published();
  EXPECT_EQ(json[u"format"_s].toInt(), 1);
  EXPECT_EQ(json[u"competition"_s].toString(), u"101"_s);
  EXPECT_EQ(json[u"round"_s].toString(), u"１本目"_s);
  EXPECT_EQ(json[u"rankedBy"_s].toString(), u"first"_s);
  EXPECT_EQ(json[u"class"_s].toString(), u"成年"_s);
  const QJsonArray rows = json[u"rows"_s].toArray();
  EXPECT_EQ(members(rows, u"bib"_s), (QStringList{u"11"_s, u"12"_s, u"14"_s}));
  EXPECT_EQ(members(rows, u"rank"_s), (QStringList{u"1"_s, u"2"_s, {}}));
  EXPECT_EQ(members(rows, u"first"_s), (QStringList{u"122.0"_s, u"118.5"_s, {}}));
  EXPECT_EQ(members(rows, u"name"_s), (QStringList{u"木村 一郎"_s, u"山田 太郎"_s, u"佐藤 次郎"_s}));
  // The rank the board shows for the jumper on the hill is his row's.
  EXPECT_TRUE(rows[1].toObject()[u"onHill"_s].toBool());
  EXPECT_EQ(rows[1].toObject()[u"rank"_s].toString(), f.board.text("Erank1"));

  const HttpAnswer plain = httpGet(f.url(u"/api/standings?rows"_s));
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.headers.value("access-control-allow-origin"), "*");
  EXPECT_EQ(plain.headers.value("content-type"), "application/json; charset=utf-8");
  const QJsonDocument doc = QJsonDocument::fromJson(plain.body);
  ASSERT_TRUE(doc.isArray()) << plain.body.constData();
  EXPECT_EQ(doc.array(), rows);
}

TEST_F(StandingsOnTheWeb, TheFeedBringsTheStandingsWhenTheyChangeAndTheBoardFeedBoardsOnly) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  published();
  FeedClient standings{f.server().port(), u"/api/feed?standings"_s};
  FeedClient boards{f.server().port()};
  ASSERT_TRUE(standings.waitForBoards(1));
  ASSERT_TRUE(boards.waitForBoards(1));
  EXPECT_EQ(standings.boards.last()[u"rows"_s].toArray().size(), 3);

  // Ticks that change nothing on the hill send no standings; the board's feed goes on.
  f.board.refresh();
  f.board.refresh();
  ASSERT_TRUE(boards.waitForBoards(3));
  EXPECT_EQ(standings.boards.size(), 1);

  // Bib 14 comes to the hill and jumps to the lead.
  f.board.schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "14"}, {"sumi", ""}});
  f.board.schema.update("race", {{"dist1", "99.0"}, {"h1t", "54.0"}, {"totalp1", "126.0"}}, {{"zek", "14"}});
  f.board.refresh();
  ASSERT_TRUE(standings.waitForBoards(2));
  const QJsonArray rows = standings.boards.last()[u"rows"_s].toArray();
  EXPECT_EQ(members(rows, u"bib"_s), (QStringList{u"14"_s, u"11"_s, u"12"_s}));
  EXPECT_EQ(members(rows, u"move"_s), (QStringList{u"new"_s, u"down"_s, u"down"_s}));
  EXPECT_EQ(members(rows, u"previousRank"_s), (QStringList{{}, u"1"_s, u"2"_s}));
  EXPECT_TRUE(rows[0].toObject()[u"onHill"_s].toBool());
  EXPECT_EQ(httpJson(f.url(u"/api/standings"_s))[u"rows"_s].toArray(), rows);

  for (const QJsonObject& b : boards.boards) EXPECT_TRUE(b.contains(u"fields"_s)) << "a board, not standings";
}

}  // namespace
