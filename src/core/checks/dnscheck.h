#pragma once

#include "core/checks/check.h"

class CheckKeys;

// A name that must resolve through the system's resolver (getaddrinfo:
// /etc/hosts, DNS, whatever the system is set to ask) within the time limit.
// Key: Name.
class DnsCheck : public Check
{
    Q_OBJECT

public:
    DnsCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QString name;
};
