/*
 * Builds the findings about a port whose wording is shared between systems: a port that is
 * missing, and the identity of the device behind one that is there. The helpers word their texts
 * in the "PortDoctor" translation context and hand them to add(), which appends one finding to the
 * caller's list. Nothing is kept between calls, so the findings stand in the order of the calls.
 */
#include "core/doctor/portinspector.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

PortInspector::~PortInspector() = default;

void PortInspector::add(QVector<DoctorFinding> *found, const QString &topic,
                        DoctorFinding::Level level, const QString &text, const QString &fix)
{
    found->append(DoctorFinding{topic, level, text, fix});
}

// Critical either way; the fix alone differs. Names "COM3" and "COM5" end the fix in "COM3, COM5",
// while an empty list gives the caller's noNames text unchanged.
void PortInspector::addMissing(QVector<DoctorFinding> *found, const QString &path,
                               const QStringList &names, const QString &noNames)
{
    add(found, QStringLiteral("port"), DoctorFinding::Level::Critical,
        QCoreApplication::translate("PortDoctor", "%1 is not there").arg(path),
        names.isEmpty()
            ? noNames
            : QCoreApplication::translate("PortDoctor", "Plug the board in, or choose one of: %1")
                  .arg(names.join(QStringLiteral(", "))));
}

void PortInspector::addIdentity(QVector<DoctorFinding> *found, const QString &path,
                                const QString &device, const UsbIdentity &identity,
                                const QString &fixForNoUsb)
{
    using Level = DoctorFinding::Level;
    // Without USB there are no ids or serial to show, so the caller's fix goes with a warning, and
    // an empty driver leaves no dangling comma.
    if (!identity.usb) {
        add(found, QStringLiteral("identity"), Level::Warning,
            QCoreApplication::translate("PortDoctor", "%1 (%2) is no USB device%3")
                .arg(path, device,
                     identity.driver.isEmpty()
                         ? QString()
                         : QCoreApplication::translate("PortDoctor", ", driver %1")
                               .arg(identity.driver)),
            fixForNoUsb);
        return;
    }
    QStringList what{QCoreApplication::translate("PortDoctor", "USB %1").arg(identity.ids())};
    // The pattern needs one character to match, so an empty manufacturer or product drops out and
    // the join adds no stray space.
    const QString name = QStringList{identity.manufacturer, identity.product}
                             .filter(QRegularExpression(QStringLiteral(".")))
                             .join(QLatin1Char(' '));
    if (!name.isEmpty())
        what << name;
    // A missing serial is spelled out, whereas an empty location or driver is left out.
    what << (identity.serial.isEmpty()
                 ? QCoreApplication::translate("PortDoctor", "no serial number")
                 : QCoreApplication::translate("PortDoctor", "serial %1").arg(identity.serial));
    if (!identity.location.isEmpty())
        what << QCoreApplication::translate("PortDoctor", "at %1").arg(identity.location);
    if (!identity.driver.isEmpty())
        what << QCoreApplication::translate("PortDoctor", "driver %1").arg(identity.driver);
    add(found, QStringLiteral("identity"), Level::Ok,
        QCoreApplication::translate("PortDoctor", "%1 is %2: %3")
            .arg(path, device, what.join(QStringLiteral(", "))));
}
