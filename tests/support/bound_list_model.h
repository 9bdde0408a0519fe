#pragma once

#include "platform/providers/record_list_model.h"

#include <QAbstractItemModelTester>

namespace tovira::test {

/// A screen's list model bound to a provider of the container, as the screen binds it, and
/// checked by QAbstractItemModelTester at every change it announces.
template<class Model>
class BoundListModel : public Model
{
public:
    template<class P>
    BoundListModel(ProviderContainer &container, const P &provider)
    {
        bindListModel(container, provider, static_cast<Model *>(this));
    }

private:
    QAbstractItemModelTester _tester { this, QAbstractItemModelTester::FailureReportingMode::Fatal };
};

} // namespace tovira::test
