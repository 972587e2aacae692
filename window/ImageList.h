// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QSize>
#include <QStringList>

#include <vector>

namespace zask {

// A row of same-sized pictures drawn from SVG files, picked by index.
class ImageList
{
public:
    // Throws std::runtime_error when a file cannot be read as SVG.
    ImageList(QSize size, const QStringList &svgFiles);

    QIcon icon(int index) const { return m_icons.at(static_cast<std::size_t>(index)); }

    // The picture at each of the given sizes, sharp on screens of any density.
    static QIcon renderIcon(const QString &svgFile, const QList<QSize> &sizes);

private:
    std::vector<QIcon> m_icons;
};

} // namespace zask
