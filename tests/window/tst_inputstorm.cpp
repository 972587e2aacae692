// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialWindowHarness.h"

#include "engine/TrialEngine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

#include <random>

using namespace zask;
using namespace zask::test;

namespace {

using EngineState = TrialEngine::State;

// Thousands of presses of every kind, in a random but repeatable order, with
// clears, resizes and delay expiries among them. After every one the window
// must still agree with the engine, and the result table with what was done.
class InputStorm
{
public:
    // Keeps a reference, so the rig must outlive the storm. The same seed gives the same choices
    // with the same standard library.
    explicit InputStorm(TrialWindowHarness &rig, unsigned seed) : m_rig(rig), m_random(seed) {}

    void run(int actions)
    {
        // A failed check does not leave this loop by itself, so the loop asks for it and stops
        // before later actions bury the first fault.
        for (int i = 0; i < actions && !QTest::currentTestFailed(); ++i) {
            const Snapshot before = snapshot();
            const QString action = performOne();
            check(before, action, i);
        }
    }

    // Counts each result added, false starts included; falseStartTrials is the part of them that
    // was marked. The caller reads both after run() to see whether the storm reached enough of the
    // cycle.
    int reactions = 0;
    int falseStartTrials = 0;

private:
    // Plain copies of the values, not references, so the one taken before an action still holds
    // the old counts after it.
    struct Snapshot
    {
        EngineState state;
        std::size_t results;
        int beeps;
    };

    Snapshot snapshot() const
    {
        return {engine().state(), engine().results().size(), m_rig.beeper.beeps};
    }

    const TrialEngine &engine() const { return m_rig.window.engine(); }

    // Gives 0 to below - 1, so below must be at least 1; pick(4) == 0 is true about one time in
    // four.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    // The points are in window coordinates. geometry() is relative to a widget's parent, so this
    // holds only for direct children of the window.
    QPoint placeFor(int which) const
    {
        QWidget &window = m_rig.window;
        switch (which) {
        case 0: // the circle, shown or not
            return m_rig.target().geometry().center();
        case 1: // the message line's strip
            return m_rig.messageLine().geometry().center();
        case 2: // the status bar
            return m_rig.statusBar().geometry().center();
        case 3: // the band, beside the buttons
            return QPoint(window.width() - 20, 10);
        default: // bare surface near the bottom-left corner
            // Held at 0 so that the point does not end up above the window when the status bar
            // sits near the top.
            return QPoint(5, std::max(0, m_rig.statusBar().y() - 5));
        }
    }

    // The widget a press at this point of the window lands on.
    QWidget *receiverAt(QPoint at) const
    {
        // childAt() passes over hidden widgets, so a press where the message line is hidden goes
        // to whatever else lies there, or to the window itself when nothing does.
        QWidget *child = m_rig.window.childAt(at);
        return child ? child : &m_rig.window;
    }

