#pragma once
// A database file made from the delivered schema, with customers for the
// list's tests and benchmark.

#include <QList>
#include <QString>

namespace vlt::testing {

struct ClientRow
{
    int id = 0;
    QString lastName;
    QString firstName;
    QString city;
};

// n customers with keys 1 .. n and names that repeat in a fixed pattern, so
// no order of the list equals the order of the keys.
QList<ClientRow> GeneratedClients(int n);

// Creates the file at path from the schema file and adds the customers in
// one transaction. False with the reason when any step fails.
bool CreateClientsDatabase(const QString &schemaPath, const QString &path, const QList<ClientRow> &clients,
                           QString *error);

// Creates the file from the delivered schema (data/schema.sql of the source
// tree) and opens the program's connection on it.
bool OpenClientsDatabase(const QString &path, const QList<ClientRow> &clients, QString *error);

} // namespace vlt::testing
