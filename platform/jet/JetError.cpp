#include "platform/jet/JetError.h"

namespace cadrelle::jet {

JetError::JetError(ErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

} // namespace cadrelle::jet
