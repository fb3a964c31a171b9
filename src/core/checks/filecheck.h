#pragma once

#include "core/checks/check.h"

class CheckKeys;

// A file a program touches to show that it is alive: its modification time
// must be younger than the age. A missing file fails.
// Keys: Path, Max_age_s.
class FileCheck : public Check
{
    Q_OBJECT

public:
    FileCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QString path;
    int maxAgeSeconds = 300;
};
