// Adds the reservation search's index to the delivered database that the
// sqlite3 tool made from data/schema.sql, by the program's own code: the
// delivered file holds exactly the index a start of the program builds, so
// a fresh installation's first start has nothing to build.
//
//   vlt_dbgen <database file>

#include "core/lib/searchindex.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlt_dbgen <database file>\n");
        return 2;
    }
    try {
        const auto connection = vlt::db::Connection::Open(QString::fromLocal8Bit(argv[1]));
        vlt::BuildSearchIndex(*connection);
        connection->Close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vlt_dbgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
