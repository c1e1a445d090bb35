#include "data/StandingsStatements.h"

namespace statements {

namespace {

// Each count names the competition as the board's counts do, and compares the other row's column with
// this row's (r) value of it.
QString count(const LiteralText& lit, const QString& tcode, const QString& column) {
  return QStringLiteral("(select count(o.zek) from race o where o.tcode='") + lit(tcode) + QStringLiteral("' and o.") +
         column + QStringLiteral(">r.") + column;
}

// The board counts the rows of "select distinct(tno)", where rows without a team number make one row
// more; count(distinct) leaves them out, so they are added. A team whose points are NULL has the points
// text "0" on the board, and is counted against that.
QString teamsAhead(const LiteralText& lit, const QString& table, const QString& tcode, const QString& column,
                   const QString& alias) {
  const QString head = QStringLiteral("(select count(distinct o.tno)+max(case when o.tno is null then 1 else 0 end) from ") +
                       table + QStringLiteral(" o where o.tcode='") + lit(tcode) + QStringLiteral("' and o.") + column;
  return QStringLiteral(",case when r.") + column + QStringLiteral(" is null then ") + head +
         QStringLiteral(">'0') else ") + head + QStringLiteral(">r.") + column + QStringLiteral(") end as ") + alias;
}

}  // namespace

QStringList standingsRows(const LiteralText& lit, StandingsOf of, const QString& tcode, const QString& classValue) {
  const QString from = QStringLiteral("from race r where r.tcode='") + lit(tcode) + QStringLiteral("'");
  switch (of) {
    case StandingsOf::FirstRoundClass:
      return {
          QStringLiteral("select r.zek,r.name,r.namek,r.namee,r.syozoku,r.class1,r.tno,r.kno,r.st1,r.st2"),
          QStringLiteral(",r.speed1,r.dist1,r.distp1,r.h1t,r.totalp1"),
          QStringLiteral(",") + count(lit, tcode, QStringLiteral("totalp1")) + QStringLiteral(" and o.class1='") +
              lit(classValue) + QStringLiteral("') as ") + standings::ahead1,
          from,
          // The board on the hill reads a class of NULL as the empty text, and counts that class.
          classValue.isEmpty() ? QStringLiteral("and (r.class1='' or r.class1 is null)")
                               : QStringLiteral("and r.class1='") + lit(classValue) + QStringLiteral("'"),
      };
    case StandingsOf::SecondRound:
      return {
          QStringLiteral("select r.zek,r.name,r.namek,r.namee,r.syozoku,r.class1,r.tno,r.kno,r.st1,r.st2"),
          QStringLiteral(",r.speed1,r.dist1,r.distp1,r.h1t,r.totalp1,r.speed2,r.dist2,r.distp2,r.h2t,r.totalp2,r.totalpt"),
          // The board reads a class of NULL as the empty text.
          QStringLiteral(",") + count(lit, tcode, QStringLiteral("totalp1")) +
              QStringLiteral(" and o.class1=coalesce(r.class1,'')) as ") + standings::ahead1,
          QStringLiteral(",") + count(lit, tcode, QStringLiteral("totalp2")) + QStringLiteral(") as ") + standings::ahead2,
          QStringLiteral(",") + count(lit, tcode, QStringLiteral("totalpt")) + QStringLiteral(") as ") + standings::aheadt,
          from,
      };
    case StandingsOf::TeamsFirstRound:
      return {
          QStringLiteral("select r.zek,r.name,r.namek,r.namee,r.syozoku,r.tno,r.kno,r.tpoint1,r.tpoint2,r.tpointt"),
          teamsAhead(lit, QStringLiteral("race"), tcode, QStringLiteral("tpoint1"), standings::teams1),
          from,
      };
    case StandingsOf::TeamsSecondRound:
      break;
  }
  return {
      QStringLiteral("select r.zek,r.name,r.namek,r.namee,r.syozoku,r.tno,r.kno,r.tpoint1,r.tpoint2,r.tpointt"),
      teamsAhead(lit, QStringLiteral("dantai"), tcode, QStringLiteral("tpoint1"), standings::teams1),
      teamsAhead(lit, QStringLiteral("race"), tcode, QStringLiteral("tpoint2"), standings::teams2),
      teamsAhead(lit, QStringLiteral("race"), tcode, QStringLiteral("tpointt"), standings::teamst),
      from,
  };
}

}  // namespace statements
