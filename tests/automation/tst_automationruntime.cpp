// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingServer.h"

#include "automation/Automation.h"
#include "automation/AutomationThread.h"
#include "automation/ClassRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace zask::automation;
using zask::test::RecordingServer;

namespace {

// The recording server offers no such interface, so asking for it makes creation end in
// E_NOINTERFACE after the class itself was found.
const IID someOtherInterface{0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Runs a function on a thread of its own, which starts outside automation.
template <typename Function> void onFreshThread(Function function)
{
    // Joining before the return keeps the caller's locals alive while the function uses them by
    // reference, and lets the caller read what the thread wrote without a lock.
    std::thread thread(function);
    thread.join();
}

// Writes the registry entries the tests look up. QVERIFY returns from the function it stands in,
// so this one has to return void, and a failed open ends only this helper, not the test that
// called it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class AutomationRuntimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void initialisation_isCountedPerThread();
    void calls_failOnThreadNotInitialised();
    void automationThread_uninitialisesOnlyWhatItInitialised();
    void programRegistry_liesBesideTheExecutable();
    void registeredClass_isCreatedFromItsModule();
    void creation_reportsWhyItFailed_data();
    void creation_reportsWhyItFailed();
    void progIdsThatLeaveTheRegistry_areNotRegistered_data();
    void progIdsThatLeaveTheRegistry_areNotRegistered();
    void aggregation_isRefused();

private:
    // Holds the registries the tests make. Each is a directory of its own beneath this one, and
    // all go when the test object does.
    QTemporaryDir m_scratch;
};

void AutomationRuntimeTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
}

// Puts the test's thread into automation before each test and each data row. S_OK rather than
// S_FALSE shows that the count was at zero, so the row before left nothing initialised.
void AutomationRuntimeTest::init()
{
    QCOMPARE(CoInitialize(nullptr), S_OK);
    RecordingServer::instance().reset();
    ClassRegistry::useDirectoryForTests(RECORDING_REGISTRY);
}

// Balances init() and then checks for leaks: every object a test created must have been released
// and every string freed by now. A test that keeps one reference fails here, even if its own
// checks passed.
void AutomationRuntimeTest::cleanup()
{
    CoUninitialize();
    ClassRegistry::useDirectoryForTests({});
    QCOMPARE(DispatchObject::liveObjectCount(), 0);
    QCOMPARE(liveStringCount(), 0);
}

