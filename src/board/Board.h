#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>

// The board as data: every field and label the refresh or the database choice writes, by its control's
// name, with its text, whether it is shown and its colour; the layout; the state of the competition as
// the last refresh found it. The window draws it; a refresh is a function of the database and the board
// as it stood. A fresh Board is the stored layout: what the window shows before its first refresh.

// The controls, in the order they stand on the board (top strip, results frame, team area, next
// competitor). One list gives the enum and the names.
#define JUMPBOARD_BOARD_CONTROLS(X)                                                                  \
  /* top strip: bib (team number in team events), code, names, affiliation */                       \
  X(eZek) X(eCode) X(eName) X(Enamee) X(Enamek) X(eSyoz)                                            \
  /* team and member number over the bib's place */                                                \
  X(Panel3) X(etno) X(tkno)                                                                         \
  /* results frame, round label, connection line */                                                 \
  X(Panel4) X(lHon) X(Linfo)                                                                        \
  /* judges' grid: judge letter, then row letter (A air, O landing, L outrun, T total) */            \
  X(eAA) X(eAO) X(eAL) X(eAT) X(eBA) X(eBO) X(eBL) X(eBT) X(eCA) X(eCO) X(eCL) X(eCT)               \
  X(eDA) X(eDO) X(eDL) X(eDT) X(eEA) X(eEO) X(eEL) X(eET)                                           \
  /* results table: column headings, first jump, second jump, two-jump total */                     \
  X(Lbhon1) X(Lb2hon) X(lSou)                                                                       \
  X(eSpeed1) X(eDist1) X(eDistP1) X(eJudge1) X(eTotal1) X(Erank1)                                   \
  X(eSpeed2) X(eDist2) X(eDistP2) X(eJudge2) X(eTotal2) X(Erank2)                                   \
  X(eSougou) X(Erankt)                                                                              \
  /* team area: second-round and total headings, points and ranks by round */                       \
  X(Panel2) X(Label38) X(Label39) X(etmp1) X(etmp2) X(etmpt) X(etms1) X(etms2) X(etmst)             \
  /* next competitor, with team and member number */                                                \
  X(Panel1) X(ezeknx) X(Enamenx) X(Enameenx) X(Enameknx) X(Esyoznx) X(Panel6) X(etnonx) X(tknonx)

enum class Control : unsigned char {
#define JUMPBOARD_ENUM(name) name,
  JUMPBOARD_BOARD_CONTROLS(JUMPBOARD_ENUM)
#undef JUMPBOARD_ENUM
};

inline constexpr std::size_t kControlCount = 0
#define JUMPBOARD_COUNT(name) +1
    JUMPBOARD_BOARD_CONTROLS(JUMPBOARD_COUNT)
#undef JUMPBOARD_COUNT
    ;

const char* controlName(Control c);  // "eZek": the control's object name in the window
std::optional<Control> controlNamed(const QString& name);
inline constexpr Control controlAt(std::size_t index) { return static_cast<Control>(index); }

// The colours a control can show. The window turns them into colours; the system's window background
// follows the desktop's scheme.
enum class Shade : unsigned char {
  None,              // labels: the colour of what they stand on
  Window,            // the system's window background (fields)
  ButtonFace,        // the system's button face (panels, the window)
  LightYellow,       // 255, 255, 128
  LightGreen,        // 128, 255, 128
  ResultsFrame,      // 204, 238, 251: the results frame's design colour
  ResultsFrameDone,  // 0, 255, 128: the first round's jump is complete
  TeamArea,          // 160, 252, 232
};
const char* shadeName(Shade shade);

// Team or individual, decided at every refresh by the team number; Stored until the first refresh.
enum class Layout : unsigned char { Stored, Team, Individual };

