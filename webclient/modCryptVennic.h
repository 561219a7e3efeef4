#pragma once
// The password as the agenda server expects it: enciphered with the shared
// key (Config.ini of the web client's folder, section "Cadrelle", key
// "SharedCipherKey"; never part of the program) into the cipher's frame,
// written in uppercase hexadecimal. Each call frames the text with fresh
// random words, so the same password gives another text every time.

#include <QString>

#include <stdexcept>

namespace cadrelle::webclient {

// The key is missing from Config.ini; what() and message() say where it
// belongs.
class MissingKey : public std::runtime_error {
  public:
    explicit MissingKey(const QString& message);
    QString message() const { return message_; }

  private:
    QString message_;
};

// The enciphered text; "" for "". Throws MissingKey when Config.ini holds
// no key.
QString EncryptForServer(const QString& Text);

} // namespace cadrelle::webclient
