#pragma once
// A program folder for the agenda program in a temporary folder: Agenda.ini
// with the cipher key and one agenda section, a data folder, a patient
// folder and a log folder, and the launcher's enciphered command line.

#include "TestSupport.h"

#include <QString>

namespace cadrelle::testing {

inline const QString kTestKey = QStringLiteral("%&RmzP@wHj362Q417");

class AgendaFolder {
  public:
    // Writes [Cadrelle] SharedCipherKey and, for agenda n, [Agendan]
    // PathDBn = data folder and AgendaNamen = name; [Base] and [Sauvegarge]
    // point at the patient and log folders.
    explicit AgendaFolder(int n = 1, const QString& name = QStringLiteral("Cabinet"));
    QString programFolder() const { return tmp_.path() + QStringLiteral("/program/"); }
    QString dataFolder() const { return tmp_.path() + QStringLiteral("/data/"); }
    QString patientFolder() const { return tmp_.path() + QStringLiteral("/patients/"); }
    QString logFolder() const { return tmp_.path() + QStringLiteral("/log/"); }
    QString ini() const { return programFolder() + QStringLiteral("Agenda.ini"); }
    QString userSettings() const { return tmp_.path() + QStringLiteral("/user.ini"); }
    void writeIni(const QString& section, const QString& key, const QString& value) const;
    QString readIni(const QString& section, const QString& key) const;
    // The plain text enciphered with the key, as the launcher passes it.
    static QString commandLine(const QString& plainText);
    // Points CADRELLE_HOME and the per-user settings of this process here.
    void useInThisProcess() const;

  private:
    TempFolder tmp_;
};

} // namespace cadrelle::testing