    QString performOne()
    {
        QWidget &window = m_rig.window;
        // Moves the clock by 0 to 399 ms before the action, so measured times vary and may also be
        // zero.
        m_rig.ticks.value += quint32(pick(400));
        static const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_A,      Qt::Key_Return, Qt::Key_Up,
                                       Qt::Key_Tab,   Qt::Key_Alt,    Qt::Key_F10,    Qt::Key_Shift,
                                       Qt::Key_F4,    Qt::Key_Backtab};
        static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                          Qt::ControlModifier, Qt::AltModifier};
        static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                  Qt::BackButton, Qt::ForwardButton};

        // Splits 0 to 99 into weights: 30 for keys, 25 for clicks, 10 for double clicks, 20 for
        // delay expiries, 7 for clears and 8 for resizes. A 64 is a double click, a 65 an expiry.
        const int kind = pick(100);
        if (kind < 30) {
            const Qt::Key key = keys[pick(std::size(keys))];
            const Qt::KeyboardModifiers mods = modifiers[pick(std::size(modifiers))];
            const bool autoRepeat = pick(4) == 0;
            // Built by hand because QTest's key functions cannot mark a press as auto-repeated.
            // sendEvent() returns after the event is handled, so the check that follows sees its
            // effect.
            QKeyEvent press(QEvent::KeyPress, key, mods, QString(), autoRepeat);
            QApplication::sendEvent(&window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods, QString(), autoRepeat);
            QApplication::sendEvent(&window, &release);
            return QStringLiteral("key %1%2").arg(key).arg(autoRepeat ? " repeated" : "");
        }
        if (kind < 55) {
            const Qt::MouseButton button = buttons[pick(std::size(buttons))];
            const QPoint at = placeFor(pick(5));
            QWidget *receiver = receiverAt(at);
            QTest::mouseClick(receiver, button, {}, receiver->mapFrom(&window, at));
            return QStringLiteral("click %1").arg(button);
        }
        if (kind < 65) {
            const QPoint at = placeFor(pick(5));
            QWidget *receiver = receiverAt(at);
            // What the window system sends for a double click: a click, then
            // the second press as a double-click event, then its release.
            const QPoint local = receiver->mapFrom(&window, at);
            QTest::mouseClick(receiver, Qt::LeftButton, {}, local);
            QTest::mouseDClick(receiver, Qt::LeftButton, {}, local);
            QTest::mouseRelease(receiver, Qt::LeftButton, {}, local);
            return QStringLiteral("double click");
        }
        if (kind < 85) {
            // The delay timer can only fire while it runs.
            if (m_rig.state() == TrialWindowHarness::State::Waiting)
                m_rig.expireDelay();
            // Returned even when no delay was running; the action then did nothing, and the check
            // still confirms that window and engine agree.
            return QStringLiteral("delay expiry");
        }
        if (kind < 92) {
            QTest::mouseClick(&m_rig.child<QToolButton>("tbClearResult"), Qt::LeftButton);
            return QStringLiteral("clear");
        }
        window.resize(150 + pick(800), 120 + pick(600));
        // Lets the new size reach the child widgets, since the next action may take its point from
        // their geometry.
        QApplication::processEvents();
        return QStringLiteral("resize");
    }

    void check(const Snapshot &before, const QString &action, int index)
    {
        const Snapshot after = snapshot();
        const QString where = QStringLiteral("action %1 (%2)").arg(index).arg(action);
        // QFAIL returns from this lambda only. The checks after a failed one still run, and run()
        // ends the storm at its next turn.
        const auto fail = [&](const char *what) {
            QFAIL(qPrintable(where + QStringLiteral(": ") + QLatin1String(what)));
        };

        // The window shows exactly the engine's state, one of four.
        if (m_rig.state() != after.state)
            fail("window and engine disagree on the state");
        // The harness reports Waiting as soon as the timer runs, without looking at the target, so
        // the comparison above cannot notice both at once.
        if (m_rig.timer().isActive() && m_rig.target().isShown())
            fail("timer running with the target up");

        // Clearing restarts the numbering but not the trial: one that was started early and then
        // cleared must still end in a marked result, so m_falseStartSinceArming is left as it is.
        if (action == QLatin1String("clear")) {
            if (after.results != 0 || after.state != before.state)
                fail("clearing changed the state or left results");
            m_lastNumber = 0;
            return;
        }

        const int beeps = after.beeps - before.beeps;
        // A false start leaves the trial waiting; a double click may arm and
        // start early in one go.
        if (beeps > 0 && after.state != EngineState::Waiting)
            fail("a beep outside the delay");
        const int presses = action == QLatin1String("double click") ? 2 : 1;
        if (beeps > presses)
            fail("more beeps than presses");
        if (beeps > 0)
            m_falseStartSinceArming = true;

        // Even a double click can add one result at most: with the target up its first press ends
        // the trial and its second arms the next.
        if (after.results < before.results || after.results > before.results + 1)
            fail("a single action added more than one result");
        if (after.results == before.results + 1) {
            if (before.state != EngineState::TargetUp)
                fail("a result without the target up");
            ++reactions;
            const ReactionResult &result = engine().results().back();
            // Compared as unsigned distances, so the sign for a false start plays no part: a start
            // at 5 and a stop at 326 must store 321 either way.
            if (quint32(result.absoluteMilliseconds()) !=
                engine().stopTick() - engine().startTick())
                fail("the stored time is not the measured one");
            // This has to come before the arming step below, which overwrites the mark; after a
            // double click that ends one trial and arms another, the result still belongs to the
            // old one.
            if (result.isFalseStart() != m_falseStartSinceArming)
                fail("the false-start mark does not match the trial");
            if (result.isFalseStart())
                ++falseStartTrials;
            if (int(after.results) != m_lastNumber + 1)
                fail("results are not numbered consecutively");
            m_lastNumber = int(after.results);
            // Skipped when a double click has already armed the next trial, because the line no
            // longer shows the result then. Otherwise a second result of 287 ms must read "your 2.
            // action time is 0.287 sec".
            if (after.state == EngineState::Result &&
                m_rig.messageLine().text() != QStringLiteral("your %1. action time is %2")
                                                  .arg(after.results)
                                                  .arg(m_rig.timePanel()))
                fail("the message line does not show the new result");
        }

        // Waiting after Ready or Result means a new trial. Waiting after TargetUp counts only
        // together with a new result, when a double click did both; Waiting after Waiting is an
        // early press or no change.
        const bool armed =
            (before.state == EngineState::Ready || before.state == EngineState::Result ||
             after.results > before.results) &&
            after.state == EngineState::Waiting;
        if (armed) {
            // A double click may arm and at once start early; that beep
            // belongs to the new trial.
            m_falseStartSinceArming = engine().falseStart();
            if (engine().falseStart() && beeps == 0)
                fail("a new trial starts marked false");
        }
    }

    TrialWindowHarness &m_rig;
    std::mt19937 m_random;
    // Number of the latest result seen, 0 at the start and after a clear; the next result must be
    // one higher.
    int m_lastNumber = 0;
    // The storm's own record of the current trial, raised by each beep it counts, so the engine's
    // mark on a result has something to be held against.
    bool m_falseStartSinceArming = false;
};

} // namespace

// Runs the storm once per seed, each time on a fresh window, and then makes sure that it was worth
// running. The seeds are fixed so that a failing row can be repeated alone.
class InputStormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowSurvivesAStormOfInput_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 2024") << 2024u;
        QTest::newRow("seed 77777") << 77777u;
    }

    void windowSurvivesAStormOfInput()
    {
        QFETCH(unsigned, seed);

        TrialWindowHarness rig;
        QVERIFY(rig.showAndWait());
        // Declared after the rig it refers to, so it is destroyed first.
        InputStorm storm(rig, seed);

        storm.run(5000);
        qInfo("%d reactions, %d of them after a false start", storm.reactions,
              storm.falseStartTrials);

        QVERIFY(rig.window.isVisible());
        // The storm must have reached every part of the cycle to mean anything.
        QVERIFY2(storm.reactions > 50, qPrintable(QString::number(storm.reactions)));
        QVERIFY(storm.falseStartTrials > 5);
        // Strictly more, so at least one result came from a trial without a false start and the
        // mark was checked both ways.
        QVERIFY(storm.reactions > storm.falseStartTrials);
    }
};

QTEST_MAIN(InputStormTest)
#include "tst_inputstorm.moc"
