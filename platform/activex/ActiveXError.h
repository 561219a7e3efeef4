#pragma once
// Errors that a control or its container reports back to the caller, with
// the runtime error numbers the controls' callers know (6 overflow, 13 type
// mismatch, 380 invalid property value, 438 no such member).

#include <QString>

#include <stdexcept>

namespace cadrelle::activex {

class ActiveXError : public std::runtime_error {
  public:
    ActiveXError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number),
          description_(description) {}

    int number() const { return number_; }
    QString description() const { return description_; }

    static constexpr int kOverflow = 6;
    static constexpr int kTypeMismatch = 13;
    static constexpr int kInvalidPropertyValue = 380;
    static constexpr int kNoSuchMember = 438;

  private:
    int number_;
    QString description_;
};

} // namespace cadrelle::activex
