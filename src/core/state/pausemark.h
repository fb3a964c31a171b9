#pragma once

#include <QCoreApplication>
#include <QString>

// Who left the board's timer paused, kept in a small file of the state
// folder for as long as the pause lasts: the board keeps a pause through a
// restart of the program, a crash or a kill, and the next start must know
// whether to resume it (a pause for sleep or for an orderly stop) or to show
// it (the user's own).
class PauseMark
{
    Q_DECLARE_TR_FUNCTIONS(PauseMark)

public:
    enum class Cause { None, Menu, Sleep, Stop };

    explicit PauseMark(const QString &folder);

    Cause read() const;
    // None removes the mark.
    void write(Cause cause) const;

    QString filePath() const { return path; }
    // For the journal: "computer sleeping", "the service stopped", ...
    static QString describe(Cause cause);

private:
    QString path;
};
