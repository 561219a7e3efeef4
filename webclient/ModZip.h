#pragma once
// Unpacking the archives that the agenda server sends, and storing its
// answers: an archive answer ("Config.zip", "Events.zip", "Patients.zip")
// is written into the web client's folder and unpacked there; a recordset
// answer replaces the rows of table Event.
//
// An archive may only bring the three databases of the web client:
// Config.mdb, Events.mdb and Patients.mdb (names without regard to case, no
// folder part); anything else in it is left out (platform/zip). Each file is
// unpacked beside its target, opened as a database of this program that
// holds its table (Ini and Regles, Event, Signaletiques), and only then
// are the files of the archive renamed over the old ones, all of them or
// none, also when the program is killed in the middle (platform/zip
// FileSet.h); when one fails, every old file stays. (The original replaced
// whatever the archive held and went on as if a failed unpacking had
// worked.) One unpacking at a time works in the folder, also across
// processes.

#include <QByteArray>
#include <QString>

namespace cadrelle::webclient {

// Unpacks the archive into Folder (an empty Folder becomes the web
// client's folder, and the caller's variable receives it). When required
// is not empty, the archive must bring that file. True on success; false
// with *error set otherwise, every old file kept.
bool UnzipArchive(QString& ArchivePath, QString& Folder, const QString& required = {},
                  QString* error = nullptr);

// Stores an archive answer: decodes the body (ArchiveBody.h), writes it as
// the archive file of that name in the web client's folder (replaced
// whole), and unpacks it there, requiring `database`. "" when done, else
// the message that says why nothing was replaced.
QString StoreArchiveAnswer(const QString& archiveName, const QByteArray& body,
                           const QString& database);

// At the web client's start: finishes or undoes the replacement of its
// databases that a kill interrupted (every new file there and a database of
// this program: finished; otherwise the old set kept), then removes the
// temporary files that kills left in its folder (archives and databases
// being written). Skipped while another web client unpacks in the same
// folder. "" when all is well, else what could not be put right.
QString TidyClientFolder();

// The recordset answer: the body read whole as an XML recordset
// (RecordsetXml.h), then the rows of Event of the folder's Events.mdb
// replaced (AppointmentTable.h). "" when done, else why nothing changed.
QString ReplaceAppointmentsFromAnswer(const QByteArray& body);

} // namespace cadrelle::webclient
