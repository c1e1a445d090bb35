/*
 * Builds the window's control names from the same list that defines the Control enum, and the
 * stored layout that a fresh Board starts from. The constructor first gives the result fields and
 * the name fields a Window shade. It then applies kDesign, which sets texts and shades and wins
 * where a control is in both: eZek ends LightYellow. ClearDisplay empties the texts of those same
 * result fields and leaves shades and visibility alone. markDatabaseDown and markRefreshed share
 * failingSince, which holds the first failure since the last refresh that completed.
 */
#include "board/Board.h"

namespace {

// Expands the same X-macro list as the enum, so entry i names the control whose value is i; the
// static_assert below catches a count mismatch.
constexpr const char* kNames[] = {
#define JUMPBOARD_NAME(name) #name,
    JUMPBOARD_BOARD_CONTROLS(JUMPBOARD_NAME)
#undef JUMPBOARD_NAME
};
static_assert(std::size(kNames) == kControlCount);

// The stored layout: the design texts, and the colours of fields, panels and labels.
struct Design {
  Control control;
  // A UTF-16 literal, so the Japanese round labels keep their characters when turned into a
  // QString.
  const char16_t* text;
  Shade shade;
};

// clang-format off
constexpr Design kDesign[] = {
    {Control::eZek, u"888", Shade::LightYellow},   {Control::eCode, u"888", Shade::Window},
    {Control::eName, u"", Shade::Window},          {Control::Enamee, u"", Shade::Window},
    {Control::Enamek, u"", Shade::Window},         {Control::eSyoz, u"", Shade::Window},
    {Control::Panel3, u"", Shade::ButtonFace},     {Control::etno, u"888", Shade::LightYellow},
    {Control::tkno, u"888", Shade::LightYellow},
    {Control::Panel4, u"", Shade::ResultsFrame},   {Control::lHon, u"１本目", Shade::None},
    {Control::Linfo, u"Linfo", Shade::None},
    {Control::eAA, u"20.0", Shade::Window},
    {Control::Lbhon1, u"1st", Shade::None},        {Control::Lb2hon, u"2nd", Shade::None},
    {Control::lSou, u"２本合計", Shade::None},
    {Control::eTotal1, u"", Shade::LightYellow},   {Control::Erank1, u"", Shade::LightYellow},
    {Control::eTotal2, u"", Shade::LightGreen},    {Control::Erank2, u"", Shade::LightGreen},
    {Control::eSougou, u"", Shade::LightYellow},   {Control::Erankt, u"", Shade::LightYellow},
    {Control::Panel2, u"", Shade::TeamArea},
    {Control::Label38, u"２本目", Shade::None},    {Control::Label39, u"２本合計", Shade::None},
    {Control::etmp1, u"", Shade::LightYellow},     {Control::etmp2, u"", Shade::LightGreen},
    {Control::etmpt, u"", Shade::LightYellow},     {Control::etms1, u"", Shade::LightYellow},
    {Control::etms2, u"", Shade::LightGreen},      {Control::etmst, u"", Shade::LightYellow},
    {Control::Panel1, u"", Shade::ButtonFace},     {Control::ezeknx, u"888", Shade::LightYellow},
    {Control::Panel6, u"", Shade::ButtonFace},     {Control::etnonx, u"888", Shade::LightYellow},
    {Control::tknonx, u"888", Shade::LightYellow},
};
// clang-format on

}  // namespace

const char* controlName(Control c) {
  // Indexes by the enum value, so c must be one of the declared controls.
  return kNames[static_cast<std::size_t>(c)];
}

std::optional<Control> controlNamed(const QString& name) {
  // A linear search with an exact, case-sensitive match: "eZek" finds Control::eZek, while "ezek"
  // gives nullopt.
  for (std::size_t i = 0; i < kControlCount; ++i) {
    if (name == QLatin1String(kNames[i])) return controlAt(i);
  }
  return std::nullopt;
}

const char* shadeName(Shade shade) {
  switch (shade) {
    case Shade::None:
      return "none";
    case Shade::Window:
      return "window";
    case Shade::ButtonFace:
      return "buttonFace";
    case Shade::LightYellow:
      return "lightYellow";
    case Shade::LightGreen:
      return "lightGreen";
    case Shade::ResultsFrame:
      return "resultsFrame";
    case Shade::ResultsFrameDone:
      return "resultsFrameDone";
    case Shade::TeamArea:
      // TeamArea falls through to the return below, as does any value outside the enum.
      break;
  }
  return "teamArea";
}

const char* stateName(BoardState state) {
  switch (state) {
    case BoardState::Starting:
      return "starting";
    case BoardState::NoRound:
      return "no-round";
    case BoardState::Preparing:
      return "preparing";
    case BoardState::Waiting:
      return "waiting";
    case BoardState::Running:
      return "running";
    case BoardState::DatabaseDown:
      // DatabaseDown shares the fallback return with any value outside the enum.
      break;
  }
  return "database-down";
}

Board::Board() {
  // Every field of the judges' grid, the results table and the next competitor's names is a plain
  // field on the window's background unless the design gives it a colour of its own.
  for (Control c : kClearDisplayFields) setShade(c, Shade::Window);
  for (Control c : {Control::Enamek, Control::Enamee, Control::Enamenx, Control::Enameenx, Control::Enameknx,
                    Control::Esyoznx})
    setShade(c, Shade::Window);
  for (const Design& d : kDesign) {
    // Controls without a kDesign entry keep an empty text; every control keeps the default visible
    // = true.
    m_controls[index(d.control)].text = QString::fromUtf16(d.text);
    setShade(d.control, d.shade);
  }
}

void Board::clear(std::initializer_list<Control> controls) {
  for (Control c : controls) clear(c);
}

void Board::setVisible(std::initializer_list<Control> controls, bool visible) {
  for (Control c : controls) setVisible(c, visible);
}

void Board::markDatabaseDown(const QDateTime& now) {
  state = BoardState::DatabaseDown;
  // Only the first failure of a run is kept: failures at 10:00 and 10:05 leave failingSince at
  // 10:00.
  if (!failingSince.isValid()) failingSince = now;
}

void Board::markRefreshed(const QDateTime& now) {
  lastRefresh = now;
  // Resets to an invalid QDateTime, which the published JSON shows as null.
  failingSince = {};
}

void Board::ClearDisplay() {
  // Texts only: shades and visibility stay as the last refresh set them.
  for (Control c : kClearDisplayFields) clear(c);
}
