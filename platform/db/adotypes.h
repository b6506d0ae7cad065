#pragma once
// ADO data type codes of fields, derived from the declared column types of the
// schema (LONG, YESNO, VARCHAR(n), LONGTEXT, DATETIME, DOUBLE ...). Callers
// such as the backup and NormalizeFieldValue decide by these codes.

#include <QStringView>

namespace vlt::db {

enum AdoType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adVariant = 12,        // a computed column whose values have no type yet (all Null)
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adNumeric = 131,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

// How the layer stores and reads values of a field type.
enum class ValueClass { Integer, Boolean, Double, Date, Text, Any };

struct DeclaredType
{
    AdoType type = adVariant;
    int size = 0;   // the n of VARCHAR(n) / TEXT(n) / CHAR(n); 0 = no limit
};

// The ADO type of a declared column type. Jet's names first (LONG, INTEGER,
// SHORT, BYTE, COUNTER, YESNO, BIT, SINGLE, DOUBLE, CURRENCY, DATETIME, TEXT(n),
// VARCHAR(n), LONGTEXT, MEMO), then SQLite's affinity rules for the rest.
// An empty declaration gives adVariant.
DeclaredType TypeOfDeclaration(QStringView declaration);

ValueClass ClassOf(AdoType type);

// The largest and smallest value an integer type holds.
bool IntegerFits(AdoType type, qint64 value);

} // namespace vlt::db
