#include "foundation/PatientSearch.h"

#include "foundation/modCadrelle.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QStringList>

namespace cadrelle::foundation {

namespace {

QString searchCopy(const QString& database, const QString& lastName, const QString& firstName) {
    return QStringLiteral("(SELECT Signaletiques.Base, Signaletiques.Nom, Signaletiques.Prenom, "
                          "Signaletiques.[Date de Naissance], Signaletiques.[Derniere Visite], "
                          "Signaletiques.Numero, Signaletiques.Agenda FROM [;Database=") +
           database + QStringLiteral("].Signaletiques WHERE Nom LIKE '") + lastName +
           QStringLiteral("*' AND Prenom LIKE '") + firstName +
           QStringLiteral("*' ORDER BY Nom, Prenom ) ");
}

} // namespace

std::int32_t PatientNumberFromBody(const QString& body) {
    const QStringList pieces = body.split(u'§');
    if (pieces.size() < 12)
        return 0;
    return text::valInt(pieces.at(11));
}

QString BuildPatientSearchSQL(const QString& path1, const QString& path2, const QString& path3,
                              const QString& path4, const QString& lastNamePrefix,
                              const QString& firstNamePrefix, bool includeAgendaBase) {
    if (path1.isEmpty())
        return QString();
    QStringList bases{path1};
    if (!path2.isEmpty()) {
        bases << path2;
        if (!path3.isEmpty()) {
            bases << path3;
            if (!path4.isEmpty())
                bases << path4;
        }
    }
    if (includeAgendaBase)
        bases << program().PatientFolder + QStringLiteral("Patients.mdb");
    QStringList copies;
    for (const QString& base : bases)
        copies << searchCopy(text::resolvePath(base), lastNamePrefix, firstNamePrefix);
    return copies.join(QStringLiteral("UNION ALL "));
}

} // namespace cadrelle::foundation
