#pragma once

#include "core/checks/check.h"

class CheckKeys;

// A service that must be running: a systemd unit active, asked over the
// system bus; on Windows a service of the service manager.
// Key: Unit.
class UnitCheck : public Check
{
    Q_OBJECT

public:
    UnitCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QString unit;
};
