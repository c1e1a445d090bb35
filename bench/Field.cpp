/*
 * Builds a competition field through a CompetitionWriter and keeps its board state. The
 * constructor fills RACE and DANTAI for two competitions, resets HON and NEWZEK, and writes judge
 * rows for the competitor on the hill. setIndexes creates or drops only the indexes that differ
 * between the current and the wanted level. show points the board's state tables at one layout and
 * round, and Simulation::step turns a step counter into one write of a running competition. Every
 * figure comes from spread, so the same row count gives the same data on every run.
 */
#include "Field.h"

#include <stdexcept>
#include <string_view>

#include "data/CompetitionTables.h"

using namespace Qt::StringLiterals;

namespace {



// Figures spread over the field by a fixed rule, so every run builds the same data.
int spread(int n, int factor, int range) { return (n * factor) % range; }

}  // namespace

const char* layoutName(Layout layout) { return layout == Layout::Team ? "team" : "individual"; }

const char* roundName(Round round) {
  switch (round) {
    case Round::Trial:
      return "trial";
    case Round::First:
      return "first";
    case Round::Second:
      // Round::Second falls out of the switch to the final return, so every path returns a name
      // without a default case.
      break;
  }
  return "second";
}

QString honCode(Round round) {
  switch (round) {
    case Round::Trial:
      return QStringLiteral("3");
    case Round::First:
      return QStringLiteral("1");
    case Round::Second:
      break;
  }
  return QStringLiteral("2");
}

Field::Field(CompetitionWriter& writer, int rows) : m_writer(writer), m_rows(rows) {
  // With fewer than two rows, onHill() (rows / 2) would be 0, a bib that no RACE row has.
  if (rows < 2) throw std::invalid_argument("a field needs at least two competitors");
  // Both competitions are filled before NEWZEK and the judges are written, so the competitor they
  // name already exists in RACE.
  fill(kCompetition);
  fill(kOtherCompetition);
  m_writer.setOnly(u"hon"_s, {{u"hon"_s, u"X"_s}});
  m_writer.setOnly(u"newzek"_s, {{u"tcode"_s, kCompetition}, {u"tstno"_s, u""_s}, {u"nzek"_s, bib(onHill())}, {u"sumi"_s, u""_s}});
  writeJudges(onHill(), 1);
}

void Field::fill(const QString& tcode) {
  // The column list comes from the schema's description of RACE, so every column it defines gets a
  // value in the insert.
  QStringList columns;
  for (const competition::Table& table : competition::tables())
    if (table.name == std::string_view("race"))
      for (const competition::Column& column : table.columns) columns << QString::fromLatin1(column.name);
  QList<QStringList> rows;
  rows.reserve(m_rows);
  for (int n = 1; n <= m_rows; ++n) {
    // For n = 1: total1 = 600 + 37 = 637 and total2 = 550 + 53 = 603, so totalpt is 1240, written
    // as "124.0".
    const int total1 = 600 + spread(n, 37, 900);
    const int total2 = 550 + spread(n, 53, 900);
    // Teams of kTeamSize: n = 1..4 is team 1, n = 5 is team 2.
    const int team = (n - 1) / kTeamSize + 1;
    // Values go through the writer's text(), except st1, st2 and the NULL default, which are
    // written as they stand.
    auto text = [&](const QString& value) { return m_writer.text(value); };
    auto fig = [&](int tenths) { return m_writer.text(figure(tenths)); };
    QStringList row;
    // The order of the tests matters: distp must be tested before dist, since startsWith("dist")
    // also matches distp columns.
    for (const QString& column : columns) {
      const QString c = column.toLower();
      if (c == u"tcode") row << text(tcode);
      else if (c == u"zek") row << text(bib(n));
      else if (c == u"code") row << text(QString::number(100000 + n));
      else if (c == u"name") row << text(QStringLiteral("選手%1").arg(n));
      else if (c == u"namek") row << text(QStringLiteral("センシュ%1").arg(n));
      else if (c == u"namee") row << text(QStringLiteral("SENSHU %1").arg(n));
      else if (c == u"syozoku") row << text(QStringLiteral("クラブ%1").arg(n % 20 + 1));
      else if (c == u"class1") row << text(className(n));
      else if (c.startsWith(u"speed") || c.startsWith(u"tspeed")) row << fig(850 + spread(n, 7, 40));
      else if (c.startsWith(u"distp")) row << fig(400 + spread(n, 13, 300));
      else if (c.startsWith(u"dist") || c.startsWith(u"tdist")) row << fig(800 + spread(n, 11, 400));
      else if (c == u"h1t" || c == u"h2t") row << fig(480 + spread(n, 3, 60));
      else if (c == u"totalp1") row << fig(total1);
      else if (c == u"totalp2") row << fig(total2);
      else if (c == u"totalpt") row << fig(total1 + total2);
      else if (c == u"tno") row << text(teamNo(n));
      else if (c == u"kno") row << text(memberNo(n));
      else if (c == u"tpoint1") row << fig(3000 + spread(team, 17, 3000));
      else if (c == u"tpoint2") row << fig(3000 + spread(team, 19, 3000));
      else if (c == u"tpointt") row << fig(6000 + spread(team, 23, 6000));
      else if (c == u"st1") row << QString::number(n);
      else if (c == u"st2") row << QString::number(m_rows - n + 1);
      else row << QStringLiteral("NULL");
    }
    rows << row;
  }
  m_writer.insertRows(QStringLiteral("race"), columns, rows);

  QList<QStringList> teams;
  // Rounds up, so a last partial team still gets a row: 10 rows give (10 + 3) / 4 = 3 teams.
  const int teamCount = (m_rows + kTeamSize - 1) / kTeamSize;
  for (int team = 1; team <= teamCount; ++team) {
    // DANTAI's tpoint1 uses the same rule as RACE's tpoint1 for the same team, so both tables
    // agree.
    teams << QStringList{m_writer.text(tcode), m_writer.text(QString::number(team)),
                         m_writer.text(figure(3000 + spread(team, 17, 3000)))};
  }
  m_writer.insertRows(QStringLiteral("dantai"), {QStringLiteral("tcode"), QStringLiteral("tno"), QStringLiteral("tpoint1")},
             teams);
}

