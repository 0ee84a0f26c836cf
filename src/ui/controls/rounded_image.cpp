#include "ui/controls/rounded_image.h"

#include <QImageReader>
#include <QPainter>

RoundedImage::RoundedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Only bundled images are shown here, so the qrc path is read directly.
    const QString path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                                 : source.toLocalFile();
    // Told the format up front, the reader skips probing every image plugin at start-up.
    QImageReader reader(path, path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "png" : QByteArray());
    reader.setAutoDetectImageFormat(reader.format().isEmpty());
    m_image = reader.read();
    emit sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    // Cover: scale to fill the box, crop what overflows, keep the centre.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    // The rounded shape is filled with the image rather than clipped to: a clip path has hard
    // edges, an antialiased fill does not.
    QBrush brush(m_image);
    QTransform transform;
    transform.translate(target.x(), target.y());
    transform.scale(target.width() / m_image.width(), target.height() / m_image.height());
    brush.setTransform(transform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(box, m_radius, m_radius);
}
