// The reader: the connection and the refresh on a thread of their own. Requests run in the order they
// were made and their boards come back by value; a request past its bound is answered without it, and
// the reader carries on with a new thread; nothing here ever waits for the database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <vector>

#include "connection/Profiles.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "reader/BoardReader.h"
#include "support/CompetitionSchema.h"
#include "support/EngineDb.h"

using namespace Qt::StringLiterals;

namespace {

// A competition in the first round, bib 12 on the hill, on SQLite; the reader points at it.
struct ReaderFixture {
  explicit ReaderFixture(const QString& extraIni = {}) {
    schema.setOnly("hon", {{"hon", "1"}});
    schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
    schema.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"name", "Ayase Tomo"}, {"class1", "A"},
                           {"h1t", "55.0"}, {"totalp1", "120.5"}, {"st1", 1}});
    ini = db.writeDbLayerIni();
    if (!extraIni.isEmpty()) {
      QFile file(ini);
      EXPECT_TRUE(file.open(QIODevice::Append));
      file.write(extraIni.toUtf8());
    }
  }
  BoardReader::Ticket select() { return reader.select(ini, Profiles::kInterbaseAlias, Profiles::interbase()); }

  EngineDb db{Engine::SQLite};
  CompetitionSchema schema{db};
  QString ini;
  BoardReader reader;
};

TEST(BoardReader, RunsRequestsInTheirOrderAndHandsBackEachBoard) {
  ReaderFixture f;
  std::vector<Board> boards;
  QObject::connect(&f.reader, &BoardReader::boardChanged, [&](const Board& b) { boards.push_back(b); });
  std::vector<BoardReader::Ticket> order;
  QObject::connect(&f.reader, &BoardReader::answered,
                   [&](BoardReader::Ticket t, const ReaderAnswer&) { order.push_back(t); });

  const BoardReader::Ticket select = f.select();
  const BoardReader::Ticket clear = f.reader.edit([](Board& b) { b.ClearDisplay(); });
  const BoardReader::Ticket prepare = f.reader.prepare();
  const BoardReader::Ticket refresh = f.reader.refresh();
  EXPECT_TRUE(f.reader.busy());
  EXPECT_TRUE(f.reader.refreshing());
  const ReaderAnswer answer = f.reader.wait(refresh);
  ASSERT_TRUE(answer.ok()) << answer.failure().toStdString();
  EXPECT_EQ(answer.result, 0);
  EXPECT_EQ(order, (std::vector<BoardReader::Ticket>{select, clear, prepare, refresh}));
  EXPECT_FALSE(f.reader.busy());
  EXPECT_TRUE(f.reader.prepared());

  ASSERT_FALSE(boards.empty());
  EXPECT_EQ(boards.back(), f.reader.board());
  EXPECT_EQ(f.reader.board().text(Control::eName), u"Ayase Tomo"_s);
  EXPECT_EQ(f.reader.board().text(Control::eTotal1), u"120.5"_s);
  EXPECT_EQ(f.reader.board().state, BoardState::Running);

  // A board that did not change is not handed over again.
  const std::size_t handed = boards.size();
  ASSERT_TRUE(f.reader.wait(f.reader.edit([](Board&) {})).ok());
  EXPECT_EQ(boards.size(), handed);
}

TEST(BoardReader, AFailureComesBackWithTheMessageAndTheBoardMarked) {
  ReaderFixture f;
  f.select();
  ASSERT_TRUE(f.reader.wait(f.reader.refresh(/*prepareFirst=*/true)).ok());
  f.db.exec("drop table hon");
  const ReaderAnswer answer = f.reader.wait(f.reader.refresh());
  EXPECT_EQ(answer.outcome, ReaderAnswer::Outcome::Failed);
  EXPECT_TRUE(answer.message.contains(u"hon"_s, Qt::CaseInsensitive)) << answer.message.toStdString();
  EXPECT_TRUE(answer.failure().contains(u" | statement: "_s)) << answer.failure().toStdString();
  EXPECT_EQ(f.reader.board().state, BoardState::DatabaseDown);
  EXPECT_TRUE(f.reader.board().failingSince.isValid());
  // What it read before stays.
  EXPECT_EQ(f.reader.board().text(Control::eName), u"Ayase Tomo"_s);
}

// While the reading thread is busy, the thread that waits for it goes on with everything else.
TEST(BoardReader, AWaitKeepsTheEventLoopTurning) {
  ReaderFixture f;
  f.select();
  int turns = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
  tick.start(10);
  const ReaderAnswer answer = f.reader.wait(f.reader.call([](Database&) { QThread::msleep(500); }));
  EXPECT_TRUE(answer.ok());
  EXPECT_GT(turns, 5);  // held, it would have turned once at most
}

