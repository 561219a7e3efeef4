#pragma once
// The map page of an identity form: the patient's address put into the
// template System/Maps.htm of the program folder in place of its
// placeholder "------ADRESSE------", written to a private temporary folder
// and shown in the system's web browser.
//
// The address is outside text: it never becomes markup or code. Where the
// placeholder stands in the value of an href or src attribute the address
// is percent-encoded (UTF-8); inside a <script> element or the value of an
// event attribute (onload, onclick...) it is written as the body of a
// JavaScript string, every character but plain letters, digits and blanks
// as \uXXXX (the template puts the quotes around it); everywhere else it
// is HTML-escaped, every character beyond ASCII written as a numeric
// reference. The page's own encoding therefore does not matter. The
// template's bytes pass through unchanged around the placeholder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace cadrelle::patients {

inline constexpr char kMapPlaceholder[] = "------ADRESSE------";

// Adresse1 + " " + Adresse2 + " " + postal code + " " + town + " ", each as
// its box holds it (not trimmed).
QString mapAddress(const QString& address1, const QString& address2, const QString& postalCode,
                   const QString& town);

// The text HTML-escaped: & < > " ' and every character beyond ASCII as
// numeric references ("é" gives "&#233;").
QByteArray htmlEscape(const QString& text);
// The text percent-encoded for a URL: its UTF-8 bytes, all but letters,
// digits and "-._~" as %HH (a blank gives %20).
QByteArray percentEncode(const QString& text);

// The text as the body of a JavaScript string: ASCII letters, digits and
// blanks as they are, every other UTF-16 unit as \uXXXX ("é" gives
// "\u00E9", "'" gives "\u0027"). Safe in a script and in an HTML
// attribute alike.
QByteArray javaScriptStringBody(const QString& text);

// The template with every placeholder (exact, case counts) replaced by the
// address, escaped for where it stands (see the file comment).
QByteArray fillMapTemplate(const QByteArray& page, const QString& address);

// Opens a page in the system's browser; true when it was handed over.
using PageOpener = std::function<bool(const QUrl&)>;
// The opener in use (QDesktopServices by default); tests install their own.
PageOpener& mapPageOpener();

// The filled page on disk: "~maps.htm" in a temporary folder that only the
// user can read; the folder and the page go when the object goes.
class MapPageFile {
  public:
    // Reads the template, fills it and writes the page. On failure
    // isValid() is false and error() says why in French: the template
    // missing gives "Le modèle de carte est introuvable : " + its path.
    MapPageFile(const QString& templatePath, const QString& address);
    ~MapPageFile();
    MapPageFile(const MapPageFile&) = delete;
    MapPageFile& operator=(const MapPageFile&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString path() const { return path_; }
    // Deletes the page and its folder now (also done by the destructor).
    void remove();

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    QString error_;
};

// The template's path: System/Maps.htm of the program folder.
QString mapTemplatePath();

} // namespace cadrelle::patients
