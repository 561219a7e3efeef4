#include "databases/frmCalendarDataChooser.h"

#include "platform/activex/UserControl.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/settings/UserSettings.h"
#include "platform/text/Files.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace cadrelle::databases {

namespace {

const QString App = QStringLiteral("Cadrelle");
const QString Section = QStringLiteral("Provider");

struct Kind {
    const char* option;
    const char* caption;
    const char* tag;
    const char* top;
    const char* bottom;
    const char* key;
    const char* value;
};

const Kind kinds[6] = {
    {},
    {"rdDP_Memory", "Use Memory data provider", "Built-in",
     "XML (binary) data file:", "Load/Save events when app Start/Exit.", "Memory", "events.xml"},
    {"rdDP_Access", "Use DataBase data provider (MS Access)", "Built-in", "DataBase file (*.mdb):",
     "Load/Save events on the fly (when we need show or change data).", "Access", "events.mdb"},
    {"rdDP_MAPI", "Use MAPI data provider (Outlook)", "Built-in", "",
     "Work with events from your Outlook calendar.", "MAPI", ""},
    {"rdDP_SQLServer", "Use SQL Server data provider", "Custom", "Connection string:", "",
     "SQLServer", "DSN=Calendar_SQLServer"},
    {"rdDP_MySQL", "Use MySQL data provider", "Custom", "Connection string:", "", "MySQL",
     "DSN=Calendar_MySQL"},
};

QString programFolderSlash() {
    QString folder = text::programFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/');
}

// One "key=value" of a connection text, as ODBC and OLE DB write them:
// blanks around "=" and the key, a value in braces ("}}" for a brace, ";"
// allowed) or in quotes (' or ", doubled inside), else up to the next ";".
// An opening brace or quote that never closes holds the rest of the text.
struct Attribute {
    QString raw;           // the text of the attribute as typed, without its ";"
    QString key;           // trimmed
    QString value;         // unquoted
    QChar quote;           // '{', '\'', '"' or none
    qsizetype valueAt = 0; // where the value (its quote included) starts in raw
    bool hasValue = false;
};

QList<Attribute> attributes(const QString& text) {
    QList<Attribute> list;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        Attribute a;
        const qsizetype begin = i;
        // The key runs to "=" ("==" is an "=" inside an OLE DB key) or ";".
        QString key;
        while (i < n && text[i] != QLatin1Char(';')) {
            if (text[i] == QLatin1Char('=')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('=')) {
                    key += QLatin1Char('=');
                    i += 2;
                    continue;
                }
                a.hasValue = true;
                ++i;
                break;
            }
            key += text[i++];
        }
        a.key = key.trimmed();
        if (a.hasValue) {
            while (i < n && text[i].isSpace())
                ++i;
            a.valueAt = i - begin;
            const QChar open = i < n ? text[i] : QChar();
            if (open == QLatin1Char('{') || open == QLatin1Char('\'') || open == QLatin1Char('"')) {
                const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
                a.quote = open;
                ++i;
                while (i < n) {
                    if (text[i] == close) {
                        if (i + 1 < n && text[i + 1] == close) {
                            a.value += close;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    a.value += text[i++];
                }
            }
            qsizetype end = i;
            while (end < n && text[end] != QLatin1Char(';'))
                ++end;
            if (a.quote.isNull())
                a.value = text.mid(i, end - i).trimmed();
            i = end;
        }
        a.raw = text.mid(begin, i - begin);
        list << a;
        if (i >= n)
            break;
        ++i; // the ";"
    }
    return list;
}

// PWD (ODBC), Password (OLE DB), "Jet OLEDB:Database Password" and the like.
bool isPasswordKey(const QString& key) {
    const QString k = key.simplified().toLower();
    return k == QLatin1String("pwd") || k.endsWith(QLatin1String("password"));
}

QString requoted(const QString& value, QChar quote) {
    const QChar close = quote == QLatin1Char('{') ? QLatin1Char('}') : quote;
    QString doubled = value;
    doubled.replace(close, QString(2, close));
    return quote + doubled + close;
}

} // namespace

frmCalendarDataChooser::frmCalendarDataChooser()
    : Form(QStringLiteral("frmCalendarDataChooser"), Counting::Counted) {}

QString frmCalendarDataChooser::withoutPassword(const QString& connection) {
    QStringList kept;
    bool removed = false;
    for (const Attribute& a : attributes(connection)) {
        if (a.hasValue && isPasswordKey(a.key)) {
            removed = true;
            continue;
        }
        // A quoted value may itself be a connection text (OLE DB's
        // "Extended Properties", an ODBC driver's options).
        if (!a.quote.isNull() && a.value.contains(QLatin1Char('='))) {
            const QString inner = withoutPassword(a.value);
            if (inner != a.value) {
                removed = true;
                kept << a.raw.left(a.valueAt) + requoted(inner, a.quote);
                continue;
            }
        }
        kept << a.raw;
    }
    return removed ? kept.join(QLatin1Char(';')) : connection;
}

