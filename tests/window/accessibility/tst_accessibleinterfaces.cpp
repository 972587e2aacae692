// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialWindowHarness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTextInterface>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>
#include <vector>

using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

namespace {

// One accessibility update as the bridge would have had it, with the name its
// object had when it was sent.
struct Update
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    bool targetDrawn;
};

std::vector<Update> updates;
const zask::TargetShape *watchedTarget = nullptr;

void recordUpdate(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    QString name = iface->text(QAccessible::Name);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        name = static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#endif
    updates.push_back(
        {event->type(), iface->role(), name, watchedTarget && watchedTarget->isShown()});
}

// How a reader is told an announcement: from Qt 6.8 an announcement event,
// before it a notification shown.
constexpr QAccessible::Event announcementEvent =
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessible::Announcement;
#else
    QAccessible::ObjectShow;
#endif

// What the announcements and the target told a reader, in order.
QStringList told()
{
    QStringList lines;
    for (const Update &update : updates) {
        if (update.role == QAccessible::Notification && update.type == announcementEvent)
            lines << update.name;
        if (update.role == QAccessible::Graphic && update.type == QAccessible::ObjectShow)
            lines << QStringLiteral("<target shown>");
        if (update.role == QAccessible::Graphic && update.type == QAccessible::ObjectHide)
            lines << QStringLiteral("<target hidden>");
    }
    return lines;
}

int ownUpdates()
{
    int count = 0;
    for (const Update &update : updates)
        count += update.role == QAccessible::Notification || update.role == QAccessible::Graphic;
    return count;
}

QAccessibleInterface *accessible(QObject &object)
{
    return QAccessible::queryAccessibleInterface(&object);
}

// The child of an interface with the given role, the n-th of them.
QAccessibleInterface *childWithRole(QAccessibleInterface *parent, QAccessible::Role role,
                                    int nth = 0)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (child && child->role() == role && nth-- == 0)
            return child;
    }
    return nullptr;
}

QString wholeText(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

} // namespace

class AccessibleInterfacesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void componentsHaveTheirRolesAndNames_data();
    void componentsHaveTheirRolesAndNames();
    void everyChildKnowsItsPlace();
    void statusPanelsAndMessageLineReadAsText();
    void targetIsVisibleOnlyWhileDrawn_data();
    void targetIsVisibleOnlyWhileDrawn();
    void trialIsAnnouncedAsItHappens();
    void nothingIsSentInsideTheTimedHandlers();
    void clearButtonPressedByItsAction();
    void exportIsAnnounced();
    void panelChangesAreNamed();

private:
    std::unique_ptr<TrialWindowHarness> m_harness;
};

void AccessibleInterfacesTest::initTestCase()
{
    // Every update comes to the handler, as it would to the bridge to the
    // accessibility bus. Qt drops updates while no reader is about, and only
    // the platform can say one is; Qt's own tests switch it on the same way.
    QAccessible::installUpdateHandler(&recordUpdate);
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibleInterfacesTest::init()
{
    m_harness = std::make_unique<TrialWindowHarness>();
    watchedTarget = &m_harness->target();
    QVERIFY(m_harness->showAndWait());
    // The start text is announced as well; each test begins after it.
    QTRY_VERIFY(!told().isEmpty());
    updates.clear();
}

void AccessibleInterfacesTest::componentsHaveTheirRolesAndNames_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("window") << QString() << QAccessible::Window << QStringLiteral("Orvelan");
    QTest::newRow("target") << QStringLiteral("Shape1") << QAccessible::Graphic
                            << QStringLiteral("target");
    QTest::newRow("message line") << QStringLiteral("LblTimeCount") << QAccessible::StaticText
                                  << QStringLiteral("Press any key to start!");
    QTest::newRow("toolbar") << QStringLiteral("ToolBar1") << QAccessible::ToolBar
                             << QStringLiteral("ToolBar1");
    QTest::newRow("export button") << QStringLiteral("tbExport") << QAccessible::PushButton
                                   << QStringLiteral("export results to MS-Excel");
    QTest::newRow("clear button") << QStringLiteral("tbClearResult") << QAccessible::PushButton
                                  << QStringLiteral("clear shooting results");
    QTest::newRow("status bar") << QStringLiteral("StatusBar1") << QAccessible::StatusBar
                                << QString();
}

