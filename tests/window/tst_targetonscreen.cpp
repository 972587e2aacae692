#include "TrialWindowHarness.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

// On a real X server: the target must be on the screen the moment it is
// shown, before the event loop has had another turn.
class TargetOnScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownTargetIsOnScreenAtOnce();
};

void TargetOnScreen::shownTargetIsOnScreenAtOnce()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Waiting);

    harness.expireDelay();
    const QImage screen = harness.window.screen()->grabWindow(harness.window.winId()).toImage();
    const QString saved = QDir::current().absoluteFilePath(QStringLiteral("target-on-screen.png"));
    screen.save(saved);
    qInfo("screenshot: %s", qPrintable(saved));

    const qreal ratio = screen.devicePixelRatio();
    const auto pixel = [&](QPoint at) {
        return screen.pixelColor((QPointF(at) * ratio).toPoint());
    };
    const QRect target = harness.target().geometry();
    const QPoint centre = target.center();
    const QColor ground = harness.window.palette().color(QPalette::Highlight);

    QCOMPARE(pixel(centre), QColor(Qt::yellow));
    QCOMPARE(pixel({centre.x(), target.top()}), QColor(Qt::black));
    QCOMPARE(pixel({target.left(), centre.y()}), QColor(Qt::black));
    QCOMPARE(pixel({centre.x(), target.bottom()}), QColor(Qt::black));
    QCOMPARE(pixel({centre.x(), target.top() + 3}), QColor(Qt::yellow));
    // Around the disc, and in the square's corners, the window's ground.
    QCOMPARE(pixel({centre.x(), target.top() - 3}), ground);
    QCOMPARE(pixel(target.topLeft() + QPoint(10, 10)), ground);
    QCOMPARE(pixel({target.right() + 3, centre.y()}), ground);
}

QTEST_MAIN(TargetOnScreen)
#include "tst_targetonscreen.moc"
