/*
 * Publishes a Board as JSON in two views. The "fields" view keys each control by name and gives
 * its raw text, its own visible flag and its shade name. The plain-words groups (jumper, judges,
 * rounds, total, team, next) give a text only when shownOnBoard finds the control and every panel
 * above it visible, and an empty string otherwise. panelOf gives each control its enclosing panel,
 * forming chains such as etnonx to Panel6 to Panel1 to nothing, which shownOnBoard walks upward.
 * Timestamps go out as UTC ISO strings with milliseconds, or as null while invalid.
 */
#include "board/BoardJson.h"

#include <QJsonValue>
#include <utility>

namespace {

using C = Control;

// The panels that show or hide whole groups of controls.
std::optional<Control> panelOf(Control c) {
  // Explicit cases cover the controls outside the eAA..Erankt range, plus the headings inside it.
  // Panel2 lies on Panel4, and Panel6 lies on Panel1. Top-level panels and the top strip have no
  // panel.
  switch (c) {
    case C::etno:
    case C::tkno:
      return C::Panel3;
    case C::Panel2:
    case C::lHon:
    case C::Linfo:
    case C::Lbhon1:
    case C::Lb2hon:
    case C::lSou:
      return C::Panel4;
    case C::Label38:
    case C::Label39:
    case C::etmp1:
    case C::etmp2:
    case C::etmpt:
    case C::etms1:
    case C::etms2:
    case C::etmst:
      return C::Panel2;
    case C::ezeknx:
    case C::Enamenx:
    case C::Enameenx:
    case C::Enameknx:
    case C::Esyoznx:
    case C::Panel6:
      return C::Panel1;
    case C::etnonx:
    case C::tknonx:
      return C::Panel6;
    default:
      break;
  }
  // The judges' grid and the results table lie on the results frame.
  if (c >= C::eAA && c <= C::Erankt) return C::Panel4;
  return std::nullopt;
}

QJsonObject fields(const Board& board) {
  QJsonObject all;
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const Control c = controlAt(i);
    // The "visible" member is the control's own flag; hidden panels above it are ignored here.
    all.insert(QLatin1String(controlName(c)), QJsonObject{
                                                  {QStringLiteral("text"), board.text(c)},
                                                  {QStringLiteral("visible"), board.visible(c)},
                                                  {QStringLiteral("colour"), QLatin1String(shadeName(board.shade(c)))},
                                              });
  }
  return all;
}

// Plain words: member name and the control it reads.
QJsonObject words(const Board& board, std::initializer_list<std::pair<const char*, Control>> members) {
  QJsonObject object;
  for (const auto& [name, c] : members)
    object.insert(QLatin1String(name), shownOnBoard(board, c) ? board.text(c) : QString());
  return object;
}

QJsonObject jumper(const Board& board) {
  QJsonObject j = words(board, {{"team", C::etno},
                                {"member", C::tkno},
                                {"code", C::eCode},
                                {"name", C::eName},
                                {"nameKana", C::Enamek},
                                {"nameRoman", C::Enamee},
                                {"affiliation", C::eSyoz}});
  // In team events the team number stands in the bib's place; the bib is the one read with it.
  QString bib = board.text(C::eZek);
  // In the team layout eZek shows the team number, so the bib read from the database (FZek) is
  // published instead. A cleared eZek stays empty.
  if (board.layout == Layout::Team && !bib.isEmpty()) bib = board.FZek;
  j.insert(QStringLiteral("bib"), bib);
  return j;
}

QJsonObject judges(const Board& board) {
  struct Judge {
    const char* letter;
    Control air, landing, outrun, total;
  };
  // One row per judge letter, each with the air, landing, outrun and total fields in that order.
  const Judge all[] = {{"A", C::eAA, C::eAO, C::eAL, C::eAT},
                       {"B", C::eBA, C::eBO, C::eBL, C::eBT},
                       {"C", C::eCA, C::eCO, C::eCL, C::eCT},
                       {"D", C::eDA, C::eDO, C::eDL, C::eDT},
                       {"E", C::eEA, C::eEO, C::eEL, C::eET}};
  QJsonObject object;
  for (const Judge& j : all) {
    object.insert(QLatin1String(j.letter),
                  words(board, {{"air", j.air}, {"landing", j.landing}, {"outrun", j.outrun}, {"total", j.total}}));
  }
  return object;
}

