/*
 * Plays animated picture bytes with QMovie from an in-memory QBuffer and repaints the widget on
 * each frame change. Paint_Movie_Frame draws the current frame on black, either stretched over the
 * panel or fitted with its aspect kept.
 */
#include "platform/Movie_Widget.h"

void Paint_Movie_Frame(QPainter& painter, QSize size, const QImage& frame, Movie_Scale scale) {
  // The black fill shows in the bars around a fitted frame, and is all that shows before the first
  // frame.
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
  if (frame.isNull()) return;
  if (scale == Movie_Scale::Exact_Fit) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), frame);
    return;
  }
  // A 320 x 240 frame in an 800 x 400 panel is fitted to 533 x 400 and drawn at x 133, y 0.
  const QSize fitted = frame.size().scaled(size, Qt::KeepAspectRatio);
  painter.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                    frame);
}

Movie_Widget::Movie_Widget(QWidget* parent, const std::vector<uint8_t>& movie, Movie_Scale scale)
    : QWidget(parent),
      Bytes_(reinterpret_cast<const char*>(movie.data()), static_cast<qsizetype>(movie.size())),
      Scale_(scale) {
  // Bytes_, Buffer_ and Movie_ are built in that declaration order, so each already exists when
  // the next is pointed at it.
  Buffer_.setData(Bytes_);
  Buffer_.open(QIODevice::ReadOnly);
  Movie_.setDevice(&Buffer_);
  QObject::connect(&Movie_, &QMovie::frameChanged, this, [this](int) { update(); });
}

bool Movie_Widget::Play() {
  if (!Movie_.isValid()) return false;
  Movie_.stop();
  Movie_.jumpToFrame(0);
  Movie_.start();
  // A movie that stops at once, such as a single frame, still counts as played once it has a
  // frame.
  return Movie_.state() == QMovie::Running || !Movie_.currentImage().isNull();
}

void Movie_Widget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint_Movie_Frame(painter, size(), Movie_.currentImage(), Scale_);
}
