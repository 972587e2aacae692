// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automation/Automation.h"

#include <QTest>

using namespace zask::automation;

namespace {

// An object whose only business is to be counted.
class CountedObject : public DispatchObject
{
public:
    // This method and Invoke only answer with an error, and no test here calls them. What the
    // tests do use (the reference count, QueryInterface and the live count) comes from
    // DispatchObject.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                   UINT *) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

} // namespace

class AutomationValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guidText_roundTrips_data();
    void guidText_roundTrips();
    void guidText_rejectsMalformed_data();
    void guidText_rejectsMalformed();
    void bstr_carriesLengthPrefixAndTerminator();
    void bstr_convertsUtf8BothWays_data();
    void bstr_convertsUtf8BothWays();
    void bstr_keepsEmbeddedZeros();
    void bstr_countsLiveStrings();
    void variantClear_freesStringAndReleasesObject();
    void dispatchObject_answersItsInterfacesOnly();
    void systemMessage_hasTextForEveryStatusTheLayerUses_data();
    void systemMessage_hasTextForEveryStatusTheLayerUses();
    void systemMessage_isEmptyForUnknownStatus();
};

// Pairs a text with the form it must come back in. The second row shows that lower-case digits are
// read but written as capitals: "c000" returns as "C000".
void AutomationValuesTest::guidText_roundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("upper") << "{5A61736B-7265-636F-7264-696E67000001}"
                           << "{5A61736B-7265-636F-7264-696E67000001}";
    QTest::newRow("lower") << "{00020400-0000-0000-c000-000000000046}"
                           << "{00020400-0000-0000-C000-000000000046}";
}

// Parses and formats again, so an error in either direction shows, unless both make the same one;
// the fixed expected text guards against that.
void AutomationValuesTest::guidText_roundTrips()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const auto guid = guidFromString(text.toStdString());
    QVERIFY(guid.has_value());
    QCOMPARE(QString::fromStdString(guidToString(*guid)), canonical);
}

// Each row breaks one rule of the 38-character form. "bad digit" and "dash misplaced" keep the
// right length, so a check of the length alone would let them through, and "too long" is a valid
// text with one more character, so the parser has to reach the end.
void AutomationValuesTest::guidText_rejectsMalformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no braces") << "5A61736B-7265-636F-7264-696E67000001";
    QTest::newRow("bad digit") << "{5A61736B-7265-636F-7264-696E6700000G}";
    QTest::newRow("dash misplaced") << "{5A61736B7-265-636F-7264-696E67000001}";
    QTest::newRow("too long") << "{5A61736B-7265-636F-7264-696E67000001}x";
}

void AutomationValuesTest::guidText_rejectsMalformed()
{
    QFETCH(QString, text);
    QVERIFY(!guidFromString(text.toStdString()).has_value());
}

// Checks the memory layout a BSTR promises: a byte count in the four bytes before the first
// character, and a zero after the last. For seven characters of two bytes the prefix is 14, while
// SysStringLen gives 7.
void AutomationValuesTest::bstr_carriesLengthPrefixAndTerminator()
{
    const BSTR text = SysAllocString(u"Orvelan");
    QVERIFY(text);
    QCOMPARE(SysStringLen(text), 7u);
    std::uint32_t prefix = 0;
    // memcpy copies the bytes out without reading them through a pointer of another type, and
    // starts exactly one prefix before the text.
    std::memcpy(&prefix, reinterpret_cast<const char *>(text) - sizeof prefix, sizeof prefix);
    QCOMPARE(prefix, 14u);
    QCOMPARE(text[7], u'\0');
    SysFreeString(text);
}

// The units are UTF-16 code units, not bytes or visible characters. The umlaut takes two bytes and
// the euro sign three, yet each is one unit, which makes 8 with the four letters and two spaces.
void AutomationValuesTest::bstr_convertsUtf8BothWays_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<uint>("units");
    QTest::newRow("ascii") << QByteArray("reaction time") << 13u;
    QTest::newRow("umlaut and euro") << QByteArray("Zeit \xC3\xA4 \xE2\x82\xAC") << 8u;
    // Four UTF-8 bytes for one character above U+FFFF, which UTF-16 writes as a surrogate pair and
    // so counts as 2.
    QTest::newRow("outside the basic plane") << QByteArray("\xF0\x9F\x8E\xAF") << 2u;
    QTest::newRow("empty") << QByteArray() << 0u;
}

// Converts to a BSTR and back, and demands the same bytes. The length in between shows that the
// text really became UTF-16.
void AutomationValuesTest::bstr_convertsUtf8BothWays()
{
    QFETCH(QByteArray, utf8);
    QFETCH(uint, units);
    // The view carries its length, so the conversion need not look for a terminator.
    const BSTR text = SysAllocStringUtf8(std::string_view(utf8.constData(), utf8.size()));
    QCOMPARE(SysStringLen(text), units);
    QCOMPARE(QByteArray::fromStdString(utf8FromBstr(text)), utf8);
    SysFreeString(text);
}

