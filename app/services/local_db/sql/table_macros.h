/*
 * Turns one column list into the types of a table and their methods. Each use of the list hands it
 * a different per-column macro, so struct fields, enum positions, specs and accessors come out in
 * the same order, and a position means the same column in all of them. Reading goes from a row
 * through valuesByName and fromValues to a Data; writing goes from a Companion through toColumns,
 * whose list the integrity check, equality and hash also use. The declaring and the implementing
 * macro must be given the same list.
 */
#pragma once

// Each local table is declared once, as a list of its columns:
//
//   #define TOVIRA_EXAMPLE_TABLE_COLUMNS(X)
//       X(id, Text, NotNull, NoDefault, Field, sent)
//       X(localOp, Text, NotNull, Default(u"none"_s), Local)
//
// with the field name (camelCase; the SQL name, which is also the backend's JSON key, is its
// snake_case form), the kind, the nullability, the DEFAULT and, for a table that holds a record,
// the record field it carries: Field (the record field of the same name), As(name) (a record
// field named otherwise) or Local (kept on this device only; the record has no such field).
// A column carrying a record field also names how a push sends it (the sending rules of
// services/sync/sync_service.cpp: sent, nonEmptyOrNull, notSent, ...).
// TOVIRA_DECLARE_TABLE(ExampleTable, LIST) then declares the row type ExampleTableData, the change-set
// ExampleTableCompanion and the table description ExampleTableTable (SQL name example_table);
// TOVIRA_IMPLEMENT_TABLE defines them in one .cpp.

#include "services/local_db/sql/column_description.h"
#include "services/local_db/sql/slot.h"
#include "services/local_db/sql/sql_row.h"
#include "services/local_db/sql/sql_value.h"
#include "services/local_db/sql/table_description.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <vector>

namespace tovira {

/// A required parameter of an insert constructor: it has no default, so leaving it out of a
/// designated initialiser does not compile.
template<class T>
struct Required
{
    // The conversion is implicit, so a plain value can be given for the field, and an rvalue is
    // moved in. The constraint keeps copying intact: for a non-const Required this template would
    // otherwise match better than the copy constructor and try to build a T from the wrapper.
    template<class U>
    requires std::convertible_to<U, T> Required(U &&v)
        : value(std::forward<U>(v))
    {
    }
    T value;
};

/// The text of one change-set slot.
template<class T>
[[nodiscard]] QString slotText(const Slot<T> &slot)
{
    using namespace Qt::Literals::StringLiterals;
    // Checked first, so value() is reached only for a present slot. Absent and present with NULL
    // thus read differently in the text.
    if (!slot.isPresent())
        return u"absent"_s;
    return u"present("_s + fieldValueText(toFieldValue(slot.value())) + u')';
}

} // namespace tovira

// The two outcomes of a test: this one swallows the bracketed code, TOVIRA_EXPAND gives it back.
// Both are variadic so that commas inside the code do no harm.
#define TOVIRA_EAT(...)
#define TOVIRA_EXPAND(...) __VA_ARGS__

// TOVIRA_IF_REQUIRED(N, D)(code) keeps the code for a NOT NULL column without a DEFAULT.
#define TOVIRA_IF_REQUIRED(N, D) TOVIRA_IF_REQUIRED_##N(D)
// A nullable column may be left out of an insert whatever its DEFAULT, so D is dropped. The result
// is a bare macro name, which becomes a call only when rescanning meets the bracketed code after
// it.
#define TOVIRA_IF_REQUIRED_Nullable(D) TOVIRA_EAT
// Pastes onto the first token of D, so Default(u"none"_s) becomes a call of the _Default macro
// below and NoDefault a plain name. In the example list, the code for localOp ends as
// TOVIRA_EAT(code), which is nothing, and the code for id as TOVIRA_EXPAND(code), which is the
// code itself.
#define TOVIRA_IF_REQUIRED_NotNull(D) TOVIRA_IF_REQUIRED_NotNull_##D
#define TOVIRA_IF_REQUIRED_NotNull_NoDefault TOVIRA_EXPAND
// The value is dropped here, so a header that declares a table does not need what the DEFAULT
// expression names; that is first compiled where the table is implemented.
#define TOVIRA_IF_REQUIRED_NotNull_Default(value) TOVIRA_EAT

