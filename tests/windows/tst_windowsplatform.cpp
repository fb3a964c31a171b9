/*
 * Checks what the program leaves in and takes from the Windows registry, and how it pings and
 * sends echo requests there. The registry tests go around the program's settings classes and use
 * the Win32 calls, so that a value's kind is compared along with its data. init() clears the
 * user's settings key and the program's Run value before each test row, so a test writes what it
 * needs before it builds a window. Windows get a shared platform that lists no port, while the
 * ping and echo tests ask the real one through Platform::system().
 */
#include "core/checks/hostcheck.h"
#include "core/monitorsettings.h"
#include "core/platform/echosocket.h"
#include "core/platform/platform.h"
#include "mainwindowaccess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QWidget>

#include <windows.h>

#include <optional>

namespace
{
// Used below the current user's root and, in machineSettingsNotTaken(), below the machine's root
// as well.
const wchar_t settingsKey[] = L"Software\\Brumholt\\Tarvelle Monitor";
const wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const QString runValueName = QStringLiteral("Tarvelle Monitor");
// A name no serial port has: the window may try to open it, and fail.
const QString noPort = QStringLiteral("tarvelle-test-no-port");

// A registry value as Windows holds it: its kind and its data.
struct RegValue {
    // REG_NONE marks a value that holds nothing, so a default RegValue differs from anything
    // text() or number() makes.
    DWORD type = REG_NONE;
    QVariant data;
    // The kind counts too: the text "3" and the number 3 are different values here.
    bool operator==(const RegValue &other) const
    {
        return type == other.type && data == other.data;
    }
};

RegValue text(const QString &value)
{
    return {REG_SZ, value};
}

RegValue number(quint32 value)
{
    return {REG_DWORD, value};
}

// QCOMPARE finds this by the argument's type and prints both sides with it when they differ; it
// also frees the returned string.
char *toString(const RegValue &value)
{
    const QString kind = value.type == REG_SZ      ? QStringLiteral("REG_SZ")
                         : value.type == REG_DWORD ? QStringLiteral("REG_DWORD")
                                                   : QString::number(value.type);
    return QTest::toString(kind + QLatin1Char(' ') + value.data.toString());
}

std::wstring wide(const QString &s)
{
    return s.toStdWString();
}

// Empty when the key or the value is missing, and also when the data does not fit the buffer,
// since the query then fails too.
std::optional<RegValue> readValue(const wchar_t *key, const QString &name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = REG_NONE;
    // Zeroed because the registry may hold text without its closing null; shorter text then still
    // ends inside the buffer.
    BYTE buffer[1024] = {};
    // Goes in as the room in the buffer and comes back as the number of bytes stored.
    DWORD size = sizeof(buffer);
    const LONG status = RegQueryValueExW(handle, wide(name).c_str(), nullptr, &type, buffer, &size);
    // Closed before the status is looked at, so both ways out release the handle.
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    // Converted to quint32, the type number() stores, so that both sides of a comparison hold the
    // same kind of variant.
    if (type == REG_DWORD)
        return RegValue{type, quint32(*reinterpret_cast<const DWORD *>(buffer))};
    if (type == REG_SZ)
        return RegValue{type, QString::fromWCharArray(reinterpret_cast<const wchar_t *>(buffer))};
    return RegValue{type, QByteArray(reinterpret_cast<const char *>(buffer), int(size))};
}

// Creates the key if init() has removed it, otherwise opens it. A failed QCOMPARE in here returns
// from this helper only: the failure is recorded, but the calling test runs on.
void writeValue(const wchar_t *key, const QString &name, const RegValue &value)
{
    HKEY handle = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                             nullptr),
             LONG(ERROR_SUCCESS));
    LONG status;
    if (value.type == REG_DWORD) {
        const DWORD number = value.data.toUInt();
        status = RegSetValueExW(handle, wide(name).c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE *>(&number), sizeof(number));
    } else {
        const std::wstring data = wide(value.data.toString());
        // The size is in bytes and includes the closing null: "true" takes (4 + 1) * 2 = 10 bytes.
        status = RegSetValueExW(handle, wide(name).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE *>(data.c_str()),
                                DWORD((data.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(handle);
    QCOMPARE(status, LONG(ERROR_SUCCESS));
}

// The result is ignored because a value that is already absent is just as good.
void deleteValue(const wchar_t *key, const QString &name)
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, wide(name).c_str());
}

// Wine's ntdll exports wine_get_version and that of Windows does not, so finding the function
// tells the two apart.
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
} // namespace

