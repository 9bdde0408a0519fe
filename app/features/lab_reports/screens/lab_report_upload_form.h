#pragma once

#include "features/patients/providers/patient_picker.h"
#include "features/shared/screens/holder_state_form.h"
#include "models/patient.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The lab report upload dialog's form: the patient (preset, or found by a search), the
/// report type, the summary and an optional PDF or image file of at most 20 MiB.
// The base is named with its namespace, so that the QML type registry links the two.
class LabReportUploadForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    /// A patient fixed by the caller (a Patient); no search then.
    Q_PROPERTY(QVariant presetPatient READ presetPatient WRITE setPresetPatient NOTIFY patientChanged)
    Q_PROPERTY(bool hasPreset READ hasPreset NOTIFY patientChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    /// The found patients, read a page at a time as the list scrolls on.
    // Named by its base: the patients module, whose model this is, already uses this one.
    Q_PROPERTY(QAbstractItemModel *results READ results CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY patientChanged)
    Q_PROPERTY(QString reportType READ reportType WRITE setReportType NOTIFY reportTypeChanged)
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(QString fileLabel READ fileLabel NOTIFY fileChanged)

public:
    static constexpr qint64 maxFileBytes = 20'971'520;
    static const QStringList allowedExtensions;

    explicit LabReportUploadForm(QObject *parent = nullptr);

    [[nodiscard]] QVariant presetPatient() const;
    void setPresetPatient(const QVariant &patient);
    [[nodiscard]] bool hasPreset() const { return _preset; }
    [[nodiscard]] QString searchText() const { return _searchText; }
    [[nodiscard]] PatientListModel *results() { return _picker.results(); }
    [[nodiscard]] bool searching() const { return _picker.searching(); }
    [[nodiscard]] QString selectedName() const
    {
        return _selected ? _selected->fields().fullName : QString();
    }
    [[nodiscard]] const std::optional<Patient> &selected() const { return _selected; }
    [[nodiscard]] QString reportType() const { return _reportType; }
    void setReportType(const QString &text);
    [[nodiscard]] QString summary() const { return _summary; }
    void setSummary(const QString &text);
    [[nodiscard]] QString fileLabel() const;

    /// A change typed into the patient search: the patient is deselected and a search runs.
    Q_INVOKABLE void editSearch(const QString &text);
    Q_INVOKABLE void selectPatient(int row);
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void upload();
    QCoro::Task<void> pickOneFile();
    QCoro::Task<bool> uploadReport();

Q_SIGNALS:
    void patientChanged();
    void searchTextChanged();
    void searchingChanged();
    void reportTypeChanged();
    void summaryChanged();
    void fileChanged();
    /// The report was saved: the dialog closes.
    void uploaded();

private:
    void bindContainer(ProviderContainer *container) override;
    struct PickedBytes
    {
        QString name;
        QByteArray bytes;
    };

    bool _preset = false;
    std::optional<Patient> _selected;
    QString _searchText;
    PatientPicker _picker;
    QString _reportType = QStringLiteral("CBC");
    QString _summary;
    std::optional<PickedBytes> _file;
};

} // namespace tovira
