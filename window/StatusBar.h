// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QSizeGrip;

namespace zask {

// The status bar along the bottom edge: a time panel of fixed width with its
// text centred, a message panel from there to the right end, and a size grip.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    enum Panel
    {
        TimePanel = 0,
        MessagePanel = 1
    };
    static constexpr int TimePanelWidth = 100;
    static constexpr int DesignHeight = 19;

    explicit StatusBar(QWidget *parent = nullptr);

    void setPanelText(Panel panel, const QString &text);
    QString panelText(Panel panel) const { return m_texts.at(panel); }
    QRect panelRect(Panel panel) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void panelTextChanged(zask::StatusBar::Panel panel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::array<QString, 2> m_texts;
    QSizeGrip *m_sizeGrip;
};

} // namespace zask
