/*
 * Turns the kind of a database failure into what is shown and reported: a French sentence, the
 * detailed message and an error number. A JetError keeps the kind and both texts from its
 * construction, and the general sentence for the kind is looked up only when no French text was
 * given. The free functions userText and errorNumber accept any exception, use the JetError
 * answers when it is one, and otherwise fall back to a general text and number.
 */
#include "platform/jet/JetError.h"

namespace cadrelle::jet {

namespace {

// There is no default case: Other, and a kind without a case of its own, reach the general
// sentence after the switch. A new kind needs its sentence here and its number in number().
QString generalFrench(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::CannotOpen:
        return QStringLiteral("La base de données ne peut pas être ouverte.");
    case ErrorKind::NotADatabase:
        return QStringLiteral("Le fichier n'est pas une base de données de ce programme.");
    case ErrorKind::Busy:
        return QStringLiteral("La base de données est occupée par un autre poste ; réessayez "
                              "dans un instant.");
    case ErrorKind::AlreadyExists:
        return QStringLiteral("Ce qui devait être créé existe déjà.");
    case ErrorKind::Syntax:
        return QStringLiteral("Une requête de la base de données est mal écrite.");
    case ErrorKind::NoSuchTable:
        return QStringLiteral("Une table de la base de données est introuvable.");
    case ErrorKind::NoSuchField:
        return QStringLiteral("Un champ de la base de données est introuvable.");
    case ErrorKind::NoSuchIndex:
        return QStringLiteral("Un index de la base de données est introuvable.");
    case ErrorKind::DuplicateKey:
        return QStringLiteral("Un enregistrement avec la même clé existe déjà.");
    case ErrorKind::Required:
        return QStringLiteral("Une valeur obligatoire manque.");
    case ErrorKind::TooLong:
        return QStringLiteral("Un texte est trop long pour son champ.");
    case ErrorKind::ZeroLength:
        return QStringLiteral("Un texte vide n'est pas permis dans ce champ.");
    case ErrorKind::OutOfRange:
        return QStringLiteral("Un nombre dépasse les limites de son champ.");
    case ErrorKind::TypeMismatch:
        return QStringLiteral("Une valeur n'a pas le type de son champ.");
    case ErrorKind::AutoNumberChange:
        return QStringLiteral("Un numéro automatique ne peut pas être changé.");
    case ErrorKind::NoCurrentRecord:
        return QStringLiteral("Aucun enregistrement en cours.");
    case ErrorKind::NotUpdatable:
        return QStringLiteral("La base de données ne peut pas être modifiée (lecture seule).");
    case ErrorKind::InvalidOperation:
        return QStringLiteral("Opération non valide sur la base de données.");
    case ErrorKind::Io:
        return QStringLiteral("Erreur de lecture ou d'écriture de la base de données.");
    case ErrorKind::Other:
        break;
    }
    return QStringLiteral("Erreur de la base de données.");
}

} // namespace

// The base class gets a UTF-8 copy for what(), while message_ keeps the QString, so userText()
// needs no conversion back.
JetError::JetError(ErrorKind kind, const QString& message, const QString& french)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message),
      french_(french) {}

QString JetError::french() const {
    // An empty French text counts as not given.
    return french_.isEmpty() ? generalFrench(kind_) : french_;
}

QString JetError::userText() const {
    // The French sentence comes first, and the detailed message follows on its own line.
    return french() + QStringLiteral("\r\n") + message_;
}

int JetError::number() const {
    switch (kind_) {
    case ErrorKind::CannotOpen:
        return 3044;
    case ErrorKind::Busy:
        return 3051;
    case ErrorKind::Io:
        return 3026;
    case ErrorKind::AlreadyExists:
        return 3204;
    case ErrorKind::NotADatabase:
        return 3343;
    case ErrorKind::DuplicateKey:
        return 3022;
    case ErrorKind::NoSuchTable:
        return 3078;
    case ErrorKind::NoSuchField:
        return 3265;
    case ErrorKind::Syntax:
        return 3075;
    case ErrorKind::Required:
        return 3314;
    case ErrorKind::TooLong:
        return 3163;
    case ErrorKind::ZeroLength:
        return 3315;
    case ErrorKind::NoCurrentRecord:
        return 3021;
    case ErrorKind::NotUpdatable:
        return 3027;
    case ErrorKind::TypeMismatch:
        return 3464;
    // Shared by the kinds not listed above: NoSuchIndex, OutOfRange, AutoNumberChange,
    // InvalidOperation and Other. A caller cannot tell these apart by number.
    default:
        return 3000;
    }
}

QString userText(const std::exception& error) {
    // The pointer form of the cast gives null for another type instead of throwing. The caller
    // must pass the exception as caught by reference, because a copy made as std::exception is no
    // longer a JetError.
    if (const auto* jetError = dynamic_cast<const JetError*>(&error))
        return jetError->userText();
    // Other exceptions carry only the bytes of what(), which are read here in the local 8-bit
    // encoding.
    return QStringLiteral("Erreur inattendue du programme.\r\n") +
           QString::fromLocal8Bit(error.what());
}

int errorNumber(const std::exception& error) {
    if (const auto* jetError = dynamic_cast<const JetError*>(&error))
        return jetError->number();
    // The same number as the default in number(), so 3000 does not show whether the error came
    // from the database.
    return 3000;
}

} // namespace cadrelle::jet
