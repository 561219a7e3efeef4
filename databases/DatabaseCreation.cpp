/*
 * Creates a database file when none is there and reports the attempt as a CreationResult. A
 * std::exception from the building step becomes a message box, and its text travels back in the
 * result, so callers check the outcome instead of catching. makeIndex is a separate helper for the
 * table definitions.
 */
#include "databases/DatabaseCreation.h"

#include "platform/jet/JetError.h"
#include "platform/text/Files.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>

namespace cadrelle::databases {

QString reportCreationFailure(const std::exception& error) {
    // What went wrong in French, the technical detail on its own line; the
    // file named is the one to be made, never the temporary one.
    const QString text = QString::number(jet::errorNumber(error)) +
                         QStringLiteral("\r\n\r\n") + jet::userText(error);
    ui::Ui::instance().msgBox(text, ui::vbOKOnly | ui::vbCritical);
    return text;
}

CreationResult createDatabaseFile(const QString& path, const jet::CreateOptions& options,
                                  const std::function<void(jet::Database&)>& build) {
    CreationResult result;
    result.path = path;
    // Saves building a temporary file for nothing. It can't settle the matter alone, since another
    // process may create the file just afterwards; the false returned below covers that case.
    if (QFileInfo::exists(text::resolvePath(path))) {
        result.outcome = CreationResult::Outcome::AlreadyThere;
        return result;
    }
    try {
        const bool created = jet::createDatabaseAtomically(path, options, build);
        result.outcome =
            created ? CreationResult::Outcome::Created : CreationResult::Outcome::AlreadyThere;
    } catch (const std::exception& e) {
        result.outcome = CreationResult::Outcome::Failed;
        result.error = reportCreationFailure(e);
    }
    return result;
}

jet::IndexDef makeIndex(const QString& name, const QStringList& fields, bool primary, bool unique,
                        bool required) {
    jet::IndexDef index;
    index.name = name;
    // The false beside each name stands for ascending order.
    for (const QString& f : fields)
        index.fields.append({f, false});
    index.primary = primary;
    index.unique = unique;
    index.required = required;
    return index;
}

} // namespace cadrelle::databases