QJsonObject rounds(const Board& board) {
  // Both rounds carry the same member names, so a reader can treat first and second alike; the
  // two-jump total is a separate group.
  return {
      {QStringLiteral("first"), words(board, {{"heading", C::Lbhon1},
                                              {"speed", C::eSpeed1},
                                              {"distance", C::eDist1},
                                              {"distancePoints", C::eDistP1},
                                              {"stylePoints", C::eJudge1},
                                              {"total", C::eTotal1},
                                              {"rank", C::Erank1}})},
      {QStringLiteral("second"), words(board, {{"heading", C::Lb2hon},
                                               {"speed", C::eSpeed2},
                                               {"distance", C::eDist2},
                                               {"distancePoints", C::eDistP2},
                                               {"stylePoints", C::eJudge2},
                                               {"total", C::eTotal2},
                                               {"rank", C::Erank2}})},
  };
}

QJsonObject team(const Board& board) {
  // Team points and ranks per round and in total, read from the team area, which is hidden
  // whenever Panel2 or Panel4 is hidden.
  return {
      {QStringLiteral("first"), words(board, {{"points", C::etmp1}, {"rank", C::etms1}})},
      {QStringLiteral("second"), words(board, {{"points", C::etmp2}, {"rank", C::etms2}})},
      {QStringLiteral("total"), words(board, {{"points", C::etmpt}, {"rank", C::etmst}})},
  };
}

QJsonObject next(const Board& board) {
  // The next competitor's fields, all under Panel1; team and member also sit under Panel6.
  return words(board, {{"bib", C::ezeknx},
                       {"team", C::etnonx},
                       {"member", C::tknonx},
                       {"name", C::Enamenx},
                       {"nameKana", C::Enameknx},
                       {"nameRoman", C::Enameenx},
                       {"affiliation", C::Esyoznx}});
}

}  // namespace

QString layoutJsonName(Layout layout) {
  switch (layout) {
    case Layout::Team:
      return QStringLiteral("team");
    case Layout::Individual:
      return QStringLiteral("individual");
    case Layout::Stored:
      break;
  }
  // Stored, and any value outside the enum, come out as "stored".
  return QStringLiteral("stored");
}

bool shownOnBoard(const Board& board, Control c) {
  // Walks from the control up through each enclosing panel and stops at the first hidden one. For
  // example, tkno is hidden when tkno or Panel3 is hidden.
  for (std::optional<Control> at = c; at; at = panelOf(*at)) {
    if (!board.visible(*at)) return false;
  }
  return true;
}

QJsonObject boardJson(const Board& board) {
  // onHill is true only in the Running state. A timestamp that was never set, or was reset, is
  // published as JSON null rather than as an empty string.
  return {
      {QStringLiteral("format"), kBoardJsonFormat},
      {QStringLiteral("state"), QLatin1String(stateName(board.state))},
      {QStringLiteral("onHill"), board.state == BoardState::Running},
      {QStringLiteral("round"), board.text(C::lHon)},
      {QStringLiteral("roundCode"), board.FHon},
      {QStringLiteral("competition"), board.FTcode},
      {QStringLiteral("layout"), layoutJsonName(board.layout)},
      {QStringLiteral("lastRefresh"), board.lastRefresh.isValid()
                                          ? QJsonValue(board.lastRefresh.toUTC().toString(Qt::ISODateWithMs))
                                          : QJsonValue()},
      {QStringLiteral("failingSince"), board.failingSince.isValid()
                                           ? QJsonValue(board.failingSince.toUTC().toString(Qt::ISODateWithMs))
                                           : QJsonValue()},
      {QStringLiteral("jumper"), jumper(board)},
      {QStringLiteral("judges"), judges(board)},
      {QStringLiteral("rounds"), rounds(board)},
      {QStringLiteral("total"), words(board, {{"points", C::eSougou}, {"rank", C::Erankt}})},
      {QStringLiteral("team"), team(board)},
      {QStringLiteral("next"), next(board)},
      {QStringLiteral("fields"), fields(board)},
  };
}
