#pragma once

#include <memory>

namespace tovira {

/// A record's fields, shared by the record's copies. Records never change once made, so a copy
/// (a list delivered again, a row taken in place, a row a view holds) costs one count instead of
/// a copy of every field, and two copies compare equal without comparing their fields.
template<class Fields>
class SharedFields
{
public:
    SharedFields()
        : _fields(empty())
    {
    }
    explicit SharedFields(Fields fields)
        : _fields(std::make_shared<const Fields>(std::move(fields)))
    {
    }
    // Copies only: a record moved from stays readable.
    SharedFields(const SharedFields &) = default;
    SharedFields &operator=(const SharedFields &) = default;

    [[nodiscard]] const Fields &operator*() const { return *_fields; }
    [[nodiscard]] const Fields *operator->() const { return _fields.get(); }

    [[nodiscard]] friend bool operator==(const SharedFields &a, const SharedFields &b)
    {
        return a._fields == b._fields || *a._fields == *b._fields;
    }

private:
    [[nodiscard]] static const std::shared_ptr<const Fields> &empty()
    {
        static const std::shared_ptr<const Fields> none = std::make_shared<const Fields>();
        return none;
    }

    std::shared_ptr<const Fields> _fields;
};

} // namespace tovira
