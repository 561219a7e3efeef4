// A second workstation of the settings tests, on the same Config.mdb:
//
//   agenda_settings_peer CONFIG TAG COUNT
//       adds COUNT rules for Wednesday through the rules tab's data control
//       and write path (TypeText TAG-n), each then edited (TAG-n-edited),
//       the list read again between the writes as the tab does;
//   agenda_settings_peer CONFIG --delete COMPTEUR
//       deletes that rule.
//
// Exit status 0 when every write landed; 1 with the failure on stderr.

#include "platform/forms/DataControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "settings/RuleList.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace cadrelle;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    QTextStream err(stderr);
    try {
        if (args[2] == QLatin1String("--delete")) {
            jet::Database db = jet::Database::open(args[1]);
            db.execute(QStringLiteral("DELETE FROM Regles WHERE Compteur = ") +
                       QString::number(args[3].toInt()));
            return 0;
        }
        forms::DataControl data;
        data.setDatabaseName(args[1]);
        data.setKeyField(QStringLiteral("Compteur"));
        data.setRecordSource(settings::ruleListQuery(4, false));
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i) {
            settings::RuleRecord r;
            r.Jour = QStringLiteral("Mercredi");
            r.JourNumero = QStringLiteral("4");
            r.Semaine = 3;
            r.DateDebut = settings::ruleDate(QDate(2025, 1, 1));
            r.DateFin = settings::ruleDate(QDate(2025, 12, 31));
            r.HeureDebut = settings::ruleTime(QTime(8, 0));
            r.HeureFin = settings::ruleTime(QTime(9, 0));
            r.Praticien = QStringLiteral("Dr Bernard");
            r.PraticienNumero = QStringLiteral("2");
            r.TypeText = args[2] + QLatin1Char('-') + QString::number(i);
            r.TypeColor = 0xC0C0FF;
            data.refresh();
            const int key = settings::addRule(data, r);
            data.refresh();
            if (!data.findKey(key)) {
                err << "rule " << key << " not found again\n";
                return 1;
            }
            r.TypeText += QStringLiteral("-edited");
            settings::updateRule(data, r);
        }
        return 0;
    } catch (const jet::JetError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