// The calls nest: init() made the first, so the second answers S_FALSE, and taking that one back
// leaves the count at one. The lookup then still works here, while a thread that never called
// CoInitialize is refused.
void AutomationRuntimeTest::initialisation_isCountedPerThread()
{
    QCOMPARE(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CLSID clsid;
    QCOMPARE(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);

    // Starts as S_OK so that the expected error can only have come from the lookup on the other
    // thread.
    HRESULT elsewhere = S_OK;
    onFreshThread([&] {
        CLSID other;
        elsewhere = CLSIDFromProgID(u"Excel.Application", &other);
    });
    QCOMPARE(elsewhere, CO_E_NOTINITIALIZED);
}

// Gathers the statuses on a fresh thread and compares them back on the test's own, since a
// QCOMPARE on the other thread would return only from the lambda.
void AutomationRuntimeTest::calls_failOnThreadNotInitialised()
{
    HRESULT lookup = S_OK;
    HRESULT creation = S_OK;
    HRESULT reserved = S_OK;
    // Starts out pointing at itself, so the null found afterwards proves that a refused creation
    // clears the caller's pointer rather than leaving it as it was.
    void *object = &object;
    onFreshThread([&] {
        CLSID clsid;
        lookup = CLSIDFromProgID(u"Excel.Application", &clsid);
        creation = CoCreateInstance(RecordingServer::clsid, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IDispatch, &object);
        int notNull = 0;
        // The parameter is reserved and must be null. This call is refused, so it leaves no
        // initialisation behind that would need undoing.
        reserved = CoInitialize(&notNull);
    });
    QCOMPARE(lookup, CO_E_NOTINITIALIZED);
    QCOMPARE(creation, CO_E_NOTINITIALIZED);
    QCOMPARE(object, nullptr);
    QCOMPARE(reserved, E_INVALIDARG);
}

// AutomationThread initialises in its constructor and undoes that in its destructor. Its block
// ends between the two lookups, so the first succeeds and the second finds the thread outside
// automation again.
void AutomationRuntimeTest::automationThread_uninitialisesOnlyWhatItInitialised()
{
    bool initialised = false;
    HRESULT inside = E_FAIL;
    HRESULT after = S_OK;
    onFreshThread([&] {
        CLSID clsid;
        {
            zask::AutomationThread automation;
            initialised = automation.initialized();
            inside = CLSIDFromProgID(u"Excel.Application", &clsid);
        }
        after = CLSIDFromProgID(u"Excel.Application", &clsid);
    });
    QVERIFY(initialised);
    QCOMPARE(inside, S_OK);
    QCOMPARE(after, CO_E_NOTINITIALIZED);

    // This thread is already in automation: the nested one balances its own.
    {
        zask::AutomationThread nested;
        QVERIFY(nested.initialized());
    }
    CLSID clsid;
    // The lookup works only if the nested object took back its own initialisation and not the one
    // init() made.
    QCOMPARE(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
}

// With no directory set for tests, the registry is found from the running executable: a program in
// /a/bin looks in /a/lib/zask/automation.
void AutomationRuntimeTest::programRegistry_liesBesideTheExecutable()
{
    ClassRegistry::useDirectoryForTests({});
    // The link names the running program's real file, whatever the working directory or the way it
    // was started.
    const QString executableDir = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
    // cleanPath resolves the ".." in the text, so the comparison also requires directory() to
    // return a path without it.
    QCOMPARE(QString::fromStdString(ClassRegistry::directory().string()),
             QDir::cleanPath(executableDir + "/../lib/zask/automation"));
    // The tests' build directory has no registry of its own, so nothing is
    // registered for them unless they say so.
    CLSID clsid;
    QCOMPARE(CLSIDFromProgID(u"Excel.Application", &clsid), REGDB_E_CLASSNOTREG);
}

// Follows the whole path from program identifier to class identifier to object, then checks from
// the server's log that one object was made and that a single Release ended it.
void AutomationRuntimeTest::registeredClass_isCreatedFromItsModule()
{
    CLSID clsid;
    QCOMPARE(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
    QVERIFY(clsid == RecordingServer::clsid);

    void *object = nullptr;
    // Either kind of server will do when both bits are set; the rows of
    // creation_reportsWhyItFailed try the bits one at a time.
    QCOMPARE(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, &object),
             S_OK);
    QVERIFY(object);
    QCOMPARE(DispatchObject::liveObjectCount(), 1);
    auto *application = static_cast<IDispatch *>(object);
    QCOMPARE(application->Release(), 0u);
    // init() resets the server before each test, so the log holds only what this test caused.
    const std::vector<std::string> expected = {"create Application#1", "Application#1 Release 0"};
    QCOMPARE(RecordingServer::instance().log(), expected);
}

// Each row gives the registry entry's text, the server kinds asked for, whether the interface is
// one the server has, the error the server is told to raise, and the status expected. An entry
// that can't be used counts as not registered; a usable one whose module fails to load or lacks
// its entry point has an error of its own.
void AutomationRuntimeTest::creation_reportsWhyItFailed_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<uint>("context");
    QTest::addColumn<bool>("knownInterface");
    QTest::addColumn<HRESULT>("creationFault");
    QTest::addColumn<HRESULT>("status");

    const QByteArray clsid = "clsid={5A61736B-7265-636F-7264-696E67000001}\n";
    const QByteArray server = "module=" RECORDING_SERVER_MODULE "\n";
    const uint both = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

    QTest::newRow("registered") << clsid + server << both << true << S_OK << S_OK;
    QTest::newRow("no entry") << QByteArray() << both << true << S_OK << REGDB_E_CLASSNOTREG;
    QTest::newRow("malformed class identifier")
        << "clsid={not-a-guid}\n" + server << both << true << S_OK << REGDB_E_CLASSNOTREG;
    QTest::newRow("no module") << clsid << both << true << S_OK << REGDB_E_CLASSNOTREG;
    // A relative module name may not contain a directory, neither below the registry nor above it.
    // Both this row and the next end as not registered, before any loading error.
    QTest::newRow("module in a subdirectory") << clsid + "module=sub/librecordingserver.so\n"
                                              << both << true << S_OK << REGDB_E_CLASSNOTREG;
    QTest::newRow("module above the registry") << clsid + "module=../librecordingserver.so\n"
                                               << both << true << S_OK << REGDB_E_CLASSNOTREG;
    // An absolute path is accepted as an entry, so here the failure is that of loading the module:
    // CO_E_DLLNOTFOUND instead of REGDB_E_CLASSNOTREG.
    QTest::newRow("module missing") << clsid + "module=/nonexistent/libnothing.so\n"
                                    << both << true << S_OK << CO_E_DLLNOTFOUND;
    QTest::newRow("module without entry point") << clsid + "module=" MODULE_WITHOUT_ENTRY_POINT "\n"
                                                << both << true << S_OK << CO_E_ERRORINDLL;
    // An entry without a "server=" line stands for an in-process server, so a request for a local
    // one alone doesn't match it.
    QTest::newRow("in-process server asked for out of process")
        << clsid + server << uint(CLSCTX_LOCAL_SERVER) << true << S_OK << REGDB_E_CLASSNOTREG;
    QTest::newRow("local server asked for in process")
        << clsid + server + "server=local\n"
        << uint(CLSCTX_INPROC_SERVER) << true << S_OK << REGDB_E_CLASSNOTREG;
    // The module is the same as in the first row; only the "server=local" line decides which
    // context bit reaches it.
    QTest::newRow("local server asked for out of process")
        << clsid + server + "server=local\n"
        << uint(CLSCTX_LOCAL_SERVER) << true << S_OK << S_OK;
    QTest::newRow("server refuses")
        << clsid + server << both << true << E_OUTOFMEMORY << E_OUTOFMEMORY;
    QTest::newRow("interface not offered")
        << clsid + server << both << false << S_OK << E_NOINTERFACE;
}

// Builds a registry for the row and runs lookup and creation as a client would. The first failure
// is the result, so a row doesn't say which of the two calls reported it.
void AutomationRuntimeTest::creation_reportsWhyItFailed()
{
    QFETCH(QByteArray, entry);
    QFETCH(uint, context);
    QFETCH(bool, knownInterface);
    QFETCH(HRESULT, creationFault);
    QFETCH(HRESULT, status);

    QTemporaryDir registry(m_scratch.filePath("registry-XXXXXX"));
    // An empty entry means no file at all, which is what the "no entry" row needs; an empty file
    // would be a different case.
    if (!entry.isEmpty())
        writeFile(registry.filePath("Excel.Application.server"), entry);
    ClassRegistry::useDirectoryForTests(registry.path().toStdString());
    if (FAILED(creationFault))
        RecordingServer::instance().failCreation(creationFault);

    CLSID clsid;
    HRESULT result = CLSIDFromProgID(u"Excel.Application", &clsid);
    void *object = nullptr;
    if (SUCCEEDED(result))
        result = CoCreateInstance(clsid, nullptr, context,
                                  knownInterface ? IID_IDispatch : someOtherInterface, &object);
    QCOMPARE(result, status);
    // The pointer must be set exactly when creation succeeds, so a caller may test either one.
    QCOMPARE(object != nullptr, SUCCEEDED(status));
    // Drops the one reference creation gave out, without which cleanup() would count a live
    // object.
    if (object)
        static_cast<IDispatch *>(object)->Release();
}

// Tells two refusals apart: a name that is well formed but leads out of the registry or to a
// hidden file is simply not registered, while an empty or non-ASCII one is not a program
// identifier at all and gives CO_E_CLASSSTRING.
void AutomationRuntimeTest::progIdsThatLeaveTheRegistry_areNotRegistered_data()
{
    QTest::addColumn<QString>("progId");
    QTest::addColumn<HRESULT>("status");
    QTest::newRow("parent directory") << "../Outside" << REGDB_E_CLASSNOTREG;
    QTest::newRow("absolute") << "/tmp/Outside" << REGDB_E_CLASSNOTREG;
    QTest::newRow("hidden") << ".Outside" << REGDB_E_CLASSNOTREG;
    QTest::newRow("empty") << "" << CO_E_CLASSSTRING;
    QTest::newRow("not ascii") << QString::fromUtf8("Excel.Applicati\xC3\xB6n") << CO_E_CLASSSTRING;
}

// Places complete, valid entries where "../Outside" and ".Outside" would lead if the name were
// just joined to the directory. A lookup that followed either would return S_OK, so the refusal is
// due to the name and not to a missing file.
void AutomationRuntimeTest::progIdsThatLeaveTheRegistry_areNotRegistered()
{
    QFETCH(QString, progId);
    QFETCH(HRESULT, status);

    // A valid entry beside the registry, one step outside it.
    QTemporaryDir outer(m_scratch.filePath("outer-XXXXXX"));
    QVERIFY(QDir(outer.path()).mkdir("registry"));
    writeFile(outer.filePath("Outside.server"),
              "clsid={5A61736B-7265-636F-7264-696E67000001}\nmodule=" RECORDING_SERVER_MODULE "\n");
    writeFile(outer.filePath("registry/.Outside.server"),
              "clsid={5A61736B-7265-636F-7264-696E67000001}\nmodule=" RECORDING_SERVER_MODULE "\n");
    ClassRegistry::useDirectoryForTests(outer.filePath("registry").toStdString());

    CLSID clsid;
    // utf16() returns zero-terminated text that belongs to progId, so the pointer stays valid for
    // the length of the call.
    QCOMPARE(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid), status);
}

// Passes a real object as the outer one, so the refusal is about aggregation and not about a bad
// pointer. The outer object keeps its one reference and is released here.
void AutomationRuntimeTest::aggregation_isRefused()
{
    auto outerObject = [] {
        void *object = nullptr;
        CoCreateInstance(RecordingServer::clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                         &object);
        return static_cast<IUnknown *>(object);
    }();
    QVERIFY(outerObject);
    void *object = nullptr;
    QCOMPARE(CoCreateInstance(RecordingServer::clsid, outerObject, CLSCTX_INPROC_SERVER,
                              IID_IDispatch, &object),
             CLASS_E_NOAGGREGATION);
    QCOMPARE(object, nullptr);
    outerObject->Release();
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(AutomationRuntimeTest)
#include "tst_automationruntime.moc"