// The length comes from the prefix and not from a search for a zero, so text after an embedded
// zero survives: "a", zero, "b" counts 3, where a search would stop at 1.
void AutomationValuesTest::bstr_keepsEmbeddedZeros()
{
    const OLECHAR characters[] = {u'a', 0, u'b'};
    const BSTR text = SysAllocStringLen(characters, 3);
    QCOMPARE(SysStringLen(text), 3u);
    QCOMPARE(text[2], u'b');
    SysFreeString(text);
    // A null BSTR stands for the empty string: its length is 0 and freeing it does nothing.
    QCOMPARE(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

// Both ways of allocating must raise the same counter and SysFreeString must lower it, because the
// runtime tests rely on that counter to find leaks.
void AutomationValuesTest::bstr_countsLiveStrings()
{
    // Compares with the count at the start, so strings that were already alive don't matter.
    const long before = liveStringCount();
    const BSTR first = SysAllocString(u"a");
    const BSTR second = SysAllocStringUtf8("b");
    QCOMPARE(liveStringCount(), before + 2);
    SysFreeString(first);
    SysFreeString(second);
    QCOMPARE(liveStringCount(), before);
}

// VariantClear has to look at the type tag: a string is freed, an object is released, and both
// variants end up empty. The two live counts show that the memory is really gone and not just the
// tag changed.
void AutomationValuesTest::variantClear_freesStringAndReleasesObject()
{
    const long strings = liveStringCount();
    const long objects = DispatchObject::liveObjectCount();
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"earlier");
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    // The new object starts with one reference, which the variant now owns. VariantClear gives it
    // back, so there is no Release here.
    object.pdispVal = new CountedObject;
    QCOMPARE(DispatchObject::liveObjectCount(), objects + 1);

    QCOMPARE(VariantClear(&text), S_OK);
    QCOMPARE(VariantClear(&object), S_OK);
    QCOMPARE(text.vt, VT_EMPTY);
    QCOMPARE(object.vt, VT_EMPTY);
    QCOMPARE(liveStringCount(), strings);
    QCOMPARE(DispatchObject::liveObjectCount(), objects);
}

// Follows the reference count: 1 at creation, and one more for each of the two interfaces granted,
// makes 3. The refused request adds none, so the three releases return 2, 1 and 0.
void AutomationValuesTest::dispatchObject_answersItsInterfacesOnly()
{
    auto *object = new CountedObject;
    void *asked = nullptr;
    QCOMPARE(object->QueryInterface(IID_IDispatch, &asked), S_OK);
    // The pointer handed out must be the IDispatch part of the object, as a caller casts it from
    // void * straight back to that type.
    QCOMPARE(asked, static_cast<void *>(static_cast<IDispatch *>(object)));
    QCOMPARE(object->QueryInterface(IID_IUnknown, &asked), S_OK);
    const IID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    QCOMPARE(object->QueryInterface(other, &asked), E_NOINTERFACE);
    // The pointer still held the object from the request before, so the null shows that a refusal
    // clears it.
    QCOMPARE(asked, nullptr);
    QCOMPARE(object->Release(), 2u);
    QCOMPARE(object->Release(), 1u);
    // Taken while the last reference is still held, so the difference of one is this object's
    // destruction.
    const long before = DispatchObject::liveObjectCount();
    QCOMPARE(object->Release(), 0u);
    QCOMPARE(DispatchObject::liveObjectCount(), before - 1);
}

// The texts are compared whole, including the line break each one ends with.
void AutomationValuesTest::systemMessage_hasTextForEveryStatusTheLayerUses_data()
{
    QTest::addColumn<HRESULT>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("class not registered") << REGDB_E_CLASSNOTREG << "Class not registered.\r\n";
    QTest::newRow("no interface") << E_NOINTERFACE << "No such interface supported.\r\n";
    QTest::newRow("unknown name") << DISP_E_UNKNOWNNAME << "Unknown name.\r\n";
    QTest::newRow("member not found") << DISP_E_MEMBERNOTFOUND << "Member not found.\r\n";
    QTest::newRow("exception") << DISP_E_EXCEPTION << "Exception occurred.\r\n";
    QTest::newRow("type mismatch") << DISP_E_TYPEMISMATCH << "Type mismatch.\r\n";
    QTest::newRow("out of memory")
        << E_OUTOFMEMORY
        << "Not enough memory resources are available to complete this operation.\r\n";
    QTest::newRow("unspecified") << E_FAIL << "Unspecified error.\r\n";
    QTest::newRow("not initialised")
        << CO_E_NOTINITIALIZED << "Automation has not been initialised for this thread.\r\n";
}

void AutomationValuesTest::systemMessage_hasTextForEveryStatusTheLayerUses()
{
    QFETCH(HRESULT, status);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(systemMessageText(status)), text);
}

void AutomationValuesTest::systemMessage_isEmptyForUnknownStatus()
{
    // The literal is unsigned, so it is cast to the status type. A status without a text gives an
    // empty string rather than some general message.
    QVERIFY(systemMessageText(static_cast<HRESULT>(0x80041234)).empty());
}

QTEST_GUILESS_MAIN(AutomationValuesTest)
#include "tst_automationvalues.moc"
