#include "GestionType.h"

#include "foundation/modCadrelle.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QFile>

#include <exception>

#include <sys/stat.h>

namespace cadrelle::patients {

namespace {

struct LoadFailed {};

QString textOrEmpty(const jet::Recordset& rs, const char* column) {
    const QVariant v = rs.value(QString::fromUtf8(column));
    return v.isValid() ? v.toString() : QString();
}

QVariant required(const jet::Recordset& rs, const char* column) {
    const QVariant v = rs.value(QString::fromUtf8(column));
    if (!v.isValid())
        throw LoadFailed{};
    return v;
}

std::int32_t toNumber(const QVariant& v) {
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw LoadFailed{};
    return static_cast<std::int32_t>(n);
}

// The members read from a row, in the historical order; Agenda is left to
// the caller.
PatientRecord recordOf(const jet::Recordset& rs) {
    PatientRecord r;
    r.Nom = required(rs, "Nom").toString();
    r.Prenom = required(rs, "Prenom").toString();
    r.NomJeuneFille = textOrEmpty(rs, "Nom de jeune fille");
    const QVariant born = required(rs, "Date de Naissance");
    const QDateTime bornAt = born.toDateTime();
    if (!bornAt.isValid())
        throw LoadFailed{};
    r.DateNaissance = text::formatDate(bornAt.date());
    r.Numero = toNumber(required(rs, "Numero"));
    r.Sexe = rs.value(QStringLiteral("Sexe")).toBool();
    r.NomAssure = textOrEmpty(rs, "Nom de l'assuré");
    r.NomSesam = textOrEmpty(rs, "Nom_Sesam");
    r.PrenomSesam = textOrEmpty(rs, "Prenom_Sesam");
    r.Profession = textOrEmpty(rs, "Profession");
    r.Adresse1 = textOrEmpty(rs, "Adresse1");
    r.Adresse2 = textOrEmpty(rs, "Adresse2");
    r.CodePostal = textOrEmpty(rs, "Code Postal");
    r.Ville = textOrEmpty(rs, "Ville");
    r.Telephone1 = textOrEmpty(rs, "Telephone1");
    const QVariant contrat = rs.value(QStringLiteral("Contrat"));
    r.Contrat = contrat.isValid() ? text::boolWord(contrat.toBool()) : QString();
    r.Telephone2 = textOrEmpty(rs, "Telephone2");
    r.Mel = textOrEmpty(rs, "mèl");
    r.NumeroSecu = textOrEmpty(rs, "Numero de secu");
    r.INS_A = textOrEmpty(rs, "INS_A");
    r.INS_C = textOrEmpty(rs, "INS_C");
    r.Base = textOrEmpty(rs, "Base");
    return r;
}

// The agenda base that loads by number read, kept open between loads:
// opening it and reading its schema again was most of the cost of opening
// an appointment. The kept connection sees what other workstations write
// (each read starts from the file), and holds no lock between loads. It is
// opened again when the path names another file than the one it holds (a
// folder changed, a base replaced or restored under the same name), when
// the file's schema changed since it was opened (the storage layer keeps
// what it learnt of the tables per connection), and after any failure. A
// genuine Access file is read into memory when opened, so it is never kept.
class KeptBase {
  public:
    jet::Database& open(const QString& path) {
        FileId id;
        const bool found = fileId(path, id);
        if (db_.isOpen() && found && path == path_ && id == id_) {
            try {
                if (db_.schemaVersion() == schema_)
                    return db_;
            } catch (const std::exception&) {
            }
        }
        drop();
        // The file's identity is taken before it is opened: should it be
        // replaced in between, the next load sees a difference and opens
        // again, never the reverse.
        db_ = jet::Database::open(path, jet::OpenMode::ReadOnly);
        path_ = path;
        id_ = found ? id : FileId{};
        schema_ = db_.schemaVersion();
        return db_;
    }
    // The load is over: an Access file is closed, a base of this program kept.
    void done() {
        if (db_.isOpen() && db_.isAccessFile())
            drop();
    }
    void drop() {
        if (db_.isOpen())
            db_.close();
        db_ = jet::Database();
    }

  private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    static bool fileId(const QString& path, FileId& id) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        id = {st.st_dev, st.st_ino};
        return true;
    }

    jet::Database db_;
    QString path_;
    FileId id_;
    qint64 schema_ = -1;
};

KeptBase& keptAgendaBase() {
    static KeptBase kept;
    return kept;
}

void showName() {
    const PatientRecord& p = CurrentPatient();
    foundation::showPatientName(p.Nom + QLatin1Char(' ') + p.Prenom);
}

} // namespace

void ClearCurrentPatient() {
    CurrentPatient() = PatientRecord();
    foundation::showPatientName(QString());
}

void LoadCurrentPatientFromRow(const jet::Recordset& row) {
    try {
        PatientRecord r = recordOf(row);
        CurrentPatient() = r;
        CurrentPatient().Agenda = PatientKey(r.Numero);
    } catch (...) {
        ClearCurrentPatient();
        return;
    }
    showName();
}

void LoadCurrentPatient(std::int32_t numero) {
    KeptBase& kept = keptAgendaBase();
    try {
        const QString path =
            text::resolvePath(foundation::program().PatientFolder + QStringLiteral("Patients.mdb"));
        jet::Database& db = kept.open(path);
        PatientRecord r;
        {
            jet::Recordset rs =
                db.openRecordset(QStringLiteral("SELECT * FROM Signaletiques WHERE Numero = ") +
                                     QString::number(numero),
                                 jet::RecordsetType::Snapshot);
            if (rs.eof())
                throw LoadFailed{};
            r = recordOf(rs);
            r.Agenda = rs.value(QStringLiteral("Numero")).toString();
            rs.close();
        }
        kept.done();
        CurrentPatient() = r;
    } catch (const LoadFailed&) {
        kept.done();
        ClearCurrentPatient();
        return;
    } catch (...) {
        kept.drop(); // opened again next time
        ClearCurrentPatient();
        return;
    }
    showName();
}

std::int32_t NextPatientNumber(jet::Database& patients, std::int32_t compteur) {
    jet::Recordset rs = patients.openRecordset(
        QStringLiteral("SELECT TOP 1 Signaletiques.Numero FROM Signaletiques ORDER By "
                       "Signaletiques.Numero DESC"),
        jet::RecordsetType::Snapshot);
    try {
        if (rs.eof())
            return compteur;
        const QVariant highest = rs.value(0);
        rs.close();
        bool ok = false;
        const qlonglong n = highest.toLongLong(&ok) + 1;
        if (!highest.isValid() || !ok || n > INT32_MAX)
            return compteur; // the highest number cannot be read
        return compteur >= n ? compteur : static_cast<std::int32_t>(n);
    } catch (const std::exception&) {
        return compteur;
    }
}

QString PatientKey(std::int32_t numero) {
    if (numero <= 0)
        return {};
    const QString base = CurrentPatient().Base;
    return (base.isEmpty() ? QStringLiteral("Agenda") : base) +
           QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'));
}

} // namespace cadrelle::patients
