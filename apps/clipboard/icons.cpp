/*
 * Draws the loudspeaker with vector shapes instead of loading image files, so one routine serves
 * all sizes, and bundles three of them into an icon.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>

QPixmap AppletPixmap(AppletIcon kind, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes are laid out on a 32 by 32 grid and scaled: size 16 gives a factor of 0.5, size 64
  // a factor of 2.
  p.scale(size / 32.0, size / 32.0);
  const QColor colour = kind == AppletIcon::Speaking ? QColor(0x2e, 0x9e, 0x48)
                        : kind == AppletIcon::Paused ? QColor(0xe0, 0x9a, 0x1a)
                                                     : QColor(0x70, 0x70, 0x78);
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(colour);
  QPainterPath speaker;
  speaker.moveTo(4, 12);
  speaker.lineTo(10, 12);
  speaker.lineTo(18, 5);
  speaker.lineTo(18, 27);
  speaker.lineTo(10, 20);
  speaker.lineTo(4, 20);
  speaker.closeSubpath();
  p.drawPath(speaker);
  p.setBrush(Qt::NoBrush);
  if (kind == AppletIcon::Paused) {
    p.setPen(QPen(colour.darker(150), 3));
    p.drawLine(23, 10, 23, 22);
    p.drawLine(28, 10, 28, 22);
  } else {
    p.setPen(QPen(kind == AppletIcon::Speaking ? colour.darker(130) : QColor(0xa0, 0xa0, 0xa8), 2));
    // Qt counts arc angles in sixteenths of a degree; from -60 through 120 degrees gives a wave
    // opening to the right.
    p.drawArc(QRectF(14, 10, 10, 12), -60 * 16, 120 * 16);
    p.drawArc(QRectF(12, 6, 18, 20), -60 * 16, 120 * 16);
  }
  return pixmap;
}

QIcon AppletQIcon(AppletIcon kind) {
  QIcon icon;
  icon.addPixmap(AppletPixmap(kind, 16));
  icon.addPixmap(AppletPixmap(kind, 32));
  icon.addPixmap(AppletPixmap(kind, 64));
  return icon;
}
