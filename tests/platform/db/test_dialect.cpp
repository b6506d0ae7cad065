#include <QtTest>
class TestDialect : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_GUILESS_MAIN(TestDialect)
#include "test_dialect.moc"