// Lets RegValue be a test data column. It has to stand outside the unnamed namespace and ahead of
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(RegValue)

class TestWindowsPlatform : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void init();

    void savedKeysAndKinds();
    void loadEachKind_data();
    void loadEachKind();
    void machineSettingsNotTaken();
    void autostartRunValue_data();
    void autostartRunValue();
    void pingArguments_data();
    void pingArguments();
    void echoToLoopback_data();
    void echoToLoopback();
};

// A skip here skips every test in the class, which keeps init() and its deletions away from a real
// user's registry.
void TestWindowsPlatform::initTestCase()
{
    // These tests write the current user's registry.
    if (!underWine())
        QSKIP("Runs only under Wine with a throw-away prefix: tools/windows/wine-test.sh");
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
    platform.trayAvailable = true;
}

// Qt Test runs this before each data row as well as before each plain test, so no row sees the
// values of the one before. Keys that do not exist are no error, as the results are not looked at.
void TestWindowsPlatform::init()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey);
    deleteValue(runKey, runValueName);
}

// What the window writes lands under the key the program reads, in the kinds
// a next start reads back to the same state.
void TestWindowsPlatform::savedKeysAndKinds()
{
    {
        // The inner block destroys this window before the registry is read, as if the program had
        // ended; the second window then starts from the stored values alone.
        MainWindow w(TestWindow::options(platform));
        MainWindowForm &form = MainWindowAccess::form(w);
        w.saveSettingsPort(noPort);
        form.horizontalSlider->setValue(7);
        form.horizontalSlider_2->setValue(350);
        form.lineEdit->setText(QStringLiteral("127.0.0.1"));
        // Setting the text from code does not emit editingFinished, which a user leaving the field
        // would cause, so the test emits it.
        emit form.lineEdit->editingFinished();
        form.actionPing_mode->trigger();
        w.show();
        // The window is visible at this point, so the tray click hides it, and Hidden is expected
        // as 1.
        w.showHide(QSystemTrayIcon::Trigger);
        QVERIFY(!w.isVisible());
    }

    // Numbers are expected as REG_DWORD, but the ping mode switch as the text "true".
    const QList<QPair<QString, RegValue>> expected{
        {QStringLiteral("Port"), text(noPort)},
        {QStringLiteral("Time"), number(7)},
        {QStringLiteral("PingTimeOut"), number(350)},
        {QStringLiteral("Ping_mode_Addr"), text(QStringLiteral("127.0.0.1"))},
        {QStringLiteral("Ping_mode"), text(QStringLiteral("true"))},
        {QStringLiteral("Hidden"), number(1)},
    };
    for (const auto &[name, value] : expected) {
        const std::optional<RegValue> stored = readValue(settingsKey, name);
        // Guards the dereference on the next line and names the missing value.
        QVERIFY2(stored, qPrintable(name));
        QCOMPARE(*stored, value);
    }

    MainWindow again(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(again);
    // The platform lists no port, so this entry can only come from the stored setting.
    QCOMPARE(form.comboBox->currentText(), noPort);
    QCOMPARE(form.horizontalSlider->value(), 7);
    QCOMPARE(form.label->text(), QStringLiteral("7"));
    QCOMPARE(form.horizontalSlider_2->value(), 350);
    QCOMPARE(form.label_6->text(), QStringLiteral("350"));
    QCOMPARE(form.lineEdit->text(), QStringLiteral("127.0.0.1"));
    QVERIFY(form.actionPing_mode->isChecked());
    QVERIFY(form.tab_2->isEnabled());
    // The heartbeat runs even though the stored port does not exist.
    QVERIFY(MainWindowAccess::heartbeatTimer(again)->isActive());
}

// The rows differ only in the registry kinds; each must load as period 3, ping mode on and timeout
// 350, which is why loadEachKind() compares with fixed numbers.
void TestWindowsPlatform::loadEachKind_data()
{
    QTest::addColumn<RegValue>("time");
    QTest::addColumn<RegValue>("pingMode");
    QTest::addColumn<RegValue>("pingTimeOut");
    QTest::addColumn<RegValue>("hidden");

    QTest::newRow("as the program writes them")
        << number(3) << text(QStringLiteral("true")) << number(350) << number(0);
    // As a .reg file or an administrator's tool may leave them.
    QTest::newRow("all text") << text(QStringLiteral("3")) << text(QStringLiteral("true"))
                              << text(QStringLiteral("350")) << text(QStringLiteral("0"));
    // Ping mode as the number 1 has to mean the same as the text "true".
    QTest::newRow("all numbers") << number(3) << number(1) << number(350) << number(0);
}

void TestWindowsPlatform::loadEachKind()
{
    QFETCH(RegValue, time);
    QFETCH(RegValue, pingMode);
    QFETCH(RegValue, pingTimeOut);
    QFETCH(RegValue, hidden);
    // All six values are in place before the window is built, because it loads them as it starts.
    writeValue(settingsKey, QStringLiteral("Port"), text(noPort));
    writeValue(settingsKey, QStringLiteral("Time"), time);
    writeValue(settingsKey, QStringLiteral("Ping_mode"), pingMode);
    writeValue(settingsKey, QStringLiteral("Ping_mode_Addr"), text(QStringLiteral("127.0.0.1")));
    writeValue(settingsKey, QStringLiteral("PingTimeOut"), pingTimeOut);
    writeValue(settingsKey, QStringLiteral("Hidden"), hidden);

    MainWindow w(TestWindow::options(platform));
    MainWindowForm &form = MainWindowAccess::form(w);
    // One entry, not two: the stored port is added once to an otherwise empty list.
    QCOMPARE(form.comboBox->count(), 1);
    QCOMPARE(form.comboBox->currentText(), noPort);
    QCOMPARE(form.horizontalSlider->value(), 3);
    QCOMPARE(form.label->text(), QStringLiteral("3"));
    QVERIFY(form.actionPing_mode->isChecked());
    QCOMPARE(form.lineEdit->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(form.horizontalSlider_2->value(), 350);
    QCOMPARE(form.label_6->text(), QStringLiteral("350"));
    QVERIFY(MainWindowAccess::heartbeatTimer(w)->isActive());
}

// A user with no settings of his own: the machine's key is the service's,
// and its port and period stay there, whatever Qt would fall back to.
void TestWindowsPlatform::machineSettingsNotTaken()
{
    HKEY machine = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, settingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                             &machine, nullptr),
             LONG(ERROR_SUCCESS));
    const std::wstring port = wide(noPort);
    // Must differ from the program's default period, or the slider check below would fail for the
    // wrong reason.
    const DWORD minutes = 6;
    RegSetValueExW(machine, L"Port", 0, REG_SZ, reinterpret_cast<const BYTE *>(port.c_str()),
                   DWORD((port.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(machine, L"Time", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&minutes),
                   sizeof(minutes));
    RegCloseKey(machine);

    {
        // Asked directly first, then through a window, so a failure shows whether the settings
        // class or the window took the machine's value.
        const MonitorSettings user;
        QVERIFY(!user.hasPort());
        QVERIFY(user.port().isEmpty());
        MainWindow w(TestWindow::options(platform));
        MainWindowForm &form = MainWindowAccess::form(w);
        QVERIFY(form.comboBox->currentText() != noPort);
        QVERIFY(form.horizontalSlider->value() != 6);
    }
    // init() clears only the user's keys, so the machine's key has to be removed here or later
    // tests would run with it in place.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, settingsKey);
    // The window must not have copied the machine's port into the user's key either.
    QVERIFY(!readValue(settingsKey, QStringLiteral("Port")));
}

void TestWindowsPlatform::autostartRunValue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ticked");
    // A null string stands for no Run value at all; the test then writes none.
    QTest::newRow("no value") << QString() << false;
    // A value for a program since moved still counts: the value is the record.
    QTest::newRow("value for a moved program")
        << QStringLiteral("\"C:\\Old Place\\tarvelle-monitor.exe\"") << true;
}

// The Run value is the program's path in quotes: Windows splits an unquoted
// command at the first space (the test runs from a folder with a space in its
// name). Nothing else in the Run key or the settings changes.
void TestWindowsPlatform::autostartRunValue()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    // Stands for another program's entry in the shared Run key; it must survive both clicks
    // unchanged.
    const QString neighbour = QStringLiteral("Tarvelle Test Neighbour");
    const RegValue neighbourValue = text(QStringLiteral("C:\\neighbour.exe"));
    writeValue(runKey, neighbour, neighbourValue);
    if (!stored.isNull())
        writeValue(runKey, runValueName, text(stored));

    MainWindow w(TestWindow::options(platform));
    QAction *action = MainWindowAccess::form(w).actionAutostart;
    QVERIFY(action->isVisible());
    QVERIFY(action->isEnabled());
    QCOMPARE(action->isChecked(), ticked);
    // Opening the window alone must neither add the value nor remove it.
    QCOMPARE(readValue(runKey, runValueName).has_value(), ticked);
    // Taken before the first click and compared after each one, to show that the tick is kept in
    // the Run key and adds no setting.
    const QStringList settingsKeys = MainWindowAccess::settings(w)->allKeys();

    // Qt gives the path with forward slashes, whereas the Run value is expected with backslashes.
    const QString self = QLatin1Char('"') +
                         QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) +
                         QLatin1Char('"');
    // Two clicks take each row both ways. Without a value it goes on, then off; with the moved
    // program's value it goes off, then on, and must then hold the present path instead of the old
    // one.
    for (int click = 0; click < 2; ++click) {
        action->trigger();
        ticked = !ticked;
        QCOMPARE(action->isChecked(), ticked);
        const std::optional<RegValue> value = readValue(runKey, runValueName);
        QCOMPARE(value.has_value(), ticked);
        if (ticked)
            QCOMPARE(*value, text(self));
        // A vanished neighbour becomes a default RegValue and fails the comparison, rather than
        // dereferencing an empty optional.
        QCOMPARE(readValue(runKey, neighbour).value_or(RegValue()), neighbourValue);
        QCOMPARE(MainWindowAccess::settings(w)->allKeys(), settingsKeys);
    }
    // init() does not know this name, so the test removes it.
    deleteValue(runKey, neighbour);
}

