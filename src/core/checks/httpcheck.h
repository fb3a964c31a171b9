#pragma once

#include "core/checks/check.h"

class CheckKeys;

// An http or https URL that must answer with an expected status (by default
// 200-399, redirects not followed), optionally with a text in its body.
// Keys: Url, Status ("200" or "200-399"), Contains, Ca_file (the
// certificates trusted instead of the system's), Insecure (yes: any
// certificate, for a self-signed local service). A server that does not
// answer within the time limit fails.
class HttpCheck : public Check
{
    Q_OBJECT

public:
    HttpCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QString url;
    int statusFrom = 200;
    int statusTo = 399;
    QString contains;
    QString caFile;
    bool insecure = false;
};