namespace {

// `from` is the lowest level that includes the index; levels compare by enum order, None < Lookup
// < Ranks.
struct IndexDef {
  const char* name;
  const char* table;
  const char* columns;
  Indexes from;  // the level that brings it
};

const IndexDef kIndexes[] = {
    {"race_tcode_zek", "race", "tcode, zek", Indexes::Lookup},
    {"race_tcode_class1", "race", "tcode, class1", Indexes::Lookup},
    {"race_tcode_totalp2", "race", "tcode, totalp2", Indexes::Ranks},
    {"race_tcode_totalpt", "race", "tcode, totalpt", Indexes::Ranks},
    {"race_tcode_tpoint1", "race", "tcode, tpoint1", Indexes::Ranks},
    {"race_tcode_tpoint2", "race", "tcode, tpoint2", Indexes::Ranks},
    {"race_tcode_tpointt", "race", "tcode, tpointt", Indexes::Ranks},
    {"dantai_tcode_tpoint1", "dantai", "tcode, tpoint1", Indexes::Ranks},
};

}  // namespace

const char* indexesName(Indexes indexes) {
  switch (indexes) {
    case Indexes::None:
      return "none";
    case Indexes::Lookup:
      return "lookup";
    case Indexes::Ranks:
      break;
  }
  return "ranks";
}

// The name must match indexesName exactly, case included; anything else gives nullopt.
std::optional<Indexes> indexesNamed(const QString& name) {
  for (Indexes i : {Indexes::None, Indexes::Lookup, Indexes::Ranks})
    if (name == QString::fromUtf8(indexesName(i))) return i;
  return std::nullopt;
}

// Moving from Ranks to Lookup drops the six Ranks indexes and keeps the two Lookup ones; asking
// for the current level issues no statement.
void Field::setIndexes(Indexes indexes) {
  // MariaDB names the table in DROP INDEX; SQLite and Firebird do not take it.
  const QString driver = m_writer.driver();
  // Any QODBC connection is taken as MariaDB here.
  const bool mariaDb = driver == QLatin1String("QODBC") || driver == QLatin1String("QMYSQL");
  for (const IndexDef& index : kIndexes) {
    const bool had = m_indexes >= index.from;
    const bool wanted = indexes >= index.from;
    const QString name = QString::fromUtf8(index.name);
    const QString table = QString::fromUtf8(index.table);
    if (wanted && !had) {
      m_writer.exec(QStringLiteral("create index %1 on %2 (%3)").arg(name, table, QString::fromUtf8(index.columns)));
    } else if (had && !wanted) {
      m_writer.exec(QStringLiteral("drop index %1").arg(name) + (mariaDb ? QStringLiteral(" on ") + table : QString()));
    }
  }
  m_indexes = indexes;
}

void Field::writeJudges(int n, int seed) {
  for (std::size_t j = 0; j < competition::kJudgeTables.size(); ++j) {
    // spread gives 0..34, rounded down to a multiple of 5. For n = 250, seed 1, j = 0: 1757 % 35 =
    // 7, so mark is 165 ("16.5"), lp 160, op 170 and tp 495.
    const int mark = 160 + spread(n + seed + int(j), 7, 35) / 5 * 5;  // 16.0 .. 19.0 in half points
    m_writer.setOnly(QString::fromLatin1(competition::kJudgeTables.at(j)),
                     {{u"zek"_s, bib(n)},
                      {u"name"_s, QStringLiteral("選手%1").arg(n)},
                      {u"team"_s, QStringLiteral("クラブ%1").arg(n % 20 + 1)},
                      {u"sumi"_s, u"D"_s},
                      {u"ap"_s, figure(mark)},
                      {u"lp"_s, figure(mark - 5)},
                      {u"op"_s, figure(mark + 5)},
                      {u"tp"_s, figure(3 * mark)}});
  }
}

