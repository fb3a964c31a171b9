#include <QtTest>
class Stub : public QObject { Q_OBJECT }; QTEST_APPLESS_MAIN(Stub)
#include "tst_monitorctl.moc"
