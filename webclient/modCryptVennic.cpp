/*
 * Enciphers one text for the server with the shared key, which is read again from the
 * configuration file on each call.
 */
#include "modCryptVennic.h"

#include "ClientFolder.h"

#include "foundation/EnCryptX.h"
#include "foundation/modAPI.h"

namespace cadrelle::webclient {

MissingKey::MissingKey(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString EncryptForServer(const QString& Text) {
    const auto key = foundation::readSharedCipherKey(configIniPath());
    // Checked before Text is looked at, so a missing key throws even for an empty text.
    if (!key)
        throw MissingKey(foundation::missingCipherKeyMessage(configIniPath()));
    foundation::EnCryptX cipher;
    return cipher.EncryptString(Text, *key, true, false);
}

} // namespace cadrelle::webclient