// ConnectTimeout=1 and RefreshTimeout=1: a refresh or a call has 2 + 1 s, and 2 s of grace.
const QString kShortBounds = u"\n[Jump]\nConnectTimeout=1\nRefreshTimeout=1\n"_s;

TEST(BoardReader, ARequestPastItsBoundIsAnsweredAndANewThreadTakesTheNext) {
  ReaderFixture f{kShortBounds};
  f.select();
  ASSERT_TRUE(f.reader.wait(f.reader.refresh(/*prepareFirst=*/true)).ok());
  const int threadsBefore = BoardReader::runningThreads();

  std::atomic<bool> release{false};
  QElapsedTimer clock;
  clock.start();
  const BoardReader::Ticket hung = f.reader.call([&release](Database&) {
    while (!release) QThread::msleep(10);  // a call that the database client never returns from
  });
  const BoardReader::Ticket next = f.reader.refresh();
  const ReaderAnswer answer = f.reader.wait(hung);
  const qint64 waited = clock.elapsed();
  EXPECT_EQ(answer.outcome, ReaderAnswer::Outcome::TimedOut);
  EXPECT_TRUE(answer.message.contains(u"did not answer within 5 s"_s)) << answer.message.toStdString();
  EXPECT_GE(waited, 4500);
  EXPECT_LT(waited, 30000);
  EXPECT_EQ(f.reader.board().state, BoardState::DatabaseDown);
  EXPECT_EQ(BoardReader::runningThreads(), threadsBefore + 1);  // the old one, left in its call, and the new

  // The refresh asked for after it runs on the new thread, which connects and prepares anew.
  f.schema.update("race", {{"totalp1", "121.0"}});
  const ReaderAnswer refreshed = f.reader.wait(next);
  ASSERT_TRUE(refreshed.ok()) << refreshed.failure().toStdString();
  EXPECT_EQ(f.reader.board().state, BoardState::Running);
  EXPECT_EQ(f.reader.board().text(Control::eTotal1), u"121.0"_s);

  // The old thread ends by itself once its call returns.
  release = true;
  for (int i = 0; i < 500 && BoardReader::runningThreads() > threadsBefore; ++i) QThread::msleep(10);
  EXPECT_EQ(BoardReader::runningThreads(), threadsBefore);
}

TEST(BoardReader, StoppingDoesNotWaitForAHungCall) {
  auto f = std::make_unique<ReaderFixture>();
  f->select();
  std::atomic<bool> release{false};
  std::atomic<bool> entered{false};
  f->reader.call([&](Database&) {
    entered = true;
    while (!release) QThread::msleep(10);
  });
  while (!entered) QThread::msleep(1);
  const int running = BoardReader::runningThreads();
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(f->reader.stop(std::chrono::milliseconds(200)));
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_FALSE(f->reader.busy());
  EXPECT_EQ(BoardReader::runningThreads(), running);  // left behind, still running
  f.reset();  // the reader goes; the thread does not post to it
  release = true;
  for (int i = 0; i < 500 && BoardReader::runningThreads() >= running; ++i) QThread::msleep(10);
  EXPECT_EQ(BoardReader::runningThreads(), running - 1);
  QCoreApplication::processEvents();
}

TEST(BoardReaderBounds, ComeFromTheAliasWaits) {
  EngineDb db{Engine::SQLite};
  const QString ini = db.writeDbLayerIni();
  const BoardReader::Bounds defaults = BoardReader::Bounds::of(ini, Profiles::kInterbaseAlias);
  EXPECT_EQ(defaults.connect, std::chrono::seconds(10));  // the layer's own attach and the driver's
  EXPECT_EQ(defaults.read, std::chrono::seconds(10));
  EXPECT_EQ(defaults.refresh, std::chrono::seconds(10));

  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("\n[Jump]\nConnectTimeout=0\nReadTimeout=3\nRefreshTimeout=4\n");
  file.close();
  const BoardReader::Bounds set = BoardReader::Bounds::of(ini, Profiles::kInterbaseAlias);
  EXPECT_EQ(set.connect, std::chrono::seconds(0));  // the driver's own wait: no bound of the reader's
  EXPECT_EQ(set.read, std::chrono::seconds(3));
  EXPECT_EQ(set.refresh, std::chrono::seconds(4));
}

}  // namespace
