#pragma once

#include "patient_screen_fixture.h"

#include "features/visits/providers/prescription_providers.h"
#include "features/visits/providers/visit_providers.h"

#include <QProcess>
#include <QRegularExpression>

namespace tovira::test {

/// The profile and history pages of one stored patient, with the records they list.
class PatientRecordScreenTest : public PatientScreenTest
{
protected:
    /// Loads the page and hands the patient over as the route does, without turning the event
    /// loop: the page shows what it was handed, as nothing it reads has arrived yet.
    QObject *handOver(const QString &element, const Patient &shownPatient)
    {
        QObject *screen = load(element);
        if (screen)
            screen->setProperty("patient", QVariant::fromValue(shownPatient));
        return screen;
    }
    /// Loads the page with the patient handed over, as the route does; no QML warning allowed.
    QObject *open(const QString &element, const Patient &shownPatient)
    {
        MessageCollector messages;
        QObject *screen = handOver(element, shownPatient);
        if (!screen)
            return nullptr;
        fixture->settle();
        EXPECT_EQ(messages.messages(), QStringList());
        return screen;
    }
    Visit storedVisit(Visit::Fields fields)
    {
        fields.patientId = QStringLiteral("p1");
        fields.createdAt = fields.visitDate;
        fields.updatedAt = fields.visitDate;
        return run(container.read(visitRepositoryProvider)->createVisit(Visit(std::move(fields)), clinic()));
    }
    /// That many visits, one an hour a few a day from 1 March, each named "Visit <n>" in the order of
    /// their dates.
    void storedVisits(int count)
    {
        for (int i = 0; i < count; ++i)
            storedVisit({ .id = QStringLiteral("v%1").arg(i),
                .visitDate = at(1 + i / 3, 8 + i % 3),
                .chiefComplaint = QStringLiteral("Visit %1").arg(i) });
    }
    Prescription storedPrescription(const QString &id, const QString &visitId, QList<PrescriptionItem> items,
        std::optional<QString> doctorId = std::nullopt)
    {
        Prescription::Fields fields = prescription(id, visitId, std::move(items)).fields();
        fields.doctorId = std::move(doctorId);
        return run(container.read(prescriptionRepositoryProvider)
                       ->createPrescription(Prescription(std::move(fields)), clinic()));
    }
    static PrescriptionItem medicineLine(const QString &id, const QString &prescriptionId,
        const QString &name, std::optional<QString> dosage, std::optional<QString> frequency,
        std::optional<QString> duration, std::optional<QString> medicineId = std::nullopt)
    {
        PrescriptionItem::Fields fields = line(id, std::move(medicineId), prescriptionId).fields();
        fields.medicineNameSnapshot = name;
        fields.dosage = std::move(dosage);
        fields.frequency = std::move(frequency);
        fields.duration = std::move(duration);
        return PrescriptionItem(std::move(fields));
    }
    /// Waits until the named item shows, then gives its text.
    QString waitShown(const char *name)
    {
        (void)QTest::qWaitFor(
            [&] {
                auto *found = item(name);
                return found && found->isVisible();
            },
            20000);
        return shown(name);
    }
    [[nodiscard]] bool visible(const char *name) const
    {
        auto *found = item(name);
        return found && found->isVisible();
    }
    /// How many items of the window are named the prefix followed by a number: the cards made,
    /// or only those shown.
    [[nodiscard]] int madeCards(const QString &prefix, bool shownOnly = false) const
    {
        const QRegularExpression name(u"^"_qs + QRegularExpression::escape(prefix) + u"\\d+$"_qs);
        int made = 0;
        QList<QQuickItem *> pending { fixture->window()->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeLast();
            made += name.match(next->objectName()).hasMatch() && (!shownOnly || next->isVisible()) ? 1 : 0;
            pending.append(next->childItems());
        }
        return made;
    }
    /// Scrolls the named list to its end and waits until the named card shows.
    QString scrolledToEnd(const char *list, const char *lastCard)
    {
        QQuickItem *found = item(list);
        EXPECT_NE(found, nullptr) << list;
        if (!found)
            return {};
        QMetaObject::invokeMethod(found, "positionViewAtEnd");
        fixture->settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return visible(lastCard); }, 20000)) << lastCard;
        return shown(lastCard);
    }
    /// Presses a button through its clicked signal (popups animate in).
    void press(const char *name) const
    {
        QQuickItem *found = item(name);
        ASSERT_NE(found, nullptr) << name;
        QMetaObject::invokeMethod(found, "clicked");
        QCoreApplication::processEvents();
    }
    static QString textOf(const QByteArray &pdf)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), { QStringLiteral("-"), QStringLiteral("-") });
        pdftotext.write(pdf);
        pdftotext.closeWriteChannel();
        pdftotext.waitForFinished();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    [[nodiscard]] static QString clinic() { return receptionist()->clinicId; }
};

} // namespace tovira::test