void TestWindowsPlatform::pingArguments_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected");
    // Windows ping takes the reply wait in whole milliseconds.
    QTest::newRow("default wait") << 200 << QStringLiteral("127.0.0.1")
                                  << QStringList{"-n", "1", "-w", "200", "127.0.0.1"};
    // The wait stays 1000 and is not turned into 1 second; the blank and the tab around the
    // address are dropped.
    QTest::newRow("whole seconds, padded address")
        << 1000 << QStringLiteral(" localhost\t")
        << QStringList{"-n", "1", "-w", "1000", "localhost"};
}

void TestWindowsPlatform::pingArguments()
{
    QFETCH(int, timeoutMs);
    QFETCH(QString, address);
    QFETCH(QStringList, expected);
    // Only the argument list is compared; no ping is started here.
    QCOMPARE(Platform::system().pingArguments(timeoutMs, address), expected);
}

void TestWindowsPlatform::echoToLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6") << QStringLiteral("::1");
}

// The system's ICMP helper, which every user may use: the answer to each
// request, told apart from the other's, and a check on the platform's own
// socket passing. Only loopback: under Wine every other address is the
// machine's own network.
void TestWindowsPlatform::echoToLoopback()
{
    QFETCH(QString, address);
    const QHostAddress target(address);
    QObject parent;
    QString reason;
    EchoSocket *socket = Platform::system().createEchoSocket(target.protocol(), &parent, &reason);
    // Only IPv6 may be missing; without an IPv4 socket the check below fails and gives the reason.
    if (!socket && target.protocol() == QAbstractSocket::IPv6Protocol)
        QSKIP(qPrintable(QStringLiteral("no ICMPv6 helper under Wine (Icmp6CreateFile): ") +
                         reason)); // the ping command stands in for it
    QVERIFY2(socket, qPrintable(reason));
    QSignalSpy answers(socket, &EchoSocket::answered);
    const int first = socket->send(target, 1000);
    const int second = socket->send(target, 1000);
    // A negative number means that the request was not sent. The two must differ, because the
    // number is what ties an answer to its request.
    QVERIFY(first >= 0 && second >= 0 && first != second);
    socket->forget(quint16(first));
    // Only the one still wanted is reported; the forgotten one never is.
    QVERIFY(answers.wait(3000));
    // Gives a wrongly reported second answer time to arrive before the count is taken.
    QTest::qWait(200);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).value<quint16>(), quint16(second));

    TestPlatform machine;
    // Only the socket comes from the real system; everything else the check asks of its platform
    // stays the test's.
    machine.echoSocket = [](QAbstractSocket::NetworkLayerProtocol family, QObject *owner,
                            QString *why) {
        return Platform::system().createEchoSocket(family, owner, why);
    };
    HostCheck check(machine);
    check.setTargets(address);
    QSignalSpy verdicts(&check, &HostCheck::finished);
    check.start();
    QVERIFY(verdicts.wait(5000));
    // The signal carries the overall verdict first and the results for each target second.
    const auto results = verdicts.at(0).at(1).value<QVector<HostCheck::TargetResult>>();
    // value(0) yields a default result if the list is empty, so building the message cannot run
    // past its end.
    QVERIFY2(verdicts.at(0).at(0).toBool(), qPrintable(HostCheck::describe(results.value(0))));
}

TARVELLE_TEST_MAIN(TestWindowsPlatform)
#include "tst_windowsplatform.moc"
