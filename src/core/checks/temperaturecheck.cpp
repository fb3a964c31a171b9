/*
 * Finds the hottest reading among the chosen sensor files and compares it with a limit. The
 * constructor takes both settings from the keys; job() copies them, lists either one file or every
 * thermal zone's, and reads each through readMilli(). Files that cannot be read are skipped, so
 * the result is Unknown only when none gave a value.
 */
#include "core/checks/temperaturecheck.h"

#include "core/checks/checkkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TemperatureCheck::TemperatureCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("temperature"), common, parent)
{
    sensor = keys.text(QStringLiteral("Sensor"));
    if (!sensor.isEmpty() && !sensor.startsWith(QLatin1String("/sys/")))
        keys.problem(QStringLiteral("Sensor"),
                     tr("\"%1\" is not a hwmon input or thermal zone under /sys").arg(sensor));
    if (!keys.has(QStringLiteral("Max_celsius")))
        keys.problem(QStringLiteral("Max_celsius"), tr("is required"));
    else
        maxCelsius = keys.number(QStringLiteral("Max_celsius"), 0, -50, 200);
}

namespace
{
// A sensor file's millidegrees as degrees; false when unreadable.
bool readMilli(const QString &path, double *celsius)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    // "45500" with its newline is trimmed and becomes 45.5; text that is not a whole number
    // returns false, although *celsius is written all the same.
    const qint64 milli = file.read(32).trimmed().toLongLong(&ok);
    *celsius = double(milli) / 1000.0;
    return ok;
}
} // namespace

Check::Job TemperatureCheck::job() const
{
    const QString root = common().root;
    const QString given = sensor;
    const double limit = maxCelsius;
    return [=]() -> Result {
        QStringList files;
        if (given.isEmpty()) {
            const QString zones = kernelFile(root, QStringLiteral("/sys/class/thermal"));
            const QStringList names =
                QDir(zones).entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::System);
            for (const QString &name : names)
                files << zones + QLatin1Char('/') + name + QStringLiteral("/temp");
        } else {
            const QString path = kernelFile(root, given);
            // A thermal zone is a folder with its reading in temp, while a hwmon input is already
            // the file to read.
            files << (QFileInfo(path).isDir() ? path + QStringLiteral("/temp") : path);
        }
        // Below any real temperature, so the first readable sensor is taken even in frost.
        double hottest = -1000;
        QString where;
        for (const QString &file : qAsConst(files)) {
            double celsius = 0;
            if (readMilli(file, &celsius) && celsius > hottest) {
                hottest = celsius;
                where = file;
            }
        }
        if (where.isEmpty())
            return {Outcome::Unknown, given.isEmpty() ? tr("no thermal zone here")
                                                      : tr("%1 cannot be read").arg(given)};
        // Cuts as many characters as root has, so that the message shows the path without that
        // prefix.
        if (!root.isEmpty())
            where = where.mid(root.size());
        const QString seen = tr("%1 °C at %2").arg(hottest, 0, 'f', 1).arg(where);
        // A reading equal to the limit passes: with a limit of 80, 80.0 is fine and 80.1 fails.
        if (hottest > limit)
            return {Outcome::Fail, seen + tr(", over %1 °C").arg(limit)};
        return {Outcome::Pass, seen};
    };
}