void Field::show(Layout layout, Round round) {
  const int n = onHill();
  // Team layout gives "team-member": n = 250 is team 63, member 2, so "63-2". The individual trial
  // gives "1", and other rounds leave it empty.
  const QString tst = layout == Layout::Team ? tstno(n) : round == Round::Trial ? QStringLiteral("1") : QString();
  m_writer.setOnly(u"newzek"_s, {{u"tcode"_s, kCompetition}, {u"tstno"_s, tst}, {u"nzek"_s, bib(n)}, {u"sumi"_s, u"D"_s}});
  m_writer.setOnly(u"hon"_s, {{u"hon"_s, honCode(round)}});
}

namespace {
// Configures writerDb before returning it, so the writer member is built on a connection that may
// write; this relies on writerDb being declared before writer.
Database& configured(Database& writerDb, const EngineDb& db) {
  db.configureWriter(writerDb);
  return writerDb;
}
}  // namespace

FieldDatabase::FieldDatabase(Engine engine, int rows)
    : db(engine), writer(configured(writerDb, db)), field(writer, rows) {}

Simulation::Simulation(Field& field, int jumpsPerRound) : m_field(field), m_jumpsPerRound(jumpsPerRound) {
  // Jumpers are numbered 1..jumpsPerRound, so every jumper must be a RACE row.
  if (jumpsPerRound > field.rows()) throw std::invalid_argument("more jumps a round than competitors");
}

void Simulation::step() {
  static const Round kRounds[] = {Round::Trial, Round::First, Round::Second};
  constexpr int kWritesPerJump = 5;
  // With 10 jumps a round, perRound is 51 and perCompetition is 154, so the two competitions
  // together repeat every 308 steps.
  const int perRound = 1 + m_jumpsPerRound * kWritesPerJump;  // the round code, then the jumps
  const int perCompetition = 1 + 3 * perRound;                // preparing, then three rounds
  // seed restarts at 0 every 100000 steps, which puts the next write back at T1's preparing step.
  const int seed = int(m_steps++ % 100000);
  // For example, seed 155 gives at = 155, which is T2 (team); after the modulo at = 1, the code of
  // its trial round.
  int at = seed % (2 * perCompetition);
  const bool team = at >= perCompetition;
  const QString tcode = team ? Field::kOtherCompetition : Field::kCompetition;
  at %= perCompetition;

  CompetitionWriter& writer = m_field.writer();
  if (at == 0) {
    writer.setOnly(u"hon"_s, {{u"hon"_s, u"X"_s}});
    writer.clear(u"newzek"_s);
    return;
  }
  at -= 1;
  const Round round = kRounds[at / perRound];
  at %= perRound;
  if (at == 0) {
    writer.setOnly(u"hon"_s, {{u"hon"_s, honCode(round)}});
    writer.clear(u"newzek"_s);
    return;
  }
  at -= 1;
  // After the round-code step, at counts writes within the round: at 0..4 is jumper 1, 5..9 jumper
  // 2.
  const int n = at / kWritesPerJump + 1;
  const CompetitionWriter::Values where{{u"tcode"_s, tcode}, {u"zek"_s, Field::bib(n)}};
  // The trial and the first round both use "1"; the trial writes its own tspeed1/tdist1 columns
  // instead.
  const QString r = round == Round::Second ? QStringLiteral("2") : QStringLiteral("1");
  switch (at % kWritesPerJump) {
    case 0: {  // on the hill: the judges start empty
      for (const char* judge : competition::kJudgeTables) writer.clear(QString::fromLatin1(judge));
      const QString tst = team ? Field::tstno(n) : round == Round::Trial ? QStringLiteral("1") : QString();
      writer.setOnly(u"newzek"_s, {{u"tcode"_s, tcode}, {u"tstno"_s, tst}, {u"nzek"_s, Field::bib(n)}, {u"sumi"_s, u""_s}});
      break;
    }
    case 1:
      if (round == Round::Trial) {
        writer.update(u"race"_s, {{u"tspeed1"_s, Field::figure(850 + seed % 40)}, {u"tdist1"_s, Field::figure(800 + seed % 400)}},
                      where);
      } else {
        writer.update(u"race"_s, {{QStringLiteral("speed") + r, Field::figure(850 + seed % 40)}, {QStringLiteral("dist") + r, Field::figure(800 + seed % 400)}},
                      where);
      }
      break;
    case 2:
      m_field.writeJudges(n, seed);
      break;
    case 3:
      // A trial jump writes no points, so this step is a no-op in the trial.
      if (round != Round::Trial) {
        const QString total = Field::figure(900 + seed % 600);
        CompetitionWriter::Values set{{QStringLiteral("h") + r + u't', Field::figure(500 + seed % 50)}, {QStringLiteral("totalp") + r, total}};
        if (round == Round::Second) set.push_back({u"totalpt"_s, Field::figure(1800 + seed % 1200)});
        writer.update(u"race"_s, set, where);
      }
      break;
    default:
      // Step 4 ("done") sets sumi on every NEWZEK row, with no where clause.
      writer.update(u"newzek"_s, {{u"sumi"_s, u"D"_s}});
      break;
  }
}