struct LayoutGeometry {
  int resultsFrameHeight;  // Panel4
  int windowOuterHeight;   // the window, frame and title bar included
  int nextPanelTop;        // Panel1
};
inline constexpr LayoutGeometry kTeamGeometry{385, 610, 474};
inline constexpr LayoutGeometry kIndividualGeometry{257, 475, 344};
// As stored: the window's client area is 843 x 679.
inline constexpr int kStoredResultsFrameHeight = 481;
inline constexpr int kStoredNextPanelTop = 448;
inline constexpr int kStoredClientWidth = 843;
inline constexpr int kStoredClientHeight = 679;

// What the last refresh found.
enum class BoardState : unsigned char {
  Starting,      // no refresh has run yet
  NoRound,       // HON has no row
  Preparing,     // round code "X"
  Waiting,       // a round code, nobody on the hill: the board keeps what it showed
  Running,       // a round code and a competitor on the hill
  DatabaseDown,  // the last refresh failed
};
const char* stateName(BoardState state);

struct ControlState {
  QString text;
  bool visible = true;
  Shade shade = Shade::None;

  friend bool operator==(const ControlState&, const ControlState&) = default;
};

class Board {
 public:
  Board();  // the stored layout's texts, visibilities and colours

  const ControlState& at(Control c) const { return m_controls[index(c)]; }
  const QString& text(Control c) const { return at(c).text; }
  bool visible(Control c) const { return at(c).visible; }
  Shade shade(Control c) const { return at(c).shade; }

  void setText(Control c, const QString& text) { m_controls[index(c)].text = text; }
  void clear(Control c) { m_controls[index(c)].text.clear(); }
  void clear(std::initializer_list<Control> controls);
  void setVisible(Control c, bool visible) { m_controls[index(c)].visible = visible; }
  void setVisible(std::initializer_list<Control> controls, bool visible);
  void setShade(Control c, Shade shade) { m_controls[index(c)].shade = shade; }

  // The result fields, emptied at start-up and when the board shows no round or prepares one. Names in
  // the second row, team figures, the next competitor and the round label keep what they show.
  static constexpr std::array<Control, 38> kClearDisplayFields{
      Control::eZek,    Control::eCode,  Control::eName,   Control::eSyoz,                                   //
      Control::eAA,     Control::eAL,    Control::eAO,     Control::eAT,                                     // A
      Control::eBA,     Control::eBL,    Control::eBO,     Control::eBT,                                     // B
      Control::eCA,     Control::eCL,    Control::eCO,     Control::eCT,                                     // C
      Control::eDA,     Control::eDL,    Control::eDO,     Control::eDT,                                     // D
      Control::eEA,     Control::eEL,    Control::eEO,     Control::eET,                                     // E
      Control::eSpeed1, Control::eDist1, Control::eDistP1, Control::eJudge1, Control::eTotal1,               //
      Control::eSpeed2, Control::eDist2, Control::eDistP2, Control::eJudge2, Control::eTotal2,               //
      Control::eSougou, Control::Erank1, Control::Erank2,  Control::Erankt,                                  //
  };
  void ClearDisplay();

  Layout layout = Layout::Stored;
  BoardState state = BoardState::Starting;
  QDateTime lastRefresh;   // UTC; invalid until a refresh completes
  QDateTime failingSince;  // UTC: the first of the failures since the last refresh that completed

  // A refresh failed at `now`: the board keeps what it shows, its state says why.
  void markDatabaseDown(const QDateTime& now);
  // A refresh completed at `now`.
  void markRefreshed(const QDateTime& now);

  // The competition as the refresh reads it, kept from one refresh to the next: competition code,
  // team and member number (NEWZEK.tstno "3-2" split at its hyphen), round code, bib on the hill.
  QString FTcode;
  QString FTeamNo;
  QString FMemberNo;
  QString FHon;
  QString FZek;
  // The class of the competitor on the hill as the refresh read it (RACE.class1, "" for NULL or no row).
  QString FClass;

  friend bool operator==(const Board&, const Board&) = default;

 private:
  static constexpr std::size_t index(Control c) { return static_cast<std::size_t>(c); }
  std::array<ControlState, kControlCount> m_controls;
};
