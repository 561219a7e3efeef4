#pragma once
// What SQLite may open by name: regular files and folders only.
//
// SQLite opens a database, its journal and the folder it syncs by their
// names, after our own checks. Any account of the practice can put a FIFO
// in the shared folder in place of one of them, also between those checks
// and SQLite's open: a plain open of a FIFO waits for its other end for
// ever (every workstation would hang), and a FIFO opened for reading and
// writing reads as an empty database.

namespace cadrelle::jet::detail {

// From now on, every file that SQLite's Unix layer opens is opened without
// waiting (O_NONBLOCK, taken off again once it is known to be a regular
// file) and is kept only when it is a regular file, a folder, or the
// system's random source; anything else is closed and reported to SQLite
// as a file that cannot be opened. Idempotent; called before the first
// connection is made.
void openRegularFilesOnly();

} // namespace cadrelle::jet::detail
