// Movie_Widget: the movie control inside our own windows: an animated
// picture (GIF or WebP, under the movie's file name) looping in a panel,
// scaled by one of the control's two modes. The same control plays into a
// foreign window (a preview host) through the display's Play_Movie.
//
// Made by the manager's pages; GUI thread.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QWidget>

#include <cstdint>
#include <vector>

enum class Movie_Scale {
  Show_All,   // the whole frame, its aspect kept, centred on black
  Exact_Fit,  // the frame stretched over the whole panel
};

// Draws `frame` into a panel of `size` the way `scale` says.
void Paint_Movie_Frame(QPainter& painter, QSize size, const QImage& frame, Movie_Scale scale);

class Movie_Widget : public QWidget {
 public:
  Movie_Widget(QWidget* parent, const std::vector<uint8_t>& movie, Movie_Scale scale);
  // Rewinds and plays; false when the bytes are no movie the control reads.
  bool Play();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QByteArray Bytes_;
  QBuffer Buffer_;
  QMovie Movie_;
  Movie_Scale Scale_;
};
