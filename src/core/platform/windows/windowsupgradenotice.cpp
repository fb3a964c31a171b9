#include "core/platform/windows/windowsupgradenotice.h"

#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

#include <sddl.h>

const wchar_t WindowsUpgradeNotice::eventName[] = L"Global\\TarvelleMonitorPackageUpgrade";
const wchar_t WindowsUpgradeNotice::eventRights[] =
    L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;AU)";

namespace
{
// Often enough that a tray program started while the service was stopped
// still hears an upgrade's word, which the helper holds while tray programs
// run.
constexpr int retryMs = 2000;
} // namespace

WindowsUpgradeNotice::WindowsUpgradeNotice(Role role, QObject *parent) : UpgradeNotice(parent)
{
    if (role == Role::Hold) {
        hold();
        return;
    }
    retry = new QTimer(this);
    retry->setInterval(retryMs);
    connect(retry, &QTimer::timeout, this, &WindowsUpgradeNotice::watch);
    watch();
    if (!event)
        retry->start();
}

// The notifier has no parent: it must go before the handle it waits on.
WindowsUpgradeNotice::~WindowsUpgradeNotice()
{
    delete notifier;
    if (event)
        CloseHandle(event);
}

void WindowsUpgradeNotice::hold()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(eventRights, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    event = CreateEventW(&attributes, TRUE, FALSE, eventName);
    // Made before by an upgrade whose tray programs still end: this start
    // comes after its files, and its word is spent.
    if (event && GetLastError() == ERROR_ALREADY_EXISTS)
        ResetEvent(event);
    LocalFree(descriptor);
}

void WindowsUpgradeNotice::watch()
{
    event = OpenEventW(SYNCHRONIZE, FALSE, eventName);
    if (!event)
        return;
    retry->stop();
    notifier = new QWinEventNotifier(event);
    connect(notifier, &QWinEventNotifier::activated, this, [this] {
        notifier->setEnabled(false);
        emit upgradeStarting();
    });
}
