#include "app/ScaledView.h"

#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <cmath>

ScaledView::ScaledView(QWidget* board, QWidget* parent)
    : QGraphicsView(parent), m_board(board), m_proxy(new QGraphicsProxyWidget) {
  setScene(new QGraphicsScene(this));
  m_proxy->setWidget(board);
  // The proxy of a window would draw a window frame and title bar of its own around the board.
  m_proxy->setWindowFlags(Qt::Widget);
  scene()->addItem(m_proxy);

  // Around the board, its own background colour: on a wider screen it reads as one surface.
  setBackgroundBrush(board->palette().window());
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  setWindowTitle(board->windowTitle());
  setWindowIcon(board->windowIcon());
  resize(board->size());

  connect(m_proxy, &QGraphicsWidget::geometryChanged, this, &ScaledView::fit);
  // The board closed itself (its close button, a failure, a stop signal): the program ends with it.
  connect(m_proxy, &QGraphicsObject::visibleChanged, this, [this] {
    if (!m_proxy->isVisible() && isVisible()) close();
  });
  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
  f11->setContext(Qt::ApplicationShortcut);
  connect(f11, &QShortcut::activated, this, &ScaledView::toggleFullScreen);
}

ScaledView::~ScaledView() {
  // Hand the board back to its owner instead of letting the proxy delete it.
  m_proxy->setWidget(nullptr);
}

double ScaledView::scale() const {
  return transform().m11();
}

void ScaledView::setFullScreen(bool on) {
  if (on == isFullScreen()) return;
  if (on) {
    m_windowed = geometry();
    setGeometry(screen()->geometry());
    showFullScreen();
  } else {
    showNormal();
    if (m_windowed.isValid()) setGeometry(m_windowed);
  }
}

void ScaledView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fit();
}

void ScaledView::closeEvent(QCloseEvent* event) {
  // The board decides, as when its own close button is pressed: it saves the settings or refuses.
  if (m_proxy->isVisible() && !m_board->close()) {
    event->ignore();
    return;
  }
  event->accept();
}

void ScaledView::fit() {
  // The board keeps the scene's origin (it centres itself on the screen when shown, which means nothing
  // here), so that the view's scrolling, in whole pixels, puts it where it belongs.
  if (!m_proxy->pos().isNull()) m_proxy->setPos(0, 0);
  const QSizeF board = m_proxy->size();
  const QSize room = viewport()->size();
  if (board.isEmpty() || room.isEmpty()) return;
  const double s = std::min(room.width() / board.width(), room.height() / board.height());
  // The scene shown is the view's room at that scale with the board in the middle, a whole number of
  // pixels from the edges (the view scrolls by whole pixels; a quarter keeps its rounding off the edge).
  const QPointF margin(std::floor((room.width() - board.width() * s) / 2),
                       std::floor((room.height() - board.height() * s) / 2));
  setSceneRect(QRectF(-(margin + QPointF(0.25, 0.25)) / s, QSizeF(room) / s));
  setTransform(QTransform::fromScale(s, s));
  // A rounding may leave the hidden scroll bars a pixel of play: stand at their start.
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

PointerHider::PointerHider(int idleMs, QObject* parent) : QObject(parent), m_idle(new QTimer(this)) {
  m_idle->setInterval(idleMs);
  m_idle->setSingleShot(true);
  connect(m_idle, &QTimer::timeout, this, &PointerHider::hide);
  qApp->installEventFilter(this);
  m_idle->start();
}

PointerHider::~PointerHider() {
  if (m_hidden) QGuiApplication::restoreOverrideCursor();
}

bool PointerHider::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Enter:
      if (m_hidden) {
        m_hidden = false;
        QGuiApplication::restoreOverrideCursor();
      }
      m_idle->start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void PointerHider::hide() {
  if (m_hidden) return;
  m_hidden = true;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}
