#pragma once
// The web client's folder: what the web client's parts call the program
// folder, where Config.ini, the archives and the three databases live. It
// is the folder named by CADRELLE_HOME when that is set, else the user's
// data folder for this program (QStandardPaths::AppDataLocation), never the
// folder of the executable (a program folder that others share or that the
// user may not write).

#include <QString>

namespace cadrelle::webclient {

// Makes the web client's folder the process's program folder
// (text::programFolder()) and creates it when missing. False, with *error,
// when it cannot be created.
bool setUpClientFolder(QString* error = nullptr);

// The folder, ending with "/" (text::programFolder()).
QString clientFolder();

// clientFolder() + "Config.ini".
QString configIniPath();

} // namespace cadrelle::webclient
