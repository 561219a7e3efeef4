// Expected layouts of Config.mdb and Patients.mdb, in the form of SchemaText.h.
#pragma once

#include <QMap>
#include <QStringList>

// Builds the expected layouts afresh on each call, as a map from table name to description lines:
// the fields first in ascending number, then the indexes. QStringList equality depends on order
// and on every character, so a comparison with these lists fails on a swapped line or an extra
// space. The map is sorted by key, so iterating gives Events, Ini, Mirabeth, Notes, Regles,
// Signaletiques, not the order of the assignments below. The function is inline so that several
// sources can include this header without duplicate definitions.
inline QMap<QString, QStringList> expectedSchemas() {
    // Within these lists the attributes go together: each type=10 line has attr=2 and zero=1, each
    // type=12 line has size=0, attr=2 and zero=0, and the remaining types have zero=0. A new line
    // that breaks this pattern deserves a second look.
    QMap<QString, QStringList> s;
    // The primary index covers Section and Item together, so one section can hold many items but
    // each pair occurs once. Its columns are listed in index order, separated by a comma without a
    // space. The fields themselves say required=0; it is the index line that carries required=1,
    // and the same holds for the other primary indexes below.
    s["Ini"] = QStringList{
        QStringLiteral("field 0 Section type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 1 Item type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 2 Valeur type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral(
            "index idxPrimary (Section,Item) primary=1 unique=1 required=1 nulls=0 clustered=0"),
    };
    // Compteur, with attr=17 where other type=4 fields have attr=1, is the whole primary key, so
    // nothing here stops two rows from agreeing in all their other fields. Several facts are
    // stored both as a number and as text, such as JourNumero with Jour and PraticienNumero with
    // Praticien, and the schema does not tie the two together.
    s["Regles"] = QStringList{
        QStringLiteral("field 0 Compteur type=4 size=4 attr=17 zero=0 required=0"),
        QStringLiteral("field 1 DateDebut type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 2 DateFin type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 3 HeureDebut type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 4 HeureFin type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 5 JourNumero type=3 size=2 attr=1 zero=0 required=0"),
        QStringLiteral("field 6 Jour type=10 size=10 attr=2 zero=1 required=0"),
        QStringLiteral("field 7 Semaine type=3 size=2 attr=1 zero=0 required=0"),
        QStringLiteral("field 8 PraticienNumero type=3 size=2 attr=1 zero=0 required=0"),
        QStringLiteral("field 9 Praticien type=10 size=50 attr=2 zero=1 required=0"),
        QStringLiteral("field 10 TypeRV type=3 size=2 attr=1 zero=0 required=0"),
        QStringLiteral("field 11 TypeText type=10 size=50 attr=2 zero=1 required=0"),
        QStringLiteral("field 12 TypeColor type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral(
            "index idxPrimary (Compteur) primary=1 unique=1 required=1 nulls=0 clustered=0"),
    };
    // Names may contain spaces and accents, as in "Nom de l'assuré" or the index "Index Numero",
    // so a line cannot be split at spaces to recover its parts. The accented names also need this
    // header to be read in the encoding it was saved in, or they will not match. The primary key
    // is Nom, Prenom and Date de Naissance together, which rules out two rows with the same three
    // values. Numero is kept unique by a separate index, while Compteur appears in no index. The
    // two longest index lines are split into adjacent literals, and the space that ends the first
    // half is part of the text.
    s["Signaletiques"] = QStringList{
        QStringLiteral("field 0 Nom type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 1 Prenom type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 2 Date de Naissance type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 3 Nom de jeune fille type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 4 Nom de l'assuré type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 5 Sexe type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 6 Protection type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 7 Profession type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 8 Adresse1 type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 9 Adresse2 type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 10 Code Postal type=10 size=7 attr=2 zero=1 required=0"),
        QStringLiteral("field 11 Ville type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 12 Telephone1 type=10 size=20 attr=2 zero=1 required=0"),
        QStringLiteral("field 13 Telephone2 type=10 size=20 attr=2 zero=1 required=0"),
        QStringLiteral("field 14 Notes type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 15 Consultant1 type=10 size=30 attr=2 zero=1 required=0"),
        QStringLiteral("field 16 Consultant2 type=10 size=30 attr=2 zero=1 required=0"),
        QStringLiteral("field 17 Prise en charge type=10 size=12 attr=2 zero=1 required=0"),
        QStringLiteral("field 18 Numero de secu type=10 size=15 attr=2 zero=1 required=0"),
        QStringLiteral("field 19 Code CPAM type=10 size=8 attr=2 zero=1 required=0"),
        QStringLiteral("field 20 Code Centre type=10 size=8 attr=2 zero=1 required=0"),
        QStringLiteral("field 21 Debut ALD type=10 size=12 attr=2 zero=1 required=0"),
        QStringLiteral("field 22 Fin ALD type=10 size=12 attr=2 zero=1 required=0"),
        QStringLiteral("field 23 Fin de droit type=10 size=12 attr=2 zero=1 required=0"),
        QStringLiteral("field 24 Derniere Visite type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 25 No Dossier Comptable type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral("field 26 Numero type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral("field 27 reseau type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 28 adpar1 type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 29 adpar2 type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 30 Decede type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 31 Sesam_Vitale type=12 size=0 attr=2 zero=0 required=0"),
        QStringLiteral("field 32 Nom_Sesam type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 33 Prenom_Sesam type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 34 Sesam_SFI type=12 size=0 attr=2 zero=0 required=0"),
        QStringLiteral("field 35 Sesam_Mutuelle type=10 size=30 attr=2 zero=1 required=0"),
        QStringLiteral("field 36 Sesam_MutContrat type=10 size=30 attr=2 zero=1 required=0"),
        QStringLiteral("field 37 Sesam_MutAdherent type=10 size=30 attr=2 zero=1 required=0"),
        QStringLiteral("field 38 Sesam_Divers type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 39 IS_Assure type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 40 Photo type=12 size=0 attr=2 zero=0 required=0"),
        QStringLiteral("field 41 mèl type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 42 Pro_adresse1 type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 43 Pro_adresse2 type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 44 Pro_CP type=10 size=7 attr=2 zero=1 required=0"),
        QStringLiteral("field 45 Pro_Ville type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 46 Pro_Téléphone type=10 size=50 attr=2 zero=1 required=0"),
        QStringLiteral("field 47 Pro_Portable type=10 size=50 attr=2 zero=1 required=0"),
        QStringLiteral("field 48 Pro_Mèl type=10 size=50 attr=2 zero=1 required=0"),
        QStringLiteral("field 49 Ville_naissance type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 50 Note2 type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 51 Note3 type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 52 Contrat type=1 size=1 attr=1 zero=0 required=0"),
        QStringLiteral("field 53 Date_Contrat type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 54 CP_naissance type=10 size=7 attr=2 zero=1 required=0"),
        QStringLiteral("field 55 Dentition type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 56 Dentition2 type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 57 initial type=10 size=255 attr=2 zero=1 required=0"),
        QStringLiteral("field 58 Sesam_Mutdebut type=10 size=12 attr=2 zero=1 required=0"),
        QStringLiteral("field 59 Sesam_MutFin type=10 size=12 attr=2 zero=1 required=0"),
        QStringLiteral("field 60 INS_A type=10 size=32 attr=2 zero=1 required=0"),
        QStringLiteral("field 61 INS_C type=10 size=32 attr=2 zero=1 required=0"),
        QStringLiteral("field 62 Situation type=10 size=16 attr=2 zero=1 required=0"),
        QStringLiteral("field 63 Enfants type=10 size=2 attr=2 zero=1 required=0"),
        QStringLiteral("field 64 Médecin traitant type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 65 Compteur type=4 size=4 attr=17 zero=0 required=0"),
        QStringLiteral("field 66 Agenda type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral("field 67 Base type=10 size=32 attr=2 zero=1 required=0"),
        QStringLiteral(
            "index Index Numero (Numero) primary=0 unique=1 required=1 nulls=0 clustered=0"),
        QStringLiteral("index Index Sesam (Nom_Sesam,Prenom_Sesam,Date de Naissance) primary=0 "
                       "unique=0 required=0 nulls=0 clustered=0"),
        QStringLiteral("index Index Signaletiques (Nom,Prenom,Date de Naissance) primary=1 "
                       "unique=1 required=1 nulls=0 clustered=0"),
    };
    // ID is the primary key. IdxPatient starts with Numero and is not unique, so one Numero can
    // have many rows, even several with the same DateRv and HeureRV. Praticien has size=64 here
    // but size=50 in Regles; the two must not be made equal for the sake of tidiness, since each
    // line describes its own table.
    s["Events"] = QStringList{
        QStringLiteral("field 0 Numero type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral("field 1 DateRv type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 2 HeureRV type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 3 Praticien type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 4 DatePrise type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("field 5 Motif type=10 size=64 attr=2 zero=1 required=0"),
        QStringLiteral("field 6 ID type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral("field 7 DateModif type=8 size=8 attr=1 zero=0 required=0"),
        QStringLiteral("index IdxID (ID) primary=1 unique=1 required=1 nulls=0 clustered=0"),
        QStringLiteral("index IdxPatient (Numero,DateRv,HeureRV) primary=0 unique=0 required=0 "
                       "nulls=0 clustered=0"),
    };
    // Numero alone is the primary key, so there is at most one row for each number, in contrast to
    // Events. Texte and Txt are two separate fields with the same attributes, and both are
    // expected.
    s["Notes"] = QStringList{
        QStringLiteral("field 0 Numero type=4 size=4 attr=1 zero=0 required=0"),
        QStringLiteral("field 1 Texte type=12 size=0 attr=2 zero=0 required=0"),
        QStringLiteral("field 2 Txt type=12 size=0 attr=2 zero=0 required=0"),
        QStringLiteral("index Idx (Numero) primary=1 unique=1 required=1 nulls=0 clustered=0"),
    };
    // This list has no index line, and its field numbers run from 1 to 4, where the other tables
    // start at 0. A field's number is therefore one more than its position in the list, so code
    // should read the number from the text and not count lines.
    s["Mirabeth"] = QStringList{
        QStringLiteral("field 1 Type type=10 size=16 attr=2 zero=1 required=0"),
        QStringLiteral("field 2 Version type=10 size=16 attr=2 zero=1 required=0"),
        QStringLiteral("field 3 Password type=10 size=16 attr=2 zero=1 required=0"),
        QStringLiteral("field 4 Serial type=10 size=16 attr=2 zero=1 required=0"),
    };
    // The map is returned by value; Qt containers share their data until one copy is modified, so
    // a caller can change its own copy without affecting the result of another call.
    return s;
}
