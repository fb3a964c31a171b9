#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// A check's settings group read key by key: each value that is not what its
// key expects is a problem naming the key, so that the check can stay off
// with a clear reason while the others run.
class CheckKeys
{
public:
    explicit CheckKeys(const QVariantMap &keys) : keys(keys) {}

    bool has(const QString &key) const;
    QString text(const QString &key, const QString &fallback = QString()) const;
    // A required text: empty is a problem.
    QString required(const QString &key);
    // A number in [min, max]; anything else is a problem and gives fallback.
    double number(const QString &key, double fallback, double min, double max);
    int whole(const QString &key, int fallback, int min, int max);
    // yes/no, true/false, on/off, 1/0.
    bool flag(const QString &key, bool fallback);
    // A program and its arguments: "a, b, c" (the INI file's list form, or
    // a text with commas, as the registry and a dialog hold it) split at the
    // commas, or one line without commas split at white space.
    QStringList command(const QString &key) const;

    void problem(const QString &key, const QString &text);
    QStringList problems() const { return found; }
    // The keys not read by anyone, empty ones aside: a likely spelling
    // mistake.
    QStringList unread() const;
    // The keys asked for so far, in the order first asked.
    QStringList asked() const { return read; }

private:
    QVariant value(const QString &key) const;

    QVariantMap keys;
    mutable QStringList read;
    QStringList found;
};
