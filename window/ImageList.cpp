// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImageList.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <stdexcept>

namespace zask {

ImageList::ImageList(QSize size, const QStringList &svgFiles)
{
    m_icons.reserve(static_cast<std::size_t>(svgFiles.size()));
    for (const QString &file : svgFiles)
        m_icons.push_back(renderIcon(file, {size}));
}

QIcon ImageList::renderIcon(const QString &svgFile, const QList<QSize> &sizes)
{
    // Rendered here rather than left to Qt's SVG image plugin, so a missing
    // plugin cannot leave the buttons blank without a word.
    QSvgRenderer renderer(svgFile);
    if (!renderer.isValid())
        throw std::runtime_error("cannot read the picture " + svgFile.toStdString());
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QIcon icon;
    for (const QSize &size : sizes) {
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zask
