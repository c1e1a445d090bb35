/*
 * Tests the board's looks on live Qt widgets. They check that the board font family resolves
 * through installed substitutes to a face that covers Japanese. They check that each shade gives
 * its colour, and that a background set on a field or a panel is what is painted. They check that
 * an auto-sized label grows or shrinks in place, and that pixel sizes spread down a widget tree.
 * The PixelFonts fixture builds a small tree, tags some widgets with a "fontPixelSize" property
 * and calls applyPixelFonts once on the root before each test.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/Looks.h"

namespace {

// The shared test main installs the substitutes, as the program's main does.
TEST(Looks, BoardFontResolvesToAnInstalledJapaneseGothic) {
  QFont font(kBoardFontFamily);
  font.setPixelSize(19);
  font.setBold(true);
  // QFontInfo reports the family actually matched, so this sees the substitute that was chosen
  // rather than the name asked for.
  const QString family = QFontInfo(font).family();
  EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
  EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) << family.toStdString();
  // Relies on the substitutes being installed before any test runs.
  EXPECT_FALSE(QFont::substitutes(kBoardFontFamily).isEmpty());

  const QFontMetrics metrics(font);
  // Each character must have a glyph in the matched face; a failure prints the character's code
  // point.
  for (const QChar c : QStringLiteral("ジャンプ得点表示閉じる確認")) EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
}

TEST(Looks, InstallingTwiceKeepsOneSubstitute) {
  installFontSubstitutes();
  installFontSubstitutes();
  // A second install must not add the same substitute again.
  EXPECT_EQ(QFont::substitutes(kBoardFontFamily).size(), 1);
}

// Renders the widget and samples its middle pixel; for a 120×27 field that is (60, 13).
QColor shownAtCentre(QWidget* w) {
  const QImage image = w->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(Looks, EachShadeIsItsColourAndTheSystemsShadesKeepTheSystemsOwn) {
  // An unusual system colour, so the shades that pass it through can be told apart from the fixed
  // colours.
  const QColor system(1, 2, 3);
  struct Case {
    Shade shade;
    QColor colour;
  };
  for (const Case& c : {Case{Shade::LightYellow, QColor(255, 255, 128)}, Case{Shade::LightGreen, QColor(128, 255, 128)},
                        Case{Shade::ResultsFrame, QColor(204, 238, 251)},
                        Case{Shade::ResultsFrameDone, QColor(0, 255, 128)}, Case{Shade::TeamArea, QColor(160, 252, 232)},
                        Case{Shade::Window, windowBackground()}, Case{Shade::ButtonFace, system},
                        Case{Shade::None, system}}) {
    EXPECT_EQ(shadeColour(c.shade, system), c.colour) << shadeName(c.shade);
  }
}

TEST(Looks, FieldBackgroundIsItsBase) {
  QFrame panel;
  panel.resize(200, 100);
  auto* field = new QLineEdit(&panel);
  field->setReadOnly(true);
  field->setGeometry(10, 10, 120, 27);
  // Before any setBackground, a read-only field reports the window background.
  EXPECT_EQ(background(field), windowBackground()) << "a new field shows the system's window background";

  setBackground(field, BoardColor::LightYellow);
  EXPECT_EQ(background(field), BoardColor::LightYellow);
  EXPECT_EQ(field->palette().color(QPalette::Base), BoardColor::LightYellow);
  // Checks the painted pixel as well as the palette, so the Base role is what is actually drawn.
  EXPECT_EQ(shownAtCentre(field), BoardColor::LightYellow);

  setBackground(field, windowBackground());
  EXPECT_EQ(background(field), windowBackground());
}

TEST(Looks, PanelBackgroundIsItsFilledWindowColour) {
  QFrame panel;
  panel.resize(200, 100);
  auto* field = new QLineEdit(&panel);
  field->setGeometry(10, 10, 50, 20);

  setBackground(&panel, BoardColor::TeamArea);
  EXPECT_EQ(background(&panel), BoardColor::TeamArea);
  EXPECT_TRUE(panel.autoFillBackground());
  EXPECT_EQ(shownAtCentre(&panel), BoardColor::TeamArea);
  // A panel's own colour does not spread to the fields inside it.
  EXPECT_EQ(background(field), windowBackground()) << "a panel's colour does not reach its fields";

  setBackground(&panel, BoardColor::ResultsFrameDone);
  EXPECT_EQ(background(&panel), BoardColor::ResultsFrameDone);
  EXPECT_EQ(shownAtCentre(&panel), BoardColor::ResultsFrameDone);
}

TEST(Looks, AutoSizedLabelFitsItsTextAndKeepsItsPlace) {
  QWidget board;
  auto* label = new QLabel(QStringLiteral("Linfo"), &board);
  QFont font(kBoardFontFamily);
  font.setPixelSize(16);
  font.setBold(true);
  label->setFont(font);
  // Starts far narrower than the long text, so setAutoSizedText must widen it while keeping its
  // position at (16, 232).
  label->setGeometry(16, 232, 38, 16);

  const QString longText = QStringLiteral("SERVER NAME=C:\\IB_data\\Jump.GDB");
  setAutoSizedText(label, longText);
  const QFontMetrics metrics(font);
  EXPECT_EQ(label->text(), longText);
  EXPECT_EQ(label->pos(), QPoint(16, 232));
  EXPECT_GE(label->width(), metrics.horizontalAdvance(longText));
  // The width may exceed the text's advance by at most 4 px.
  EXPECT_LE(label->width(), metrics.horizontalAdvance(longText) + 4);
  EXPECT_GE(label->height(), metrics.height());

  setAutoSizedText(label, QStringLiteral("ODBC DSN=JumpLocal"));
  EXPECT_EQ(label->pos(), QPoint(16, 232));
  // Shorter text must shrink the label again, not just leave the earlier width.
  EXPECT_LT(label->width(), metrics.horizontalAdvance(longText));
  EXPECT_GE(label->width(), metrics.horizontalAdvance(QStringLiteral("ODBC DSN=JumpLocal")));
}

// root (19 px, bold) > plain > plainChild; root > small (12 px) > smallChild; root > ownFont (own family, 11 px)
class PixelFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont face(kBoardFontFamily);
    // This point size is replaced by the 19 px from the property once applyPixelFonts runs.
    face.setPointSize(14);
    face.setBold(true);
    root.setFont(face);
    root.setProperty("fontPixelSize", 19);
    small->setProperty("fontPixelSize", 12);
    QFont own(QStringLiteral("DejaVu Sans"));
    own.setBold(false);
    ownFont->setFont(own);
    ownFont->setProperty("fontPixelSize", 11);
    applyPixelFonts(&root);
  }

  // Declared first so that it exists before the members below take its address; it owns and
  // deletes all the children.
  QWidget root;
  QWidget* plain = new QWidget(&root);
  QWidget* plainChild = new QLabel(plain);
  QWidget* small = new QLineEdit(&root);
  QWidget* smallChild = new QWidget(small);
  QWidget* ownFont = new QLabel(&root);
};

TEST_F(PixelFonts, EachWidgetGetsItsOwnOrItsParentsPixelSize) {
  const std::pair<QWidget*, int> expected[] = {{&root, 19}, {plain, 19},      {plainChild, 19},
                                               {small, 12}, {smallChild, 12}, {ownFont, 11}};
  for (const auto& [w, pixels] : expected) {
    EXPECT_EQ(w->font().pixelSize(), pixels) << w->metaObject()->className();
    // Also checks the resolved font, not just the pixel size that was requested.
    EXPECT_EQ(QFontInfo(w->font()).pixelSize(), pixels) << w->metaObject()->className();
  }
}

TEST_F(PixelFonts, FamilyAndWeightStay) {
  for (QWidget* w : {&root, plain, plainChild, small, smallChild}) {
    EXPECT_EQ(w->font().family(), kBoardFontFamily);
    EXPECT_TRUE(w->font().bold());
  }
  EXPECT_EQ(ownFont->font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_FALSE(ownFont->font().bold());
}

TEST_F(PixelFonts, WidgetsWithoutThePropertyStillFollowTheirParent) {
  QFont bigger = root.font();
  bigger.setPixelSize(25);
  // Changing the root afterwards still reaches the widgets without the property, while small keeps
  // its own 12 px.
  root.setFont(bigger);
  EXPECT_EQ(plain->font().pixelSize(), 25);
  EXPECT_EQ(plainChild->font().pixelSize(), 25);
  EXPECT_EQ(small->font().pixelSize(), 12);
  EXPECT_EQ(smallChild->font().pixelSize(), 12);

  QFont biggerSmall = small->font();
  biggerSmall.setPixelSize(14);
  small->setFont(biggerSmall);
  // smallChild has no property of its own, so it follows small's new 14 px.
  EXPECT_EQ(smallChild->font().pixelSize(), 14);
}

}  // namespace
