/*
 * Describes a window as JSON for a web page: it walks the window's widgets depth first and records
 * each panel, label and field with its parent's name, place, size, visibility, font, background,
 * text and alignment. It also records the colour each shade resolves to against the window's
 * background, and the three layouts' heights. Each parent appears in the array before its
 * children.
 */
#include "app/WindowLayout.h"

#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>

#include "board/Board.h"
#include "platform/ui/Looks.h"

namespace {

// An invalid colour becomes JSON null; windowLayout uses this for Shade::None.
QJsonValue colour(const QColor& c) {
  return c.isValid() ? QJsonValue(c.name()) : QJsonValue();
}

QJsonObject font(const QFont& f) {
  return {{QStringLiteral("family"), f.family()},
          {QStringLiteral("px"), f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize()},
          {QStringLiteral("bold"), f.bold()}};
}

QString alignment(Qt::Alignment a) {
  // Right is tested first, so a flag set such as AlignRight | AlignVCenter gives "right"; any
  // other alignment, justified included, gives "left".
  if (a & Qt::AlignRight) return QStringLiteral("right");
  if (a & Qt::AlignHCenter) return QStringLiteral("center");
  return QStringLiteral("left");
}

QJsonObject geometry(int height, int resultsFrameHeight, int nextPanelTop) {
  return {{QStringLiteral("height"), height},
          {QStringLiteral("resultsFrameHeight"), resultsFrameHeight},
          {QStringLiteral("nextPanelTop"), nextPanelTop}};
}

void describe(const QWidget& parent, const QString& parentName, QJsonArray& controls) {
  // Only direct children are taken here; the recursion below goes deeper, so each child follows
  // its parent in the array.
  for (const QWidget* w : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The selection panel covers the board until it is confirmed; the web shows the board.
    if (w->objectName() == QLatin1String("Panel5")) continue;
    QJsonObject c{{QStringLiteral("name"), w->objectName()},
                  {QStringLiteral("parent"), parentName},
                  {QStringLiteral("x"), w->x()},
                  {QStringLiteral("y"), w->y()},
                  {QStringLiteral("width"), w->width()},
                  {QStringLiteral("height"), w->height()},
                  {QStringLiteral("visible"), !w->isHidden()},
                  {QStringLiteral("font"), font(w->font())},
                  {QStringLiteral("background"), colour(background(w))}};
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
      c.insert(QStringLiteral("kind"), QStringLiteral("field"));
      c.insert(QStringLiteral("text"), edit->text());
      c.insert(QStringLiteral("align"), alignment(edit->alignment()));
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
      c.insert(QStringLiteral("kind"), QStringLiteral("label"));
      c.insert(QStringLiteral("text"), label->text());
      c.insert(QStringLiteral("align"), alignment(label->alignment()));
      // insert replaces the background already set: a label that does not fill its background
      // shows its parent's instead, so null is written.
      if (!label->autoFillBackground()) c.insert(QStringLiteral("background"), QJsonValue());
    } else if (qobject_cast<const QFrame*>(w)) {
      c.insert(QStringLiteral("kind"), QStringLiteral("panel"));
    } else {
      // Widgets of any other kind are left out together with their children.
      continue;  // buttons
    }
    const QString name = w->objectName();
    controls.append(c);
    describe(*w, name, controls);
  }
}

}  // namespace

QJsonObject windowLayout(const QWidget& window) {
  QJsonArray controls;
  describe(window, QString(), controls);

  // The window's background stands for the button face that shadeColour derives the shades from.
  const QColor buttonFace = background(&window);
  QJsonObject colours;
  // Every shade gets a key, and None is null, so the page can tell an absent colour from a missing
  // entry.
  for (Shade s : {Shade::None, Shade::Window, Shade::ButtonFace, Shade::LightYellow, Shade::LightGreen,
                  Shade::ResultsFrame, Shade::ResultsFrameDone, Shade::TeamArea}) {
    colours.insert(QLatin1String(shadeName(s)), colour(s == Shade::None ? QColor() : shadeColour(s, buttonFace)));
  }

  // Each layout carries the same three keys; the stored one comes from the kStored constants,
  // while team and individual take their geometry records' outer heights.
  return {
      {QStringLiteral("width"), window.width()},
      {QStringLiteral("title"), window.windowTitle()},
      {QStringLiteral("font"), font(window.font())},
      {QStringLiteral("background"), colour(buttonFace)},
      {QStringLiteral("colours"), colours},
      {QStringLiteral("layouts"),
       QJsonObject{{QStringLiteral("stored"),
                    geometry(kStoredClientHeight, kStoredResultsFrameHeight, kStoredNextPanelTop)},
                   {QStringLiteral("team"), geometry(kTeamGeometry.windowOuterHeight, kTeamGeometry.resultsFrameHeight,
                                                     kTeamGeometry.nextPanelTop)},
                   {QStringLiteral("individual"),
                    geometry(kIndividualGeometry.windowOuterHeight, kIndividualGeometry.resultsFrameHeight,
                             kIndividualGeometry.nextPanelTop)}}},
      {QStringLiteral("controls"), controls},
  };
}