void AccessibleInterfacesTest::componentsHaveTheirRolesAndNames()
{
    QFETCH(QString, component);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    QObject *object = component.isEmpty() ? &m_harness->window
                                          : m_harness->window.findChild<QObject *>(component);
    QVERIFY(object);
    QAccessibleInterface *iface = accessible(*object);
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void AccessibleInterfacesTest::everyChildKnowsItsPlace()
{
    // A reader walks the tree both ways; a child that names another parent,
    // or that its parent cannot find, falls out of the tree.
    std::vector<QAccessibleInterface *> pending{accessible(m_harness->window)};
    int visited = 0;
    while (!pending.empty()) {
        QAccessibleInterface *parent = pending.back();
        pending.pop_back();
        ++visited;
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface *child = parent->child(i);
            QVERIFY2(
                child,
                qPrintable(
                    QStringLiteral("child %1 of %2").arg(i).arg(parent->text(QAccessible::Name))));
            QCOMPARE(child->parent(), parent);
            QCOMPARE(parent->indexOfChild(child), i);
            pending.push_back(child);
        }
    }
    // The window; its target, message line, band, status bar, two scroll
    // bars and four notifications; the toolbar in the band and its two
    // buttons; the bar's two panels and size grip.
    QCOMPARE(visited, 1 + 10 + 1 + 2 + 3);
    QVERIFY(childWithRole(accessible(m_harness->window), QAccessible::Notification));
}

void AccessibleInterfacesTest::statusPanelsAndMessageLineReadAsText()
{
    m_harness->enter(State::Result);
    QAccessibleInterface *bar = accessible(m_harness->statusBar());
    QAccessibleInterface *timePanel = childWithRole(bar, QAccessible::StaticText, 0);
    QAccessibleInterface *messagePanel = childWithRole(bar, QAccessible::StaticText, 1);
    QVERIFY(timePanel && messagePanel);

    QCOMPARE(timePanel->text(QAccessible::Name), QStringLiteral("0.321 sec"));
    QCOMPARE(wholeText(timePanel), QStringLiteral("0.321 sec"));
    QCOMPARE(messagePanel->text(QAccessible::Name), QStringLiteral("press any key"));
    QCOMPARE(wholeText(messagePanel), QStringLiteral("press any key"));

    QAccessibleInterface *line = accessible(m_harness->messageLine());
    QCOMPARE(wholeText(line), QStringLiteral("your 1. action time is 0.321 sec"));
    // By words, as a reader reads on.
    int start = -1;
    int end = -1;
    QCOMPARE(line->textInterface()->textAtOffset(5, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("1"));
    QCOMPARE(line->textInterface()->text(start, -1), QStringLiteral("1. action time is 0.321 sec"));

    // The panels lie where the bar draws them.
    const QRect panel = m_harness->statusBar().panelRect(zask::StatusBar::MessagePanel);
    QCOMPARE(messagePanel->rect(),
             QRect(m_harness->statusBar().mapToGlobal(panel.topLeft()), panel.size()));
}

void AccessibleInterfacesTest::targetIsVisibleOnlyWhileDrawn_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("visible");

    QTest::newRow("ready") << State::Ready << false;
    QTest::newRow("waiting") << State::Waiting << false;
    QTest::newRow("target up") << State::TargetUp << true;
    QTest::newRow("result") << State::Result << true;
}

void AccessibleInterfacesTest::targetIsVisibleOnlyWhileDrawn()
{
    QFETCH(State, state);
    QFETCH(bool, visible);

    m_harness->enter(state);
    QCOMPARE(m_harness->state(), state);
    QAccessibleInterface *target = accessible(m_harness->target());
    QCOMPARE(!target->state().invisible, visible);
    QCOMPARE(target->text(QAccessible::Name), QStringLiteral("target"));
}