void frmCalendarDataChooser::design(forms::FormWindow& w) {
    using forms::TwipsRect;
    w.setWindowTitle(QStringLiteral("Select data provider and data file"));
    w.setClientSizeTwips(7710, 3630);
    for (int t = 1; t <= 5; ++t) {
        const double top = 120 + (t - 1) * 330;
        options_[t] =
            forms::addOption(&w, QString::fromLatin1(kinds[t].option),
                             QString::fromLatin1(kinds[t].caption), TwipsRect{240, top, 4200, 300});
        // Set from the code, an option button keeps what it is given.
        options_[t]->setAutoExclusive(false);
        QLabel* tag =
            forms::addLabel(&w, QStringLiteral("lblTag%1").arg(t),
                            QString::fromLatin1(kinds[t].tag), TwipsRect{4560, top, 1200, 300});
        forms::setForeColor(tag, t <= 3 ? 0xFF0000u : 0x000080u); // blue, dark red
        connect(options_[t], &QRadioButton::toggled, this, [this, t] { optionClicked(t); });
    }
    txtLabelTop = forms::addLabel(&w, QStringLiteral("txtLabelTop"), QString(),
                                  TwipsRect{240, 1830, 7095, 255});
    txtConnectionStr =
        forms::addTextBox(&w, QStringLiteral("txtConnectionStr"), TwipsRect{240, 2100, 7095, 315});
    txtLabelBottom = forms::addLabel(&w, QStringLiteral("txtLabelBottom"), QString(),
                                     TwipsRect{240, 2460, 7095, 255});
    btnOK = forms::addKnobwell(&w, QStringLiteral("btnOK"), QStringLiteral("OK"),
                               TwipsRect{4800, 3000, 1335, 420});
    btnCancel = forms::addKnobwell(&w, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                                   TwipsRect{6240, 3000, 1335, 420});
    forms::setDefaultButton(btnOK);
    forms::setCancelButton(btnCancel);
    forms::onClick(btnOK, this, [this] { okClicked(); });
    forms::onClick(btnCancel, this, [this] { cancelClicked(); });
}

void frmCalendarDataChooser::onLoad() {
    Cancelled = false;
    for (int t = 1; t <= 5; ++t) {
        entries_[t] = {t, QString::fromUtf8(kinds[t].top), QString::fromUtf8(kinds[t].bottom),
                       settings::getSetting(App, Section, QString::fromLatin1(kinds[t].key),
                                            QString::fromUtf8(kinds[t].value))};
    }
    showEntry(m_eActiveDataProvider);
}

int frmCalendarDataChooser::positionOf(int type) const {
    for (int p = 1; p <= 5; ++p)
        if (entries_[p].type == type)
            return p;
    return 0;
}

void frmCalendarDataChooser::showEntry(int type) {
    const int position = positionOf(type);
    const ProviderEntry entry = position ? entries_[position] : ProviderEntry{};
    updating_ = true;
    for (int t = 1; t <= 5; ++t)
        options_[t]->setChecked(t == type);
    updating_ = false;
    txtLabelTop->setEnabled(position != 0);
    txtConnectionStr->setEnabled(position != 0);
    txtLabelBottom->setEnabled(position != 0);
    txtLabelTop->setText(entry.topText);
    txtLabelBottom->setText(entry.bottomText);
    txtConnectionStr->setText(entry.value);
    shownType_ = type;
}

void frmCalendarDataChooser::storeTextBox() {
    if (const int position = positionOf(shownType_))
        entries_[position].value = txtConnectionStr->text();
}

void frmCalendarDataChooser::optionClicked(int type) {
    if (updating_)
        return;
    storeTextBox();
    showEntry(type);
}

void frmCalendarDataChooser::okClicked() {
    storeTextBox();
    for (int p = 1; p <= 5; ++p)
        settings::saveSetting(App, Section, QString::fromLatin1(kinds[p].key),
                              withoutPassword(entries_[p].value));
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    const int position = positionOf(shownType_);
    settings::saveSetting(App, Section, QStringLiteral("Active"), QString::number(shownType_));
    settings::saveSetting(App, Section, QStringLiteral("ActivePath"),
                          position ? withoutPassword(entries_[position].value) : QString());
    Cancelled = false;
    unload();
}

void frmCalendarDataChooser::cancelClicked() {
    Cancelled = true;
    unload();
}

void frmCalendarDataChooser::onQueryUnload(bool&, forms::UnloadMode mode) {
    if (mode == forms::UnloadMode::FromControlMenu)
        Cancelled = true;
}

int frmCalendarDataChooser::ProviderType() const {
    const int position = positionOf(shownType_);
    return position ? entries_[position].type : 0;
}

QString frmCalendarDataChooser::ConnectionString() const {
    const int position = positionOf(shownType_);
    if (!position)
        return {};
    const QString& value = entries_[position].value;
    switch (entries_[position].type) {
    case 1:
        return QStringLiteral("Provider=XML;Data Source='") + programFolderSlash() + value +
               QStringLiteral("';Encoding=iso-8859-1;");
    case 2:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") +
               programFolderSlash() + value + QStringLiteral("';");
    case 3:
        return QStringLiteral("Provider=MAPI;");
    default:
        return QStringLiteral("Provider=Custom;") + value;
    }
}

} // namespace cadrelle::databases
