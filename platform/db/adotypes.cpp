/*
 * Maps a declared column type to an ADO code and size, sorts codes into the classes the layer
 * stores values by, and checks an integer against a type's range. TypeOfDeclaration trims and
 * upper-cases the text, strips a parenthesized size, looks the bare name up in a fixed table, and
 * otherwise falls back to substring rules. ClassOf and IntegerFits work from the resulting code
 * alone.
 */
#include "platform/db/adotypes.h"

#include <QString>

#include <limits>

namespace vlt::db {

DeclaredType TypeOfDeclaration(QStringView declaration)
{
    DeclaredType result;
    // Upper-cased so the name table and the substring tests match any spelling; an all-blank
    // declaration keeps the default adVariant.
    QString decl = declaration.trimmed().toString().toUpper();
    if (decl.isEmpty())
        return result;

    // The size in parentheses, VARCHAR(50) or DECIMAL(10,2).
    const qsizetype open = decl.indexOf(QLatin1Char('('));
    int size = 0;
    if (open >= 0) {
        const qsizetype close = decl.indexOf(QLatin1Char(')'), open);
        // Without a closing parenthesis, mid with length -1 takes the rest, so VARCHAR(50 still
        // gives 50.
        QStringView inside = QStringView(decl).mid(open + 1, close > open ? close - open - 1 : -1);
        const qsizetype comma = inside.indexOf(QLatin1Char(','));
        // Only the part before a comma is read: DECIMAL(10,2) gives 10, though DECIMAL isn't
        // sized, so its result size stays 0.
        if (comma >= 0)
            inside = inside.left(comma);
        bool ok = false;
        size = inside.trimmed().toInt(&ok);
        // A size that isn't a number, such as TEXT(MAX), or a negative one, counts as no limit.
        if (!ok || size < 0)
            size = 0;
        decl = decl.left(open).trimmed();
    }

    struct Name
    {
        const char *name;
        AdoType type;
        // Only sized names carry the parenthesized number into the result.
        bool sized;
    };
    static const Name names[] = {
        {"LONG", adInteger, false},        {"INTEGER", adInteger, false},
        {"INT", adInteger, false},         {"INTEGER4", adInteger, false},
        {"COUNTER", adInteger, false},     {"AUTOINCREMENT", adInteger, false},
        {"SHORT", adSmallInt, false},      {"SMALLINT", adSmallInt, false},
        {"INTEGER2", adSmallInt, false},   {"BYTE", adUnsignedTinyInt, false},
        {"TINYINT", adUnsignedTinyInt, false}, {"BIGINT", adBigInt, false},
        {"YESNO", adBoolean, false},       {"BIT", adBoolean, false},
        {"BOOLEAN", adBoolean, false},     {"LOGICAL", adBoolean, false},
        {"SINGLE", adSingle, false},       {"FLOAT4", adSingle, false},
        {"DOUBLE", adDouble, false},       {"FLOAT", adDouble, false},
        {"FLOAT8", adDouble, false},       {"REAL", adDouble, false},
        {"NUMBER", adDouble, false},       {"CURRENCY", adCurrency, false},
        {"MONEY", adCurrency, false},      {"DECIMAL", adNumeric, false},
        {"NUMERIC", adNumeric, false},     {"DATETIME", adDate, false},
        {"DATE", adDate, false},           {"TIME", adDate, false},
        {"TIMESTAMP", adDate, false},      {"TEXT", adVarWChar, true},
        {"VARCHAR", adVarWChar, true},     {"CHAR", adVarWChar, true},
        {"NVARCHAR", adVarWChar, true},    {"NCHAR", adVarWChar, true},
        {"STRING", adVarWChar, true},      {"LONGTEXT", adLongVarWChar, false},
        {"MEMO", adLongVarWChar, false},   {"NOTE", adLongVarWChar, false},
        {"CLOB", adLongVarWChar, false},   {"LONGCHAR", adLongVarWChar, false},
        {"BLOB", adLongVarBinary, false},  {"LONGBINARY", adLongVarBinary, false},
    };
    for (const Name &n : names) {
        // Whole names only: LONG INTEGER misses the table, then contains INT and becomes adInteger
        // with size 0.
        if (decl == QLatin1String(n.name)) {
            result.type = n.type;
            result.size = n.sized ? size : 0;
            return result;
        }
    }

    // Anything else by SQLite's affinity rules.
    if (decl.contains(QLatin1String("INT")))
        result.type = adInteger;
    else if (decl.contains(QLatin1String("CHAR")) || decl.contains(QLatin1String("CLOB"))
             || decl.contains(QLatin1String("TEXT")))
        result.type = adVarWChar;
    else if (decl.contains(QLatin1String("BLOB")))
        result.type = adLongVarBinary;
    else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA"))
             || decl.contains(QLatin1String("DOUB")))
        result.type = adDouble;
    else
        result.type = adNumeric;
    return result;
}

ValueClass ClassOf(AdoType type)
{
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt:
    case adBigInt:
        return ValueClass::Integer;
    case adBoolean:
        return ValueClass::Boolean;
    case adSingle:
    case adDouble:
    case adCurrency:
    case adNumeric:
        return ValueClass::Double;
    case adDate:
        return ValueClass::Date;
    case adVarWChar:
    case adLongVarWChar:
        return ValueClass::Text;
    // adVariant, adEmpty, adLongVarBinary and any other code fall here.
    default:
        return ValueClass::Any;
    }
}

bool IntegerFits(AdoType type, qint64 value)
{
    switch (type) {
    case adSmallInt:
        return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    case adInteger:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    case adUnsignedTinyInt:
        return value >= 0 && value <= 255;
    // Types without a checked range, adBigInt and adBoolean among them, accept any value.
    default:
        return true;
    }
}

} // namespace vlt::db
