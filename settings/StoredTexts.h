#pragma once
// The texts a settings dialog shows from a store (Config.mdb, Agenda.ini)
// that another workstation may write while the dialog is open.

#include <QString>

#include <functional>
#include <optional>

namespace cadrelle::settings {

// Stands for a missing (or empty) value: no stored text holds a NUL.
inline const QString kMissingText = QString(QChar(u'\0')) + QStringLiteral("missing");

// The stored text that read(def) returns, nullopt when the store lacks it.
template <typename Read> std::optional<QString> storedOrMissing(Read&& read) {
    const QString v = read(kMissingText);
    return v == kMissingText ? std::nullopt : std::optional<QString>(v);
}

// Whether the dialog writes a text it ends with: when changed in the
// dialog (text is not shown), or when shown in place of the stored text
// (written differs from read) while the store still holds what was read
// (nowStored, asked only then).
inline bool textToWrite(const QString& text, const QString& shown,
                        const std::optional<QString>& written, const std::optional<QString>& read,
                        const std::function<std::optional<QString>()>& nowStored) {
    if (text != shown)
        return true;
    return written != read && nowStored() == read;
}

} // namespace cadrelle::settings