// Chooses by pasting in the same way: NoDefault gives std::nullopt, Default(u"none"_s) an optional
// with a FieldValue made from that text.
#define TOVIRA_DEFAULT_VALUE(D) TOVIRA_DEFAULT_VALUE_##D
#define TOVIRA_DEFAULT_VALUE_NoDefault std::nullopt
// The expression must be a single macro argument: a comma may stand inside round brackets, but not
// inside braces alone.
#define TOVIRA_DEFAULT_VALUE_Default(value) std::optional<::tovira::FieldValue>(::tovira::FieldValue(value))

// The value type by kind alone, for slots and insert parameters. Nullability reaches those only
// through the choice of required fields and the integrity check.
#define TOVIRA_KIND_TYPE(Kind) ::tovira::KindType<::tovira::ColumnKind::Kind>
// Adds the nullability. The fields of a row and the readField call that fills them both use this
// macro, so the two types cannot drift apart.
#define TOVIRA_FIELD_TYPE(Kind, N) ::tovira::FieldType<::tovira::ColumnKind::Kind, ::tovira::Nullability::N>

// The list puts no separator between its entries, so each per-column macro brings its own, here a
// comma. In the example list, id becomes 0, localOp 1, and Count, written after the list, 2: the
// number of columns. The trailing ... takes the record field and sending rule, which the macros
// here ignore, so entries of different length fit.
#define TOVIRA_COLUMN_INDEX(field, Kind, N, D, ...) field,
// List order becomes member order, which fromValues relies on when it fills the struct by
// position.
#define TOVIRA_DATA_FIELD(field, Kind, N, D, ...) TOVIRA_FIELD_TYPE(Kind, N) field;
// Every column gets a slot, required or not, so a change-set can also be a partial one. The
// companion adds a rowid slot of its own, so no column field can be named rowid.
#define TOVIRA_SLOT_FIELD(field, Kind, N, D, ...) ::tovira::Slot<TOVIRA_KIND_TYPE(Kind)> field;
// A column that may be omitted leaves no member here; the semicolon stands inside the brackets so
// that it vanishes too. Designated initialisers must follow member order, so callers give the
// required fields in column order.
#define TOVIRA_REQUIRED_FIELD(field, Kind, N, D, ...)                                                        \
    TOVIRA_IF_REQUIRED(N, D)(::tovira::Required<TOVIRA_KIND_TYPE(Kind)> field;)
// Columns:: is needed because the bare name inside the class is this accessor. The position fits
// because the base builds its columns from the same specs. An accessor hides a base method of the
// same name: a column called database would hide the database() that createAlias calls.
#define TOVIRA_COLUMN_ACCESSOR(field, Kind, N, D, ...)                                                       \
    [[nodiscard]] const ::tovira::ColumnDescription &field() const                                           \
    {                                                                                                        \
        return column(Columns::field);                                                                       \
    }

