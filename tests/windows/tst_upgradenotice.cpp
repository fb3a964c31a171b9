// The installer's word to the tray programs of every session: the service's
// event, who may give the word, and the tray programs that hear it.

#include "core/platform/windows/windowsupgradenotice.h"
#include "coretestmain.h"

#include <QSignalSpy>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace
{
// As the installer's helper gives it.
bool giveWord()
{
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, WindowsUpgradeNotice::eventName);
    if (!event)
        return false;
    const bool set = SetEvent(event);
    CloseHandle(event);
    return set;
}

// The rights of the event, as SDDL.
QString eventRights()
{
    HANDLE event = OpenEventW(READ_CONTROL, FALSE, WindowsUpgradeNotice::eventName);
    if (!event)
        return QStringLiteral("open: error %1").arg(GetLastError());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = GetSecurityInfo(event, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                         nullptr, nullptr, nullptr, nullptr, &descriptor);
    CloseHandle(event);
    if (result != ERROR_SUCCESS)
        return QStringLiteral("GetSecurityInfo: error %1").arg(result);
    wchar_t *text = nullptr;
    QString sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        sddl = QString::fromWCharArray(text);
    LocalFree(text);
    LocalFree(descriptor);
    return sddl;
}
} // namespace

class TestUpgradeNotice : public QObject
{
    Q_OBJECT

private slots:
    void wordReachesEveryWatcher();
    void watcherStartedBeforeTheService();
    void spentWordIsTakenBackAtStart();
};

void TestUpgradeNotice::wordReachesEveryWatcher()
{
    WindowsUpgradeNotice service(UpgradeNotice::Role::Hold);
    // Authenticated users may wait for it and nothing more; only the system
    // and administrators may set it.
    QCOMPARE(eventRights(), QStringLiteral("D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100000;;;AU)"));
    WindowsUpgradeNotice first(UpgradeNotice::Role::Watch);
    WindowsUpgradeNotice second(UpgradeNotice::Role::Watch);
    QSignalSpy firstTold(&first, &UpgradeNotice::upgradeStarting);
    QSignalSpy secondTold(&second, &UpgradeNotice::upgradeStarting);
    QVERIFY(!firstTold.wait(300));
    QVERIFY(giveWord());
    QTRY_COMPARE_WITH_TIMEOUT(firstTold.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(secondTold.count(), 1, 5000);
    // Once: a tray program ends on the first.
    QVERIFY(giveWord());
    QTest::qWait(300);
    QCOMPARE(firstTold.count(), 1);
}

void TestUpgradeNotice::watcherStartedBeforeTheService()
{
    // Started while the service was stopped: no event yet to wait on.
    WindowsUpgradeNotice tray(UpgradeNotice::Role::Watch);
    QSignalSpy told(&tray, &UpgradeNotice::upgradeStarting);
    WindowsUpgradeNotice service(UpgradeNotice::Role::Hold);
    // It finds the event on its next look, and hears the word.
    QTest::qWait(2500);
    QVERIFY(giveWord());
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, 5000);
}

void TestUpgradeNotice::spentWordIsTakenBackAtStart()
{
    // A word left set by an upgrade whose last tray program still holds the
    // event: the service started after it takes it back, and a tray program
    // started then stays.
    auto *earlier = new WindowsUpgradeNotice(UpgradeNotice::Role::Hold);
    WindowsUpgradeNotice holder(UpgradeNotice::Role::Watch);
    QVERIFY(giveWord());
    delete earlier;
    WindowsUpgradeNotice service(UpgradeNotice::Role::Hold);
    WindowsUpgradeNotice tray(UpgradeNotice::Role::Watch);
    QSignalSpy told(&tray, &UpgradeNotice::upgradeStarting);
    QVERIFY(!told.wait(1000));
}

TARVELLE_CORE_TEST_MAIN(TestUpgradeNotice)
#include "tst_upgradenotice.moc"
