#include "data/StandingsStatements.h"

namespace statements {

namespace {

QString quoted(const LiteralText& lit, const QString& value) {
  return u'\'' + lit(value) + u'\'';
}

// The rows of the competition strictly ahead of this row's value of `column`, as the board counts them
// ("count(zek) ... column>'its text'"): the database ranks the rows by its own order of the column, the
// rows without a bib left out as count(zek) leaves them out. A NULL sorts after every value, so it is
// ahead of no one.
QString rowsAhead(const QString& column, const QString& partition = {}) {
  return QStringLiteral("rank() over (") + partition + QStringLiteral("order by r.") + column +
         QStringLiteral(" desc)-1");
}

// Distinct team numbers strictly ahead of `value`, as the board counts the rows of "select distinct(tno)
// ... column>'its text'": count(distinct) leaves out the rows without a team number, which make one row
// there, so they are added.
QString teamsAheadOf(const LiteralText& lit, const QString& table, const QString& tcode, const QString& column,
                     const QString& value) {
  return QStringLiteral("(select count(distinct o.tno)+max(case when o.tno is null then 1 else 0 end) from ") + table +
         QStringLiteral(" o where o.tcode=") + quoted(lit, tcode) + QStringLiteral(" and o.") + column + u'>' + value +
         u')';
}

// A team's count on each of its rows: every team has the most points any of its rows carries (a team's
// rows all carry the same), so that a team is ahead exactly when one of its rows is; the distinct teams
// with more are the teams before the first of those with as many, by the database's order and equality.
// A team without points has the points text "0" on the board, and is counted against that.
QString teamsAhead(const LiteralText& lit, const QString& tcode, const QString& round, const QString& alias) {
  return QStringLiteral(",case when b.m") + round + QStringLiteral(" is null then ") +
         teamsAheadOf(lit, QStringLiteral("race"), tcode, QStringLiteral("tpoint") + round, QStringLiteral("'0'")) +
         QStringLiteral(" else min(b.d") + round + QStringLiteral(") over (partition by b.m") + round +
         QStringLiteral(")-1 end as ") + alias;
}

QString teamOrder(const QString& round) {
  return QStringLiteral(",dense_rank() over (order by a.m") + round + QStringLiteral(" desc,a.tno) as d") + round;
}

const QString kJumperColumns = QStringLiteral("select r.zek,r.name,r.namek,r.namee,r.syozoku,r.class1,r.tno,r.kno,r.st1,r.st2");

}  // namespace

QStringList standingsRows(const LiteralText& lit, StandingsOf of, const QString& tcode, const QString& classValue) {
  const QString competition = QStringLiteral("r.tcode=") + quoted(lit, tcode);
  // The first round within the class. The board reads a class of NULL as the empty text and counts the
  // rows of the empty class for it: those ahead of it in the empty class and the NULLs together, less the
  // NULLs ahead of it.
  const QString inClass = rowsAhead(QStringLiteral("totalp1"), QStringLiteral("partition by r.class1 "));
  const QString firstRoundAhead =
      QStringLiteral(",case when r.class1 is null then ") +
      rowsAhead(QStringLiteral("totalp1"), QStringLiteral("partition by coalesce(r.class1,'') ")) +
      QStringLiteral("-(") + inClass + QStringLiteral(") else ") + inClass + QStringLiteral(" end as ") +
      standings::ahead1;
  switch (of) {
    case StandingsOf::FirstRoundClass:
      return {
          kJumperColumns,
          QStringLiteral(",r.speed1,r.dist1,r.distp1,r.h1t,r.totalp1"),
          firstRoundAhead,
          QStringLiteral("from race r where ") + competition + QStringLiteral(" and r.zek is not null"),
          classValue.isEmpty() ? QStringLiteral("and (r.class1='' or r.class1 is null)")
                               : QStringLiteral("and r.class1=") + quoted(lit, classValue),
      };
    case StandingsOf::SecondRound:
      return {
          kJumperColumns,
          QStringLiteral(",r.speed1,r.dist1,r.distp1,r.h1t,r.totalp1,r.speed2,r.dist2,r.distp2,r.h2t,r.totalp2,r.totalpt"),
          firstRoundAhead,
          u',' + rowsAhead(QStringLiteral("totalp2")) + QStringLiteral(" as ") + standings::ahead2,
          u',' + rowsAhead(QStringLiteral("totalpt")) + QStringLiteral(" as ") + standings::aheadt,
          QStringLiteral("from race r where ") + competition + QStringLiteral(" and r.zek is not null"),
      };
    case StandingsOf::TeamsFirstRound:
    case StandingsOf::TeamsSecondRound:
      break;
  }
  // The counts are made on the rows of the competition by window: a statement of one stream of rows,
  // which every engine reads once, where a join with the teams' own ranks would be read again for each row.
  const bool first = of == StandingsOf::TeamsFirstRound;
  const QString members = QStringLiteral("b.zek,b.name,b.namek,b.namee,b.syozoku,b.tno,b.kno,b.tpoint1,b.tpoint2,b.tpointt");
  const QString rows =
      QStringLiteral("from (select r.zek,r.name,r.namek,r.namee,r.syozoku,r.tno,r.kno,r.tpoint1,r.tpoint2,r.tpointt"
                     ",max(r.tpoint1) over (partition by r.tno) as m1,max(r.tpoint2) over (partition by r.tno) as m2"
                     ",max(r.tpointt) over (partition by r.tno) as mt");
  const QString fromRows = rows + QStringLiteral(" from race r where ") + competition + QStringLiteral(") a) b");
  if (first) {
    return {
        QStringLiteral("select ") + members,
        teamsAhead(lit, tcode, QStringLiteral("1"), standings::teams1),
        QStringLiteral("from (select a.*") + teamOrder(QStringLiteral("1")),
        fromRows,
    };
  }
  // The first round's team rank in the second round counts DANTAI's teams against the points in RACE:
  // once a team, on its first row.
  return {
      QStringLiteral("select ") + members,
      QStringLiteral(",case when b.rn<>1 then null when b.m1 is null then ") +
          teamsAheadOf(lit, QStringLiteral("dantai"), tcode, QStringLiteral("tpoint1"), QStringLiteral("'0'")) +
          QStringLiteral(" else ") +
          teamsAheadOf(lit, QStringLiteral("dantai"), tcode, QStringLiteral("tpoint1"), QStringLiteral("b.m1")) +
          QStringLiteral(" end as ") + standings::teams1,
      teamsAhead(lit, tcode, QStringLiteral("2"), standings::teams2),
      teamsAhead(lit, tcode, QStringLiteral("t"), standings::teamst),
      QStringLiteral("from (select a.*") + teamOrder(QStringLiteral("2")) + teamOrder(QStringLiteral("t")) +
          QStringLiteral(",row_number() over (partition by a.tno order by a.zek) as rn"),
      fromRows,
  };
}

}  // namespace statements
