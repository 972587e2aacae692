#pragma once

#include <QWidget>

namespace zask {

// The target: a yellow disc with a thin black rim, as large as fits its square.
// Presses on it are left to the window beneath, which treats them like
// presses on its bare surface.
class TargetShape : public QWidget
{
    Q_OBJECT

public:
    explicit TargetShape(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zask
