#pragma once

#include "core/checks/check.h"

class CheckKeys;

// Free space or free inodes of a mount below a percentage. Report-only: a
// reset frees no disk.
// Keys: Path (the mount or any path on it; / unless set), Min_free_pct
// (10 unless set), Min_free_inodes_pct (unset: not judged).
class DiskCheck : public Check
{
    Q_OBJECT

public:
    DiskCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QString path = QStringLiteral("/");
    double minFreePercent = 10;
    double minFreeInodesPercent = -1;
};
