#pragma once

#include <QCborMap>

#include <concepts>
#include <memory>

namespace tovira {

/// The base of every record: its fields, shared by the record's copies. Records never change
/// once made, so a copy (a list delivered again, a row taken in place, a row a view holds) costs
/// one count instead of a copy of every field, and two copies compare equal without comparing
/// their fields. A field reads as `patient->fullName`; `*patient` is the whole Fields, so a
/// member pointer such as `&Patient::Fields::fullName` works with std::invoke and projections.
///
/// Record names the record's JSON list `jsonFields` and its `readFields` (models/json_fields.h).
template<class Record, class RecordFields>
class SharedRecord
{
public:
    using Fields = RecordFields;

    SharedRecord()
        : _fields(empty())
    {
    }
    explicit SharedRecord(Fields fields)
        : _fields(std::make_shared<const Fields>(std::move(fields)))
    {
    }
    // Copies only: a record moved from stays readable.
    SharedRecord(const SharedRecord &) = default;
    SharedRecord &operator=(const SharedRecord &) = default;

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Record fromJson(const QCborMap &row) { return Record(Record::readFields(row)); }

    [[nodiscard]] const Fields &fields() const { return *_fields; }
    [[nodiscard]] const Fields &operator*() const { return *_fields; }
    [[nodiscard]] const Fields *operator->() const { return _fields.get(); }

    [[nodiscard]] bool operator==(const SharedRecord &other) const requires std::equality_comparable<Fields>
    {
        return _fields == other._fields || *_fields == *other._fields;
    }

protected:
    ~SharedRecord() = default;

private:
    [[nodiscard]] static const std::shared_ptr<const Fields> &empty()
    {
        static const std::shared_ptr<const Fields> none = std::make_shared<const Fields>();
        return none;
    }

    std::shared_ptr<const Fields> _fields;
};

} // namespace tovira
