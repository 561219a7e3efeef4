#pragma once
// What the creation of a database file tells its caller, and how a failure
// is reported.
//
// A database is built in a temporary file of its folder and moved into
// place without replacing anything, so a half-built file never appears.
// When two workstations create the same file at once, one of them creates
// it and the other finds it already there: that is no failure, and no
// message is shown for it.

#include "platform/jet/Database.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace cadrelle::databases {

struct CreationResult {
    enum class Outcome {
        Created,      // this call made the file: "created at this start"
        AlreadyThere, // a file of that name existed, or another process made it first
        Failed        // nothing was made; error says why
    };
    Outcome outcome = Outcome::Failed;
    QString path;  // the file that was to be made
    QString error; // the message shown for a failure; empty otherwise

    // What start-up notes as "created at this start". A failed creation is
    // not counted: the open that follows fails and ends the program anyway,
    // and a file another workstation made is not this start's.
    bool createdNow() const { return outcome == Outcome::Created; }
    bool exists() const { return outcome != Outcome::Failed; }
};

// The failure message: the engine's error number in decimal (3044 path not
// valid, 3051 no permission, 3026 disk full, 3204 database exists... 3000
// for any other, jet::JetError::number), CR LF twice, then the
// description (what went wrong in French, then the technical detail on its
// own line); shown with the critical icon, an OK button and no title of its
// own. Returns the text shown.
QString reportCreationFailure(const std::exception& error);

// Makes the database file at path: AlreadyThere at once when a file of that
// name (without regard to case) is there; otherwise built atomically with
// build (tables, first rows). Created when this call made it, AlreadyThere
// when another process made it first, Failed (reported as above, nothing
// left behind) when the storage layer or build threw.
CreationResult createDatabaseFile(const QString& path, const jet::CreateOptions& options,
                                  const std::function<void(jet::Database&)>& build);

// An index on fields in that order, each ascending.
jet::IndexDef makeIndex(const QString& name, const QStringList& fields, bool primary, bool unique,
                        bool required);

} // namespace cadrelle::databases
