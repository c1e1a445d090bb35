#pragma once

#include <QGraphicsView>

class QGraphicsProxyWidget;
class QTimer;

// The board drawn at any size: the window widget lives in a graphics scene and the view scales it
// uniformly to fit, centred, keeping its proportions. The board is painted at the scale, not stretched
// as a picture, so text and lines stay sharp; clicks and keys reach it through the scene. The view
// follows the board's size as its layout switches between team and individual.
//
// The board stays its owner's. Closing the board closes the view; closing the view closes the board
// first and stays open when the board refuses.
class ScaledView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit ScaledView(QWidget* board, QWidget* parent = nullptr);  // `board`: a hidden window widget
  ~ScaledView() override;

  QGraphicsProxyWidget* proxy() const { return m_proxy; }
  double scale() const;  // view pixels per board pixel

  // Full screen on the view's screen, or back to the window it was. Also without a window manager (a
  // board started straight on X), where nobody else would size the window to the screen.
  void setFullScreen(bool on);
  void toggleFullScreen() { setFullScreen(!isFullScreen()); }  // F11

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fit();

  QWidget* m_board;
  QGraphicsProxyWidget* m_proxy;
  QRect m_windowed;  // the window's place before it went full screen
};

// Hides the mouse pointer over the program's windows while the mouse stays still for `idleMs`; any
// movement brings it back.
class PointerHider : public QObject {
  Q_OBJECT

 public:
  explicit PointerHider(int idleMs = 3000, QObject* parent = nullptr);
  ~PointerHider() override;
  bool hidden() const { return m_hidden; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hide();

  QTimer* m_idle;
  bool m_hidden = false;
};