// Must be used directly inside namespace tovira: it closes that namespace for Q_DECLARE_TYPEINFO,
// which specialises a Qt template and has to stand at global scope, then opens it again. The
// specialisation must also come before the first use of a Qt container of these rows. Marking the
// row relocatable lets such containers move rows as raw bytes, so a new column kind must not use a
// type that holds a pointer into itself.
#define TOVIRA_DECLARE_TABLE(Name, COLUMNS)                                                                  \
    /** The column positions and declarations of the table. */                                               \
    struct Name##Columns                                                                                     \
    {                                                                                                        \
        enum Index : int { COLUMNS(TOVIRA_COLUMN_INDEX) Count };                                             \
        [[nodiscard]] static const std::vector<::tovira::ColumnSpec> &specs();                               \
    };                                                                                                       \
    /** One immutable row of the table, fields in column order. */                                           \
    struct Name##Data                                                                                        \
    {                                                                                                        \
        COLUMNS(TOVIRA_DATA_FIELD)                                                                           \
        [[nodiscard]] QString toString() const;                                                              \
        friend bool operator==(const Name##Data &a, const Name##Data &b);                                    \
    };                                                                                                       \
    [[nodiscard]] size_t qHash(const Name##Data &row, size_t seed = 0);                                      \
    /** Rows move by memory copy when a result list grows: every field is a Qt or plain value. */            \
    } /* namespace tovira */                                                                                 \
    Q_DECLARE_TYPEINFO(::tovira::Name##Data, Q_RELOCATABLE_TYPE);                                            \
    namespace tovira {                                                                                       \
    /** The values an insert must carry. */                                                                  \
    struct Name##Required                                                                                    \
    {                                                                                                        \
        COLUMNS(TOVIRA_REQUIRED_FIELD)                                                                       \
    };                                                                                                       \
    /** The values to write to the table: one slot per column, each absent or present. */                    \
    struct Name##Companion                                                                                   \
    {                                                                                                        \
        using Required = Name##Required;                                                                     \
        COLUMNS(TOVIRA_SLOT_FIELD)                                                                           \
        ::tovira::Slot<qint64> rowid;                                                                        \
        /** The required columns present; every other slot absent until set. */                              \
        [[nodiscard]] static Name##Companion insert(Required required);                                      \
        [[nodiscard]] ::tovira::ColumnValues toColumns() const;                                              \
        [[nodiscard]] QString toString() const;                                                              \
        friend bool operator==(const Name##Companion &a, const Name##Companion &b);                          \
    };                                                                                                       \
    [[nodiscard]] size_t qHash(const Name##Companion &changes, size_t seed = 0);                             \
    /** The table's description: names, columns, row reading and the integrity check. */                     \
    class Name##Table : public ::tovira::TableDescription                                                    \
    {                                                                                                        \
    public:                                                                                                  \
        using Data = Name##Data;                                                                             \
        using Companion = Name##Companion;                                                                   \
        using Columns = Name##Columns;                                                                       \
        explicit Name##Table(                                                                                \
            ::tovira::SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);         \
        [[nodiscard]] Name##Table createAlias(QString alias) const;                                          \
        /** Reads a row by result column name, under "tablePrefix." when given. */                           \
        [[nodiscard]] Data map(                                                                              \
            const ::tovira::SqlRow &row, const std::optional<QString> &tablePrefix = std::nullopt) const;    \
        /** Reads a row from values in column order. */                                                      \
        [[nodiscard]] Data fromValues(const ::tovira::SqlValue *values) const;                               \
        [[nodiscard]] ::tovira::IntegrityReport validateIntegrity(                                           \
            const Companion &changes, bool isInserting = false) const;                                       \
        COLUMNS(TOVIRA_COLUMN_ACCESSOR)                                                                      \
        friend bool operator==(const Name##Table &a, const Name##Table &b)                                   \
        {                                                                                                    \
            return a.aliasedName() == b.aliasedName();                                                       \
        }                                                                                                    \
    };                                                                                                       \
    [[nodiscard]] size_t qHash(const Name##Table &table, size_t seed = 0);

// Makes one element of the specs list, in the order of ColumnSpec's members. For localOp that is
// the field name "localOp", the SQL name "local_op", Text, NotNull and the DEFAULT. The SQL name
// has no other source, so renaming a field renames its column in the statements as well. The list
// is a static local of specs(): it is built on the first call, once even when threads race, and
// shared after that. The comma after the last element is legal in a braced list.
#define TOVIRA_COLUMN_SPEC(field, Kind, N, D, ...)                                                           \
    ::tovira::ColumnSpec { QStringLiteral(#field), ::tovira::snakeCaseOf(QStringLiteral(#field)),            \
        ::tovira::ColumnKind::Kind, ::tovira::Nullability::N, TOVIRA_DEFAULT_VALUE(D) },
// The field name and the literal next to it become one string at compile time. The separators are
// added later by join, so no entry has to know whether it is the last. The local list is called
// parts, so a column field cannot be.
#define TOVIRA_FIELD_TEXT(field, Kind, N, D, ...)                                                            \
    parts.append(QStringLiteral(#field ": ") + ::tovira::fieldValueText(::tovira::toFieldValue(field)));
// Starts with && because it follows "return true", so the first entry needs no special case.
// Comparing as FieldValue applies the same rule as sameColumnValues, so rows and change-sets agree
// on when two values are the same.
#define TOVIRA_FIELD_EQUAL(field, Kind, N, D, ...)                                                           \
    &&::tovira::sameFieldValue(::tovira::toFieldValue(a.field), ::tovira::toFieldValue(b.field))
// Each result is the seed for the next column, so column order matters. The hash starts from the
// same FieldValue form as the comparison; change the two together, since hashed containers need
// equal rows to hash alike.
#define TOVIRA_FIELD_HASH(field, Kind, N, D, ...)                                                            \
    seed = ::tovira::hashFieldValue(::tovira::toFieldValue(row.field), seed);
// Has to use the same test as TOVIRA_REQUIRED_FIELD: for a skipped column, required has no such
// member. A column with a DEFAULT is therefore missing from toColumns() unless the caller sets its
// slot.
#define TOVIRA_INSERT_ASSIGN(field, Kind, N, D, ...)                                                         \
    TOVIRA_IF_REQUIRED(N, D)(changes.field = std::move(required.field.value);)
// Skipping absent slots keeps the list in column order without duplicates, which the single pass
// of validateColumns depends on. With only localOp set there is one pair, under "local_op"; with
// id set too, the id pair comes first. A slot holding NULL is present and stays in, so the check
// can report it. The function around this has locals named specs and values, so no column field
// can bear those names.
#define TOVIRA_TO_COLUMN(field, Kind, N, D, ...)                                                             \
    if (field.isPresent())                                                                                   \
        values.emplace_back(specs[Columns::field].sqlName, ::tovira::toFieldValue(field.value()));
// Lists absent slots too, unlike toColumns(), so the text covers the whole change-set.
#define TOVIRA_SLOT_TEXT(field, Kind, N, D, ...)                                                             \
    parts.append(QStringLiteral(#field ": ") + ::tovira::slotText(field));
// Reads by position: localOp takes values[1], so the array must hold Count values in column order.
// map() gets such an array from valuesByName, which collects by name; fromValues takes the
// caller's as it is. The results go straight into the braces of Data, so the comma separates its
// members, and they are read from left to right.
#define TOVIRA_READ_FIELD(field, Kind, N, D, ...)                                                            \
    ::tovira::readField<TOVIRA_FIELD_TYPE(Kind, N)>(values[Columns::field], specs[Columns::field].sqlName),

// The primary key's SQL column names follow the list (u"id"_s).
#define TOVIRA_IMPLEMENT_TABLE(Name, COLUMNS, ...)                                                           \
    const std::vector<::tovira::ColumnSpec> &Name##Columns::specs()                                          \
    {                                                                                                        \
        static const std::vector<::tovira::ColumnSpec> list { COLUMNS(TOVIRA_COLUMN_SPEC) };                 \
        return list;                                                                                         \
    }                                                                                                        \
    QString Name##Data::toString() const                                                                     \
    {                                                                                                        \
        QStringList parts;                                                                                   \
        COLUMNS(TOVIRA_FIELD_TEXT)                                                                           \
        return QStringLiteral(#Name "Data(") + parts.join(QStringLiteral(", ")) + u')';                      \
    }                                                                                                        \
    bool operator==(const Name##Data &a, const Name##Data &b)                                                \
    {                                                                                                        \
        return true COLUMNS(TOVIRA_FIELD_EQUAL);                                                             \
    }                                                                                                        \
    size_t qHash(const Name##Data &row, size_t seed)                                                         \
    {                                                                                                        \
        COLUMNS(TOVIRA_FIELD_HASH)                                                                           \
        return seed;                                                                                         \
    }                                                                                                        \
    Name##Companion Name##Companion::insert(Required required)                                               \
    {                                                                                                        \
        Name##Companion changes;                                                                             \
        COLUMNS(TOVIRA_INSERT_ASSIGN)                                                                        \
        return changes;                                                                                      \
    }                                                                                                        \
    ::tovira::ColumnValues Name##Companion::toColumns() const                                                \
    {                                                                                                        \
        using Columns = Name##Columns;                                                                       \
        const auto &specs = Columns::specs();                                                                \
        ::tovira::ColumnValues values;                                                                       \
        values.reserve(specs.size());                                                                        \
        COLUMNS(TOVIRA_TO_COLUMN)                                                                            \
        return values;                                                                                       \
    }                                                                                                        \
    QString Name##Companion::toString() const                                                                \
    {                                                                                                        \
        QStringList parts;                                                                                   \
        COLUMNS(TOVIRA_SLOT_TEXT)                                                                            \
        parts.append(QStringLiteral("rowid: ") + ::tovira::slotText(rowid));                                 \
        return QStringLiteral(#Name "Companion(") + parts.join(QStringLiteral(", ")) + u')';                 \
    }                                                                                                        \
    bool operator==(const Name##Companion &a, const Name##Companion &b)                                      \
    {                                                                                                        \
        return ::tovira::sameColumnValues(a.toColumns(), b.toColumns());                                     \
    }                                                                                                        \
    size_t qHash(const Name##Companion &changes, size_t seed)                                                \
    {                                                                                                        \
        return ::tovira::hashColumnValues(changes.toColumns(), seed);                                        \
    }                                                                                                        \
    Name##Table::Name##Table(::tovira::SqlDatabase *database, std::optional<QString> alias)                  \
        : ::tovira::TableDescription(database, ::tovira::snakeCaseOf(QStringLiteral(#Name)),                 \
            &Name##Columns::specs, { __VA_ARGS__ }, std::move(alias))                                        \
    {                                                                                                        \
    }                                                                                                        \
    Name##Table Name##Table::createAlias(QString alias) const                                                \
    {                                                                                                        \
        return Name##Table(database(), std::move(alias));                                                    \
    }                                                                                                        \
    Name##Data Name##Table::map(const ::tovira::SqlRow &row, const std::optional<QString> &tablePrefix)      \
        const                                                                                                \
    {                                                                                                        \
        const std::vector<::tovira::SqlValue> values = valuesByName(row, tablePrefix);                       \
        return fromValues(values.data());                                                                    \
    }                                                                                                        \
    Name##Data Name##Table::fromValues(const ::tovira::SqlValue *values) const                               \
    {                                                                                                        \
        const auto &specs = Columns::specs();                                                                \
        return Data { COLUMNS(TOVIRA_READ_FIELD) };                                                          \
    }                                                                                                        \
    ::tovira::IntegrityReport Name##Table::validateIntegrity(const Companion &changes, bool isInserting)     \
        const                                                                                                \
    {                                                                                                        \
        return validateColumns(changes.toColumns(), isInserting);                                            \
    }                                                                                                        \
    size_t qHash(const Name##Table &table, size_t seed)                                                      \
    {                                                                                                        \
        return qHashMulti(seed, table.aliasedName(), table.actualTableName());                               \
    }
