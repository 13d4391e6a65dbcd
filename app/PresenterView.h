// The presenter view: the picture alone on a black screen, enlarged by the
// largest whole factor that fits, each pixel a sharp block, with a caption
// (the calculator's name, "Live" during a live view) in a corner. Shown full
// screen on a monitor, for a projector in front of a class; Esc or F11
// leaves it.
#pragma once

#include <functional>

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QScreen;

namespace lumigrab {

class PresenterView : public QWidget {
 public:
  // A window of its own, drawing what picture() gives each time it is
  // painted; call update() when that has changed.
  explicit PresenterView(std::function<const QImage&()> picture, QWidget* parent = nullptr);

  // Fills screen with the view.
  void ShowOn(QScreen* screen);

  // The largest whole factor at which picture fits size; at least 1.
  static int FactorFor(QSize picture, QSize size);
  // Where the picture is drawn: centred, at FactorFor the view's size.
  QRect PictureRect() const;

  // The text in the corner, asked for each time the view is painted.
  std::function<QString()> caption;
  // Called when the view closes: Esc, F11 or the window system's close.
  std::function<void()> left;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<const QImage&()> picture_;
};

}  // namespace lumigrab