void AccessibleInterfacesTest::trialIsAnnouncedAsItHappens()
{
    TrialWindowHarness &harness = *m_harness;
    QTest::keyClick(&harness.window, Qt::Key_Space);
    QTRY_COMPARE(told(), QStringList{QStringLiteral("shooter set.. !")});

    QTest::keyClick(&harness.window, Qt::Key_Space);
    QTRY_COMPARE(told().size(), 2);
    QCOMPARE(told().last(), QStringLiteral("earlier"));
    QCOMPARE(harness.beeper.beeps, 1);

    harness.ticks.value += 5;
    harness.expireDelay();
    QTRY_COMPARE(told().size(), 4);
    QCOMPARE(told().mid(2),
             (QStringList{QStringLiteral("<target shown>"), QStringLiteral("Zask!")}));

    harness.ticks.value += 250;
    QTest::keyClick(&harness.window, Qt::Key_Space);
    QTRY_COMPARE(told().size(), 5);
    QCOMPARE(told().last(), QStringLiteral("your 1. action time is -0.250 sec\npress any key"));

    // The next trial takes the target away first.
    QTest::keyClick(&harness.window, Qt::Key_Space);
    QTRY_COMPARE(told().size(), 7);
    QCOMPARE(told().mid(5),
             (QStringList{QStringLiteral("<target hidden>"), QStringLiteral("shooter set.. !")}));

    // A reader that asks afterwards finds the last announcement shown, and
    // one that lags behind still finds the earlier ones as they were said.
    QStringList shown;
    QStringList kept;
    for (int nth = 0; QAccessibleInterface *notification =
                          childWithRole(accessible(harness.window), QAccessible::Notification, nth);
         ++nth) {
        (notification->state().invisible ? kept : shown) << notification->text(QAccessible::Name);
    }
    QCOMPARE(shown, QStringList{QStringLiteral("shooter set.. !")});
    QVERIFY(kept.contains(QStringLiteral("Zask!")));
    QVERIFY(kept.contains(QStringLiteral("your 1. action time is -0.250 sec\npress any key")));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Said once: a reader speaks a notification shown as well.
    for (const Update &update : updates)
        QVERIFY(update.role != QAccessible::Notification || update.type != QAccessible::ObjectShow);
#endif
}

void AccessibleInterfacesTest::nothingIsSentInsideTheTimedHandlers()
{
    TrialWindowHarness &harness = *m_harness;
    harness.enter(State::Waiting);
    QTRY_COMPARE(told().size(), 1);
    updates.clear();

    // The target comes up: nothing of ours while the handler runs, so
    // nothing between the start tick and the drawing; afterwards the target
    // is told as drawn.
    harness.ticks.value += 5;
    harness.expireDelay();
    QCOMPARE(ownUpdates(), 0);
    QTRY_COMPARE(told().size(), 2);
    for (const Update &update : updates) {
        if (update.role == QAccessible::Graphic)
            QVERIFY(update.targetDrawn);
    }
    updates.clear();

    // The reaction: nothing of ours before its stop tick.
    harness.ticks.value += 200;
    QTest::keyClick(&harness.window, Qt::Key_Space);
    QCOMPARE(ownUpdates(), 0);
    QTRY_COMPARE(told().size(), 1);
    QCOMPARE(harness.window.engine().results().back().signedMilliseconds(), 200);
}

void AccessibleInterfacesTest::clearButtonPressedByItsAction()
{
    TrialWindowHarness &harness = *m_harness;
    harness.enter(State::Result);
    QTRY_COMPARE(harness.window.engine().results().size(), std::size_t(1));
    QTRY_VERIFY(!told().isEmpty());
    updates.clear();

    auto &button = harness.child<QToolButton>("tbClearResult");
    QSignalSpy clicked(&button, &QToolButton::clicked);
    QAccessibleActionInterface *actions = accessible(button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());

    QTRY_COMPARE(clicked.count(), 1);
    QVERIFY(harness.window.engine().results().empty());
    QCOMPARE(wholeText(accessible(harness.messageLine())), QString());
    QTRY_COMPARE(told(), QStringList{QStringLiteral("result table clean")});
}

void AccessibleInterfacesTest::exportIsAnnounced()
{
    // The export's own text, through the window's message panel as the
    // export writes it; the export itself is tested elsewhere.
    m_harness->window.setMessagePanelText(QStringLiteral("result table exported"));
    QTRY_COMPARE(told(), QStringList{QStringLiteral("result table exported")});
}

void AccessibleInterfacesTest::panelChangesAreNamed()
{
    // The bar's interface exists once a reader has looked at it.
    QAccessibleInterface *messagePanel =
        childWithRole(accessible(m_harness->statusBar()), QAccessible::StaticText, 1);
    QVERIFY(messagePanel);
    m_harness->enter(State::Waiting);
    QTRY_VERIFY(std::any_of(updates.begin(), updates.end(), [](const Update &update) {
        return update.type == QAccessible::NameChanged && update.role == QAccessible::StaticText &&
               update.name == QStringLiteral("shooter set.. !");
    }));
}

QTEST_MAIN(AccessibleInterfacesTest)
#include "tst_accessibleinterfaces.moc"
