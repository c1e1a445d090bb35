#pragma once

// Whether a field shows its text whole, judged by the layout QLineEdit makes (the text's width against the
// room between the frame and the margins; wider text is scrolled, its start cut off) and by the pixels
// drawn: the text's ink in the field against its ink in a copy of the field wide enough, or, in a picture
// scaled up, how far its ink keeps from the edge.
//
//   EXPECT_LE(textWidth(edit, edit->text()), textRoom(edit).width());
//   EXPECT_EQ(inkedColumns(edit->grab().toImage(), textArea(edit)), inkedColumnsWhole(edit));
//   EXPECT_GE(inkGap(scaledPicture, textAreaThere), 2 * scale - 1);   // drawn scaled: clear of the edge

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

#include "platform/ui/TREdit.h"

// Where QLineEdit draws its text, clipped: the style's contents rectangle less the text margins.
inline QRect textArea(const QLineEdit* edit) {
  QStyleOptionFrame option;  // as QLineEdit fills it for itself
  option.initFrom(edit);
  option.rect = edit->contentsRect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (edit->isReadOnly()) option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
}

// The room for the text: QLineEdit keeps 2 px free on either side of the text area.
inline QRect textRoom(const QLineEdit* edit) {
  return textArea(edit).adjusted(2, 0, -2, 0);
}

// The width QLineEdit takes for a text; past the room it scrolls the text and its start is cut off.
inline int textWidth(const QLineEdit* edit, const QString& text) {
  return int(std::lround(QFontMetricsF(edit->font()).horizontalAdvance(text))) + 1;
}

// Columns of `area` that hold a pixel darker than mid-grey: the text's ink on a light field.
inline int inkedColumns(const QImage& image, const QRect& area) {
  const QRect r = area & image.rect();
  int columns = 0;
  for (int x = r.left(); x <= r.right(); ++x) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

// How far the text's ink keeps from the left edge of `area`, in pixels; -1 without ink.
inline int inkGap(const QImage& image, const QRect& area) {
  const QRect r = area & image.rect();
  for (int x = r.left(); x <= r.right(); ++x) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) return x - area.left();
    }
  }
  return -1;
}

// The ink of the field's text in a copy of the field `extra` px wider.
inline int inkedColumnsWhole(const QLineEdit* edit, int extra = 200) {
  TREdit copy;
  copy.setFont(edit->font());
  copy.setPalette(edit->palette());
  copy.setAlignment(edit->alignment());
  copy.setReadOnly(edit->isReadOnly());
  copy.resize(edit->width() + extra, edit->height());
  copy.setText(edit->text());
  return inkedColumns(copy.grab().toImage(), textArea(&copy));
}
