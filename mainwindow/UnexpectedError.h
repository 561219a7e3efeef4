#pragma once
// An error that nothing caught while the window is created, loaded, laid
// out or answering an event (a damaged Config.mdb page, a table missing, a
// store that throws): shown with its number and its text, then the program
// ends with a non-zero status, never an abort without a word.
//
// The box: "Erreur d'exécution 'N' :", an empty line, what went wrong in
// French and, on its own line, the technical detail; critical icon, title
// "Cadrelle".

#include <QString>

#include <exception>

namespace cadrelle::mainwindow {

// Shows the box for error; returns the text shown. For an exception that is
// no std::exception, pass nullptr.
QString ReportUnexpectedError(const std::exception* error);

} // namespace cadrelle::mainwindow
