#include "databases/DatabaseCreation.h"

#include "platform/jet/JetError.h"
#include "platform/ui/Ui.h"

namespace cadrelle::databases {

int engineErrorNumber(const std::exception& error) {
    const auto* jetError = dynamic_cast<const jet::JetError*>(&error);
    if (!jetError)
        return 3000;
    switch (jetError->kind()) {
    case jet::ErrorKind::CannotOpen:
        return 3044;
    case jet::ErrorKind::Busy:
        return 3051;
    case jet::ErrorKind::Io:
        return 3026;
    case jet::ErrorKind::AlreadyExists:
        return 3204;
    default:
        return 3000;
    }
}

QString reportCreationFailure(const std::exception& error) {
    const auto* jetError = dynamic_cast<const jet::JetError*>(&error);
    const QString description =
        jetError ? jetError->message() : QString::fromLocal8Bit(error.what());
    const QString text =
        QString::number(engineErrorNumber(error)) + QStringLiteral("\r\n\r\n") + description;
    ui::Ui::instance().msgBox(text, ui::vbOKOnly | ui::vbCritical);
    return text;
}

} // namespace cadrelle::databases
