/*
 * Turns one Jet SQL statement into SQLite's SQL. lex() cuts the source into tokens, and a
 * Translator plans over them before it writes: it finds LIKE conditions worth reporting and the
 * written values that need converting. emitRange() then copies the tokens to the output and
 * rewrites what differs, such as TOP, "&", True, dates and bracketed names, while literals become
 * numbered parameters in Bind mode. Unions of parenthesised SELECTs take their own path through
 * tryUnion(), which calls emitRange() for each member. The results gather in one Translation,
 * shared by all these steps, so the planning must come before the writing and the removal of the
 * LIKE marks after it.
 */
#include "platform/jet/JetSql.h"

#include "platform/jet/JetError.h"
#include "platform/jet/SchemaSql.h"
#include "platform/text/OleDate.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <cstring>
#include <optional>
#include <vector>

namespace cadrelle::jet {

namespace {

// A quoted text is a String with either quote character. A text in brackets is a Name, or an
// External when it begins with ";". What no other kind claims becomes Punct.
enum class Kind { Space, Word, Name, String, Number, Date, Param, External, Punct };

// Tokens cover the source without gaps, so the text from begin up to but not including end is the
// original spelling, and value is the content without its delimiters. For "[a]" at the start of
// the source, begin is 0, end is 3 and value is "a".
struct Token {
    Kind kind;
    qsizetype begin, end; // in the source
    QString value;        // Name, String, External: the content
    double number = 0;    // Date: OLE value
    // Word: its letters in upper case when it could be a keyword (ASCII,
    // at most 11 letters), so that keyword tests cost a memcmp.
    char upper[12] = {};
    // 0 means the word cannot be a keyword; wordIs() then fails on the length before it looks at
    // the letters.
    quint8 upperLength = 0;
};

// The longest keyword tested is DISTINCTROW, with 11 letters, which is why longer words are passed
// over. An early return may leave letters in upper, but the length stays 0 and makes them void.
void setUpper(Token& t, QStringView text) {
    if (text.size() > 11)
        return;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 127)
            return;
        t.upper[i] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    t.upperLength = quint8(text.size());
}

// Gives up the whole translation: the exception leaves translateJetSql(), so a caller never
// receives a half-built Translation.
[[noreturn]] void syntax(const QString& why) {
    throw JetError(ErrorKind::Syntax, QStringLiteral("syntax error in SQL: %1").arg(why));
}

// ASCII first: the texts are nearly all ASCII.
bool isWordStart(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    return c.isLetter();
}

// "$" may continue a word but not start one: "Left$" is one word, while "$x" reaches the branch of
// lex() that refuses named parameters.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '_' || u == '$';
    return c.isLetterOrNumber();
}

bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
    return c.isSpace();
}

// ASCII digits alone count here, unlike QChar::isDigit(), so the text of a Number token can go
// straight to the number conversions.
bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Each branch either throws or moves i forward and pushes the token from start to i, which keeps
// the tokens free of gaps. Signs are not part of numbers: "-5" gives a Punct and a Number.
// Keywords are not judged here, since their meaning depends on the place where they stand.
std::vector<Token> lex(QStringView s) {
    std::vector<Token> out;
    // A capacity guess of one token for three characters; a wrong guess costs a reallocation or
    // some memory, nothing else.
    out.reserve(size_t(s.size() / 3 + 4));
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (isBlank(c)) {
            while (i < n && isBlank(s[i]))
                ++i;
            out.push_back({Kind::Space, start, i, {}, 0});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    syntax(QStringLiteral("a text that starts at %1 is not closed: %2")
                               .arg(start + 1)
                               .arg(s.mid(start, 40).toString()));
                if (s[i] == c) {
                    // A doubled quote stands for one quote inside the text: 'd''or' gives d'or.
                    // The other quote character has no meaning here and is kept as it is.
                    if (i + 1 < n && s[i + 1] == c) {
                        v += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            out.push_back({Kind::String, start, i, v, 0});
        } else if (c == QLatin1Char('[')) {
            // The name runs to the first "]", with no way to escape one. Blanks, keywords and
            // punctuation inside lose their meaning, so [Order] is a Name and never matches a
            // keyword test.
            const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                syntax(QStringLiteral("a name in brackets is not closed: %1")
                           .arg(s.mid(start, 40).toString()));
            const QString v = s.mid(i + 1, close - i - 1).toString();
            i = close + 1;
            out.push_back(
                {v.startsWith(QLatin1Char(';')) ? Kind::External : Kind::Name, start, i, v, 0});
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = s.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                syntax(QStringLiteral("a date literal is not closed: %1")
                           .arg(s.mid(start, 40).toString()));
            double v = 0;
            // The date becomes its OLE number already here, so later steps treat it as a number
            // and no "#" reaches the output.
            if (!parseJetDateLiteral(s.mid(i + 1, close - i - 1), &v))
                syntax(QStringLiteral("%1 is not a date").arg(s.mid(i, close - i + 1).toString()));
            i = close + 1;
            out.push_back({Kind::Date, start, i, {}, v});
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(s[i + 1]))) {
            while (i < n && isDigit(s[i]))
                ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && isDigit(s[i]))
                    ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                // Looks ahead with j and takes the exponent only if a digit follows. "2E+3" is one
                // number, whereas "2e" gives the number 2 and then the word e.
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && isDigit(s[j])) {
                    i = j;
                    while (i < n && isDigit(s[i]))
                        ++i;
                }
            }
            // number stays 0 for this kind. emitRange() reads the digits again from the source, so
            // that a large integer does not lose digits by passing through a double.
            out.push_back({Kind::Number, start, i, {}, 0});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Kind::Word, start, i, {}, 0});
            setUpper(out.back(), s.mid(start, i - start));
        } else if (c == QLatin1Char('?')) {
            ++i;
            out.push_back({Kind::Param, start, i, {}, 0});
        } else if (c == QLatin1Char('@') || c == QLatin1Char(':') || c == QLatin1Char('$')) {
            // SQLite would take "@v" as a parameter numbered after the
            // literals; Jet SQL has no such thing.
            qsizetype j = i + 1;
            // The name is gathered for the error message alone; no token comes out of this branch.
            while (j < n && isWordChar(s[j]))
                ++j;
            syntax(QStringLiteral("%1 outside quotes is not Jet SQL (a named parameter?)")
                       .arg(s.mid(start, std::max<qsizetype>(j - start, 1)).toString()));
        } else {
            ++i;
            // Joins "<>", "<=", ">=" and "!=" into one token, so that a test for a lone "=" or "<"
            // cannot match half of an operator. Any other character becomes a token of its own.
            if (i < n && ((c == QLatin1Char('<') &&
                           (s[i] == QLatin1Char('>') || s[i] == QLatin1Char('='))) ||
                          (c == QLatin1Char('>') && s[i] == QLatin1Char('=')) ||
                          (c == QLatin1Char('!') && s[i] == QLatin1Char('='))))
                ++i;
            out.push_back({Kind::Punct, start, i, {}, 0});
        }
    }
    return out;
}

// w must be in upper case, because it is compared with the upper-case copy in the token. The
// source text is not needed for that, hence the unnamed first parameter.
bool wordIs(QStringView, const Token& t, QLatin1StringView w) {
    return t.kind == Kind::Word && t.upperLength == w.size() &&
           std::memcmp(t.upper, w.data(), size_t(w.size())) == 0;
}

// Matches one-character tokens only: testing for '<' does not match "<=".
bool punctIs(QStringView src, const Token& t, char c) {
    return t.kind == Kind::Punct && t.end - t.begin == 1 && src[t.begin] == QLatin1Char(c);
}

// Where a range of tokens ends in the output, for the callers that reshape.
struct Shape {
    // Offset in the output text, not in the source, just behind SELECT and its ALL, DISTINCT or
    // TOP: the place where further columns can be inserted. Like the two offsets below, it is -1
    // until found, and it concerns depth 0 alone.
    qsizetype selectListPos = -1;
    qsizetype orderTermsBegin = -1;
    qsizetype orderTermsEnd = -1;
    bool firstIsSelect = false;
    bool simple = true; // no DISTINCT, GROUP BY, UNION, join at the top
    QString fromTable;
    bool fromSeen = false;
    // A count of 1 means a lone table name. "FROM T" counts 1, "FROM T x" counts 2 and "FROM T AS
    // x" counts 3; blanks and punctuation do not count.
    int fromTokens = 0; // significant tokens after FROM before WHERE/ORDER/end
};

// Serves one statement: its members fill up during run() and are not reset. Positions passed
// between the methods are indexes into toks_, and a range includes its begin but not its end.
class Translator {
  public:
    // src is kept as a view, so the text must outlive the object.
    Translator(QStringView src, LiteralMode mode) : src_(src), mode_(mode) {}

    Translation run();

  private:
    // Index of the next token that is not blank, or end if there is none. i must be below end:
    // called with i equal to end it would give end + 1, which is why the lambdas sig and nextSig
    // test for that first.
    qsizetype next(qsizetype i, qsizetype end) const {
        ++i;
        while (i < end && toks_[size_t(i)].kind == Kind::Space)
            ++i;
        return i;
    }
    void emitRange(qsizetype b, qsizetype e, QString& out, Shape* shape);
    template <class Kept> void literal(QString& out, const QVariant& v, Kept kept);
    bool tryUnion(qsizetype b, qsizetype e, QString& out);
    QString external(const Token& t, qsizetype at, qsizetype end);
    // Conversions of written values (see the header).
    void planConversions(qsizetype b, qsizetype e);
    void wrapValue(qsizetype from, qsizetype last, const QString& table, const QString& column);
    QString nameOf(const Token& t) const;
    // LIKE conditions that bounds may serve (see LikeSite).
    void findLikeSites(qsizetype b, qsizetype e);
    bool betweenOwns(qsizetype andToken, qsizetype b) const;
    void finishLikeSites();

    QStringView src_;
    LiteralMode mode_;
    std::vector<Token> toks_;
    Translation tr_;
    // Text emitted before a token, and ")" closers emitted after it.
    std::vector<QString> opens_;
    // Both vectors run parallel to toks_ and stay empty unless planConversions() recognises a
    // write; emitRange() tests for that before it indexes them.
    std::vector<int> closes_;
    // LIKE sites found before emission: marked in the text as it is built
    // (the union reshaping moves text around), the marks taken out at the end.
    struct PendingSite {
        // columnToken is the first token of the operand, so for "T.c" it is the T. externalToken
        // is -1 when the table belongs to the main file.
        qsizetype columnToken, patternToken, externalToken;
        QString column, table, field;
        // Index from 0 into tr_.parameters, known only once emitRange() has written the pattern.
        int parameter = -1;
    };
    std::vector<PendingSite> sites_;
    // Site number by token, -1 for none. Both stay empty when the statement has no sites.
    std::vector<int> siteAtColumn_, siteAtPattern_;
    // Filled by external() during emission and read by finishLikeSites() afterwards, since a file
    // gets its number only when it is first written out.
    QHash<qsizetype, int> externalNumber_; // token -> attachment number (from 1)
};

// Marks of a LIKE site in the text being built; a source holding U+0001
// has no sites, so the marks cannot be confused with its text.
QString siteMark(int site, bool open) {
    // The opening mark of site 3 is U+0001, "3<", U+0001. The control character at both ends lets
    // finishLikeSites() find and cut the marks with a plain search.
    return QChar(1) + QString::number(site) + (open ? u'<' : u'>') + QChar(1);
}

// In Bind mode the value goes to the parameter list and the text gets "?" with its position from
// 1, so the third literal becomes "?3". The explicit number ties text and value together even when
// tryUnion() copies ORDER BY terms to a second place. In Keep mode kept() supplies the literal's
// text; it is a callable so that Bind mode does not build a string it would drop.
template <class Kept> void Translator::literal(QString& out, const QVariant& v, Kept kept) {
    if (mode_ == LiteralMode::Keep) {
        out += kept();
        return;
    }
    tr_.parameters.append(v);
    out += QLatin1Char('?');
    char digits[12];
    int n = 0;
    // Collects the digits from the last to the first, and the loop below writes them backwards:
    // for 12 it stores "2", "1" and writes "12".
    for (qsizetype k = tr_.parameters.size(); k > 0; k /= 10)
        digits[n++] = char('0' + k % 10);
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

// Registers the file and its table, and returns the quoted alias that replaces the bracketed text.
// The "." and the table name after it remain in the token stream, and emitRange() writes them as
// usual.
QString Translator::external(const Token& t, qsizetype at, qsizetype end) {
    // [;DATABASE=path] or [Type;PWD=x;DATABASE=path]: the path runs to the
    // end, or to a further ";PWD=" or ";UID=", so that a folder whose name
    // holds ";" or "=" reads back whole.
    QString path;
    bool found = false;
    static const QRegularExpression key(
        QStringLiteral(";\\s*DATABASE\\s*="), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nextKey(QStringLiteral(";\\s*(PWD|UID)\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(t.value);
    if (m.hasMatch()) {
        path = t.value.mid(m.capturedEnd());
        const QRegularExpressionMatch after = nextKey.match(path);
        if (after.hasMatch())
            path.truncate(after.capturedStart());
        path = path.trimmed();
        found = true;
    }
    if (!found || path.isEmpty())
        syntax(QStringLiteral("[%1] names no database file").arg(t.value));
    // The same path named twice shares one attachment. The comparison respects case, and
    // attachments and attachmentTables must grow together because they share their index.
    qsizetype n = tr_.attachments.indexOf(path);
    if (n < 0) {
        tr_.attachments.append(path);
        tr_.attachmentTables.append(QStringList());
        n = tr_.attachments.size() - 1;
    }
    externalNumber_.insert(at, int(n) + 1);
    // The table named after it: "." and a name, next to each other.
    if (at + 2 < end && punctIs(src_, toks_[size_t(at + 1)], '.')) {
        const Token& name = toks_[size_t(at + 2)];
        const QString table =
            name.kind == Kind::Name   ? name.value
            : name.kind == Kind::Word ? src_.mid(name.begin, name.end - name.begin).toString()
                                      : QString();
        // Each table is listed once for its file, whatever its case.
        if (!table.isEmpty() && !tr_.attachmentTables[n].contains(table, Qt::CaseInsensitive))
            tr_.attachmentTables[n].append(table);
    }
    return detail::quoteIdentifier(attachmentAlias(int(n) + 1));
}

// Writes the tokens from b up to e to out. A case that uses up several tokens moves i to the last
// of them. shape may be null; when given, it records what stands at depth 0, with offsets that
// count from the start of out, so the caller passes an empty string if it wants to cut or insert
// there.
void Translator::emitRange(qsizetype b, qsizetype e, QString& out, Shape* shape) {
    // One frame for each SELECT still open. Jet writes the row count at the front and SQLite at
    // the end, so the number waits here: "SELECT TOP 5 a FROM t ORDER BY a" becomes "SELECT a FROM
    // t ORDER BY a LIMIT 5".
    struct Frame {
        int depth;
        QString limit;
    };
    std::vector<Frame> frames;
    // One entry for each parenthesis depth, true while inside ORDER BY or GROUP BY terms. A number
    // there is a column position: in "ORDER BY 2" a bound parameter would be a constant to SQLite
    // and would sort nothing.
    std::vector<bool> orderContext(1, false);
    int depth = 0;
    bool firstWord = true;
    // Ends the SELECTs at this depth or deeper, innermost first. A frame without TOP is dropped
    // without writing anything.
    auto closeFrames = [&](int atDepth) {
        while (!frames.empty() && frames.back().depth >= atDepth) {
            if (!frames.back().limit.isEmpty()) {
                // The ORDER BY terms end before the LIMIT is written; otherwise tryUnion() would
                // copy the LIMIT into its window clause.
                if (shape && frames.back().depth == 0 && shape->orderTermsBegin >= 0 &&
                    shape->orderTermsEnd < 0)
                    shape->orderTermsEnd = out.size();
                out += QStringLiteral(" LIMIT ") + frames.back().limit;
            }
            frames.pop_back();
        }
    };
    for (qsizetype i = b; i < e; ++i) {
        // Kept because the cases below may move i; the closers after the switch are looked up for
        // the whole span from first to i.
        const qsizetype first = i;
        if (!siteAtColumn_.empty() && siteAtColumn_[size_t(i)] >= 0)
            out += siteMark(siteAtColumn_[size_t(i)], true);
        if (!opens_.empty())
            out += opens_[size_t(i)];
        const Token& t = toks_[size_t(i)];
        const QStringView text = src_.mid(t.begin, t.end - t.begin);
        switch (t.kind) {
        case Kind::Space:
            out += text;
            break;
        case Kind::Name:
            out += detail::quoteIdentifier(t.value);
            if (shape && depth == 0 && shape->fromSeen) {
                // The first name behind FROM is taken as the table; later ones only raise the
                // count, which tells run() that more than a bare name stands there.
                if (++shape->fromTokens == 1)
                    shape->fromTable = t.value;
            }
            break;
        case Kind::External:
            out += external(t, i, e);
            if (shape && depth == 0 && shape->fromSeen)
                shape->simple = false;
            break;
        case Kind::String:
            literal(out, QVariant(t.value), [&] { return detail::quoteString(t.value); });
            break;
        case Kind::Date:
            // 17 significant digits are enough to read back exactly the same double.
            literal(out, QVariant(t.number), [&] { return QString::number(t.number, 'g', 17); });
            break;
        case Kind::Number: {
            if (orderContext.back() || mode_ == LiteralMode::Keep) {
                out += text;
                break;
            }
            // Digits alone that fit in 64 bits are bound as an integer, the rest as a double: 42
            // stays an integer, while 4.0 and 9223372036854775808 become doubles. SQLite keeps the
            // two types apart.
            bool isInt = true;
            for (QChar c : text)
                if (!c.isDigit())
                    isInt = false;
            bool ok = false;
            const qlonglong asInt = isInt ? text.toLongLong(&ok) : 0;
            if (isInt && ok)
                literal(out, QVariant(asInt), [&] { return text.toString(); });
            else
                literal(out, QVariant(text.toDouble()), [&] { return text.toString(); });
            break;
        }
        case Kind::Param:
            // In Bind mode the parameter list holds the statement's own literals, so a "?" of the
            // caller would have no value there. Keep mode leaves the literals in the text, and the
            // "?" passes through.
            if (mode_ == LiteralMode::Bind)
                syntax(QStringLiteral("a \"?\" parameter needs a prepared statement"));
            out += text;
            break;
        case Kind::Punct: {
            const char16_t p0 = text.size() == 1 ? text[0].unicode() : u'\0';
            if (p0 == u'(') {
                ++depth;
                orderContext.push_back(false);
            } else if (p0 == u')') {
                // Must come before the ")" is written, so that the row limit stays inside:
                // "(SELECT TOP 1 a FROM t)" becomes "(SELECT a FROM t LIMIT 1)".
                closeFrames(depth);
                // A ")" without its "(" is passed on as text. The depth stays at 0 and the lowest
                // orderContext entry is kept, so back() remains valid.
                if (depth > 0) {
                    --depth;
                    orderContext.pop_back();
                }
            } else if (p0 == u',' && shape && depth == 0 && shape->fromSeen &&
                       shape->orderTermsBegin < 0) {
                shape->simple = false;
            }
            // Jet joins texts with "&", which in SQLite is a bitwise operator.
            if (p0 == u'&')
                out += QLatin1String("||");
            else if (p0 == u';')
                syntax(QStringLiteral("only one statement at a time"));
            else
                out += text;
            break;
        }
        case Kind::Word: {
            if (firstWord) {
                firstWord = false;
                if (shape)
                    shape->firstIsSelect = wordIs(src_, t, QLatin1StringView("SELECT"));
            }
            // True is -1 in Jet but 1 in SQLite, so the word cannot be passed on. Both truth
            // values are written as plain numbers in either mode and take no parameter.
            if (wordIs(src_, t, QLatin1StringView("TRUE"))) {
                out += QLatin1String("-1");
                break;
            }
            if (wordIs(src_, t, QLatin1StringView("FALSE"))) {
                out += QLatin1String("0");
                break;
            }
            if (wordIs(src_, t, QLatin1StringView("ORDER")) ||
                wordIs(src_, t, QLatin1StringView("GROUP"))) {
                // Without BY the word is ordinary and falls through to the code below. With BY,
                // both words and the blanks between them are copied here, so that the terms start
                // right after them.
                const qsizetype j = next(i, e);
                if (j < e && wordIs(src_, toks_[size_t(j)], QLatin1StringView("BY"))) {
                    const bool group = wordIs(src_, t, QLatin1StringView("GROUP"));
                    for (qsizetype k = i; k <= j; ++k)
                        out += src_.mid(toks_[size_t(k)].begin,
                                        toks_[size_t(k)].end - toks_[size_t(k)].begin);
                    i = j;
                    orderContext.back() = true;
                    if (shape && depth == 0) {
                        if (group)
                            shape->simple = false;
                        else
                            shape->orderTermsBegin = out.size();
                        // Ends the counting of FROM tokens; the sort or group terms would
                        // otherwise look like an alias.
                        shape->fromSeen = false;
                    }
                    break;
                }
            }
            // A new clause at this depth ends the sort or group terms, so numbers are bound again:
            // in "GROUP BY a HAVING b > 5" the 5 becomes a parameter.
            if (wordIs(src_, t, QLatin1StringView("WHERE")) ||
                wordIs(src_, t, QLatin1StringView("HAVING")) ||
                wordIs(src_, t, QLatin1StringView("FROM")) ||
                wordIs(src_, t, QLatin1StringView("SELECT")) ||
                wordIs(src_, t, QLatin1StringView("UNION")) ||
                wordIs(src_, t, QLatin1StringView("SET")) ||
                wordIs(src_, t, QLatin1StringView("VALUES")))
                orderContext.back() = false;
            if (shape && depth == 0) {
                if (wordIs(src_, t, QLatin1StringView("FROM"))) {
                    shape->fromSeen = true;
                } else if (wordIs(src_, t, QLatin1StringView("WHERE"))) {
                    shape->fromSeen = false;
                } else if (wordIs(src_, t, QLatin1StringView("UNION")) ||
                           wordIs(src_, t, QLatin1StringView("JOIN")) ||
                           wordIs(src_, t, QLatin1StringView("DISTINCT")) ||
                           wordIs(src_, t, QLatin1StringView("DISTINCTROW"))) {
                    shape->simple = false;
                } else if (shape->fromSeen) {
                    if (++shape->fromTokens == 1)
                        shape->fromTable = text.toString();
                }
            }
            // Writes the LIMIT of the SELECT on the left before the word UNION; later it would
            // apply to the wrong place.
            if (wordIs(src_, t, QLatin1StringView("UNION")))
                closeFrames(depth);
            // SQLite's DELETE takes no column list, so "DELETE * FROM T" and "DELETE T.* FROM T"
            // both become "DELETE FROM T".
            if (wordIs(src_, t, QLatin1StringView("DELETE"))) {
                out += text;
                // DELETE * FROM, DELETE T.* FROM
                qsizetype j = next(i, e);
                if (j < e && punctIs(src_, toks_[size_t(j)], '*')) {
                    i = j;
                } else if (j < e &&
                           (toks_[size_t(j)].kind == Kind::Word ||
                            toks_[size_t(j)].kind == Kind::Name) &&
                           !wordIs(src_, toks_[size_t(j)], QLatin1StringView("FROM"))) {
                    const qsizetype dot = next(j, e);
                    const qsizetype star = dot < e ? next(dot, e) : e;
                    // i moves only when the whole pattern of name, "." and "*" is there; otherwise
                    // the tokens are written unchanged by the following rounds.
                    if (star < e && punctIs(src_, toks_[size_t(dot)], '.') &&
                        punctIs(src_, toks_[size_t(star)], '*'))
                        i = star;
                }
                break;
            }
            if (wordIs(src_, t, QLatin1StringView("SELECT"))) {
                out += text;
                // Opened for a SELECT without TOP as well, with an empty limit, so that a frame's
                // depth tells which SELECT a closing parenthesis or a UNION ends.
                frames.push_back({depth, {}});
                // SELECT [ALL|DISTINCT|DISTINCTROW] [TOP n]
                qsizetype j = next(i, e);
                if (j < e && (wordIs(src_, toks_[size_t(j)], QLatin1StringView("DISTINCT")) ||
                              wordIs(src_, toks_[size_t(j)], QLatin1StringView("DISTINCTROW")) ||
                              wordIs(src_, toks_[size_t(j)], QLatin1StringView("ALL")))) {
                    // DISTINCTROW has no counterpart in SQLite and is written as DISTINCT. ALL
                    // changes nothing in the result, so the SELECT still counts as simple.
                    const bool all = wordIs(src_, toks_[size_t(j)], QLatin1StringView("ALL"));
                    out += all ? QLatin1String(" ALL") : QLatin1String(" DISTINCT");
                    if (shape && depth == 0 && !all)
                        shape->simple = false;
                    i = j;
                    j = next(i, e);
                }
                if (j < e && wordIs(src_, toks_[size_t(j)], QLatin1StringView("TOP"))) {
                    const qsizetype k = next(j, e);
                    if (k >= e || toks_[size_t(k)].kind != Kind::Number)
                        syntax(QStringLiteral("TOP needs a number"));
                    const qsizetype after = next(k, e);
                    if (after < e &&
                        wordIs(src_, toks_[size_t(after)], QLatin1StringView("PERCENT")))
                        syntax(QStringLiteral("TOP n PERCENT is not supported"));
                    // The number is kept as text and written later by closeFrames(), so it is not
                    // bound in either mode.
                    frames.back().limit = src_.mid(toks_[size_t(k)].begin,
                                                   toks_[size_t(k)].end - toks_[size_t(k)].begin)
                                              .toString();
                    // Jumps over TOP and its number, which drops both from the output.
                    i = k;
                }
                // The next token may touch the part just handled, as in "SELECT[a]" or "TOP 5[a]".
                // The blank keeps the keyword apart from what follows, including columns inserted
                // at selectListPos.
                if (i + 1 < e && toks_[size_t(i + 1)].kind != Kind::Space)
                    out += QLatin1Char(' ');
                if (shape && depth == 0 && shape->selectListPos < 0)
                    shape->selectListPos = out.size();
                break;
            }
            if (wordIs(src_, t, QLatin1StringView("DISTINCTROW"))) {
                out += QLatin1String("DISTINCT");
                break;
            }
            out += text;
            break;
        }
        }
        // Covers the tokens that a case has skipped as well, so an opener written before the span
        // always gets its ")".
        if (!closes_.empty())
            for (qsizetype k = first; k <= i && k < e; ++k)
                for (int c = closes_[size_t(k)]; c > 0; --c)
                    out += QLatin1Char(')');
        if (!siteAtPattern_.empty() && siteAtPattern_[size_t(i)] >= 0) {
            const int site = siteAtPattern_[size_t(i)];
            // The pattern's literal was appended in this very round, so it is the last parameter.
            // Sites exist in Bind mode alone, where literal() does append.
            sites_[size_t(site)].parameter = int(tr_.parameters.size()) - 1;
            out += siteMark(site, false);
        }
    }
    // SELECTs at depth 0 have no ")" to end them, so their limits are written at the end of the
    // range.
    closeFrames(0);
    if (shape && shape->orderTermsBegin >= 0 && shape->orderTermsEnd < 0)
        shape->orderTermsEnd = out.size();
}

// The name as the user wrote it, without brackets. An empty result means that the token is no
// name, and the callers stop on that.
QString Translator::nameOf(const Token& t) const {
    if (t.kind == Kind::Name)
        return t.value;
    if (t.kind == Kind::Word)
        return src_.mid(t.begin, t.end - t.begin).toString();
    return {};
}

// Plans the text "__jet_store(table, column, value)" around the tokens from..last; nothing is
// written until emitRange() runs. column is finished SQL, either a quoted name or a bare position.
// An empty value, for which valueEnd() gives -1 as last, is left alone.
void Translator::wrapValue(qsizetype from, qsizetype last, const QString& table,
                           const QString& column) {
    if (from > last)
        return;
    opens_[size_t(from)] += QStringLiteral("__jet_store(%1, %2, ")
                                .arg(detail::quoteString(table), column);
    ++closes_[size_t(last)];
}

// INSERT [INTO] T [(c, ...)] VALUES (v, ...)[, (...)] and
// UPDATE T SET c = v[, ...] [WHERE ...]: each v is wrapped.
void Translator::planConversions(qsizetype b, qsizetype e) {
    // Only notes what to insert and changes no token. The walk stops at the first form it does not
    // know; what was planned up to there stays, and the rest of the statement is written as it
    // stands.
    auto sig = [&](qsizetype i) { return i < e ? next(i, e) : e; };
    auto word = [&](qsizetype i, const char* w) {
        return i < e && wordIs(src_, toks_[size_t(i)], QLatin1StringView(w));
    };
    auto punct = [&](qsizetype i, char c) { return i < e && punctIs(src_, toks_[size_t(i)], c); };
    // The last token of a value: up to a "," or ")" at its own depth, or a
    // word that ends the list (WHERE) at depth 0.
    auto valueEnd = [&](qsizetype i, bool stopAtWhere) {
        // Gives the last token of the value and the index where the scan stopped. In "f(a, b), 3"
        // the comma inside the parentheses belongs to the value, and the scan stops at the second
        // comma.
        int depth = 0;
        qsizetype last = -1;
        for (; i < e; ++i) {
            const Token& t = toks_[size_t(i)];
            if (t.kind == Kind::Space)
                continue;
            if (depth == 0 && (punctIs(src_, t, ',') || punctIs(src_, t, ')')))
                break;
            if (depth == 0 && stopAtWhere && wordIs(src_, t, QLatin1StringView("WHERE")))
                break;
            if (punctIs(src_, t, '('))
                ++depth;
            else if (punctIs(src_, t, ')'))
                --depth;
            last = i;
        }
        return std::pair{last, i};
    };
    qsizetype i = b;
    while (i < e && toks_[size_t(i)].kind == Kind::Space)
        ++i;
    const bool insert = word(i, "INSERT");
    if (!insert && !word(i, "UPDATE"))
        return;
    i = sig(i);
    if (insert && word(i, "INTO"))
        i = sig(i);
    if (i >= e)
        return;
    const QString table = nameOf(toks_[size_t(i)]);
    if (table.isEmpty())
        return;
    i = sig(i);
    if (i < e && punct(i, '.')) // a qualified name: not one of this file's tables
        return;
    // Sized before the first wrapValue(), which indexes both. The statements that returned above
    // leave them empty.
    opens_.assign(toks_.size(), QString());
    closes_.assign(toks_.size(), 0);
    tr_.writtenTable = table;
    if (insert) {
        QStringList columns;
        if (punct(i, '(')) {
            for (i = sig(i); i < e && !punct(i, ')'); i = sig(i)) {
                if (punct(i, ','))
                    continue;
                qsizetype n = i;
                // T.c: the last part names the column.
                while (sig(n) < e && punct(sig(n), '.') && sig(sig(n)) < e)
                    n = sig(sig(n));
                columns << nameOf(toks_[size_t(n)]);
                i = n;
            }
            i = sig(i);
        }
        // An INSERT that takes its rows from a SELECT has no value list to wrap, though
        // writtenTable is set by now.
        if (!word(i, "VALUES"))
            return;
        // One round for each row; k starts again at 0, because every row follows the same column
        // list.
        for (i = sig(i); punct(i, '('); i = sig(i)) {
            int k = 0;
            for (i = sig(i); i < e;) {
                const auto [last, stop] = valueEnd(i, false);
                // With a column list the value gets its column's name, without one its position
                // counted from 0. A value beyond the end of the list gets an empty string and is
                // not wrapped.
                const QString column = k < columns.size() ? detail::quoteString(columns[k])
                                       : columns.isEmpty() ? QString::number(k)
                                                           : QString();
                if (!column.isEmpty())
                    wrapValue(i, last, table, column);
                ++k;
                i = stop;
                if (!punct(i, ','))
                    break;
                i = sig(i);
            }
            // For "(1, 2), (3, 4)" i now stands on the comma between the rows, and the loop's own
            // step moves it to the next "(".
            i = sig(i); // after ")"
            if (!punct(i, ','))
                break;
        }
        return;
    }
    if (!word(i, "SET"))
        return;
    for (i = sig(i); i < e;) {
        qsizetype n = i;
        while (sig(n) < e && punct(sig(n), '.') && sig(sig(n)) < e)
            n = sig(sig(n));
        const QString column = nameOf(toks_[size_t(n)]);
        i = sig(n);
        if (column.isEmpty() || !punct(i, '='))
            return;
        i = sig(i);
        // Stops at WHERE too: in "SET a = 1 WHERE b = 2" the 1 is wrapped and the 2, which is
        // compared and not stored, is not.
        const auto [last, stop] = valueEnd(i, true);
        wrapValue(i, last, table, detail::quoteString(column));
        i = stop;
        if (!punct(i, ','))
            break;
        i = sig(i);
    }
}

// Keeps findLikeSites() from taking a keyword for a column, table or alias. A bracketed name such
// as [Order] is no Word token and is therefore still accepted.
bool isReservedWord(QStringView src, const Token& t) {
    for (const char* w :
         {"NOT",      "AND",   "OR",    "WHERE", "HAVING", "SELECT", "FROM",   "BETWEEN",
          "IS",       "NULL",  "TRUE",  "FALSE", "ON",     "IN",     "EXISTS", "CASE",
          "WHEN",     "THEN",  "ELSE",  "END",   "LIKE",   "ALL",    "AS",     "BY",
          "DISTINCT", "UNION", "ORDER", "GROUP", "JOIN",   "LIMIT",  "TOP",    "ESCAPE"})
        if (wordIs(src, t, QLatin1StringView(w)))
            return true;
    return false;
}

// Whether the AND at andToken is the AND of a BETWEEN (a BETWEEN b AND c).
bool Translator::betweenOwns(qsizetype andToken, qsizetype b) const {
    int depth = 0;
    for (qsizetype k = andToken - 1; k >= b; --k) {
        const Token& t = toks_[size_t(k)];
        if (t.kind == Kind::Space)
            continue;
        if (punctIs(src_, t, ')')) {
            ++depth;
            continue;
        }
        if (punctIs(src_, t, '(')) {
            // An open parenthesis here encloses the AND itself, so a BETWEEN further left belongs
            // to an outer expression.
            if (depth == 0)
                return false;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (wordIs(src_, t, QLatin1StringView("BETWEEN")))
            return true;
        for (const char* w : {"AND", "OR", "WHERE", "HAVING", "ON", "SELECT", "FROM", "WHEN",
                              "THEN", "ELSE", "NOT"})
            if (wordIs(src_, t, QLatin1StringView(w)))
                return false;
    }
    return false;
}

// column LIKE 'literal', where the column is exactly the left operand (the
// condition follows WHERE, HAVING, AND, OR, NOT or "(") and the literal
// exactly the right one (AND, OR, ")", ORDER, GROUP, HAVING, UNION or the
// end follow it), the column of the one table that its SELECT reads.
void Translator::findLikeSites(qsizetype b, qsizetype e) {
    auto prevSig = [&](qsizetype i) {
        for (--i; i >= b; --i)
            if (toks_[size_t(i)].kind != Kind::Space)
                return i;
        // -1 lies below any b, so the lambdas below, which check their bounds, answer false for
        // it, and loops that run while i >= b end.
        return qsizetype(-1);
    };
    auto nextSig = [&](qsizetype i) { return i < e ? next(i, e) : e; };
    auto isNameToken = [&](qsizetype i) {
        if (i < b || i >= e)
            return false;
        const Token& t = toks_[size_t(i)];
        return t.kind == Kind::Name || (t.kind == Kind::Word && !isReservedWord(src_, t));
    };
    auto word = [&](qsizetype i, const char* w) {
        return i >= b && i < e && wordIs(src_, toks_[size_t(i)], QLatin1StringView(w));
    };
    auto punct = [&](qsizetype i, char c) {
        return i >= b && i < e && punctIs(src_, toks_[size_t(i)], c);
    };
    for (qsizetype k = b; k < e; ++k) {
        if (!word(k, "LIKE"))
            continue;
        // The pattern and what follows it.
        const qsizetype pattern = nextSig(k);
        // The pattern must be known at translation time and become a parameter of its own, which
        // only a plain text literal does.
        if (pattern >= e || toks_[size_t(pattern)].kind != Kind::String)
            continue;
        const qsizetype after = nextSig(pattern);
        if (!(after >= e || punct(after, ')') || word(after, "AND") || word(after, "OR") ||
              word(after, "ORDER") || word(after, "GROUP") || word(after, "HAVING") ||
              word(after, "UNION")))
            continue;
        // The column, perhaps qualified, and what comes before it.
        const qsizetype fieldToken = prevSig(k);
        if (!isNameToken(fieldToken))
            continue;
        qsizetype column = fieldToken;
        QString qualifier;
        if (punct(prevSig(fieldToken), '.')) {
            const qsizetype q = prevSig(prevSig(fieldToken));
            if (!isNameToken(q))
                continue;
            qualifier = nameOf(toks_[size_t(q)]);
            column = q;
        }
        const qsizetype before = prevSig(column);
        // The AND of a BETWEEN is refused because the name behind it is the upper bound: in "x
        // BETWEEN 1 AND c LIKE 'a'" the c does not stand alone on the left of LIKE.
        if (!(word(before, "WHERE") || word(before, "HAVING") || word(before, "OR") ||
              word(before, "NOT") || punct(before, '(') ||
              (word(before, "AND") && !betweenOwns(before, b))))
            continue;
        // The FROM of its SELECT, at the same depth.
        qsizetype from = -1;
        // Searches backwards and steps over closed groups, so a FROM inside a finished subquery is
        // not mistaken for this one. A SELECT or an unmatched "(" marks the limit of the search.
        int depth = 0;
        for (qsizetype i = prevSig(column); i >= b; i = prevSig(i)) {
            if (punct(i, ')')) {
                ++depth;
            } else if (punct(i, '(')) {
                if (depth-- == 0)
                    break;
            } else if (depth == 0 && word(i, "SELECT")) {
                break;
            } else if (depth == 0 && word(i, "FROM")) {
                from = i;
                break;
            }
        }
        if (from < 0)
            continue;
        // One table: [external.]table [[AS] alias], then WHERE.
        qsizetype i = nextSig(from);
        qsizetype external = -1;
        if (i < e && toks_[size_t(i)].kind == Kind::External) {
            external = i;
            i = nextSig(i);
            if (!punct(i, '.'))
                continue;
            i = nextSig(i);
        }
        if (!isNameToken(i))
            continue;
        const QString table = nameOf(toks_[size_t(i)]);
        QString alias;
        i = nextSig(i);
        if (word(i, "AS"))
            i = nextSig(i);
        if (isNameToken(i)) {
            alias = nameOf(toks_[size_t(i)]);
            i = nextSig(i);
        }
        // A comma or JOIN here means a second table, and the column might belong to that one.
        if (!word(i, "WHERE") && !word(i, "HAVING") && !word(i, "GROUP") && !word(i, "ORDER"))
            continue;
        // A qualifier must name the table or its alias; another name may refer to an outer query.
        if (!qualifier.isEmpty() && qualifier.compare(table, Qt::CaseInsensitive) != 0 &&
            qualifier.compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        // Spells the operand as emitRange() will write it, but without blanks around the ".".
        QString text;
        for (qsizetype t = column; t <= fieldToken; ++t) {
            const Token& tok = toks_[size_t(t)];
            if (tok.kind == Kind::Name)
                text += detail::quoteIdentifier(tok.value);
            else if (tok.kind != Kind::Space)
                text += src_.mid(tok.begin, tok.end - tok.begin);
        }
        sites_.push_back(
            {column, pattern, external, text, table, nameOf(toks_[size_t(fieldToken)]), -1});
    }
    if (sites_.empty())
        return;
    siteAtColumn_.assign(toks_.size(), -1);
    siteAtPattern_.assign(toks_.size(), -1);
    for (size_t n = 0; n < sites_.size(); ++n) {
        siteAtColumn_[size_t(sites_[n].columnToken)] = int(n);
        siteAtPattern_[size_t(sites_[n].patternToken)] = int(n);
    }
}

// Takes the marks out of the text, keeping where they stood.
void Translator::finishLikeSites() {
    // Runs after all text has been assembled, since tryUnion() builds members in separate strings
    // and inserts columns in front of the marks; offsets taken earlier would no longer fit.
    if (sites_.empty())
        return;
    QString& sql = tr_.sql;
    std::vector<LikeSite> found(sites_.size());
    QString clean;
    clean.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        if (sql[i] != QChar(1)) {
            clean += sql[i++];
            continue;
        }
        const qsizetype end = sql.indexOf(QChar(1), i + 1);
        // Leaves out the two control characters and the direction sign. With a mark for site 12 at
        // i = 40, end is 44, and two characters from 41 on give "12".
        const QStringView mark = QStringView(sql).mid(i + 1, end - i - 2);
        const bool open = sql[end - 1] == u'<';
        const int n = mark.toInt();
        // Offsets are taken from the cleaned text, so they hold for the final sql.
        if (open)
            found[size_t(n)].open = clean.size();
        else
            found[size_t(n)].close = clean.size();
        i = end + 1;
    }
    sql = clean;
    for (size_t n = 0; n < sites_.size(); ++n) {
        const PendingSite& p = sites_[n];
        LikeSite& site = found[n];
        if (site.open < 0 || site.close < site.open || p.parameter < 0)
            continue; // not emitted as one piece
        site.column = p.column;
        site.table = p.table;
        site.field = p.field;
        site.parameter = p.parameter;
        // "main" is SQLite's own name for the database the connection was opened on; other files
        // go by their attachment alias.
        if (p.externalToken < 0) {
            site.schema = QStringLiteral("main");
        } else {
            const int number = externalNumber_.value(p.externalToken, 0);
            if (number == 0)
                continue;
            site.schema = attachmentAlias(number);
        }
        tr_.likeSites.append(site);
    }
}

// ( SELECT ... ) UNION [ALL] ( SELECT ... ) ... [ORDER BY ...]
bool Translator::tryUnion(qsizetype b, qsizetype e, QString& out) {
    struct Member {
        qsizetype open, close;
    };
    std::vector<Member> members;
    // A single UNION without ALL turns this off for the whole statement.
    bool allAll = true;
    qsizetype i = b;
    while (i < e && toks_[size_t(i)].kind == Kind::Space)
        ++i;
    qsizetype tail = e;
    for (;;) {
        if (i >= e || !punctIs(src_, toks_[size_t(i)], '('))
            return false;
        // Finds the ")" that matches the member's "("; nested parentheses are counted, and those
        // inside texts are not seen because a text is one token.
        int depth = 0;
        qsizetype j = i;
        for (; j < e; ++j) {
            if (punctIs(src_, toks_[size_t(j)], '('))
                ++depth;
            else if (punctIs(src_, toks_[size_t(j)], ')') && --depth == 0)
                break;
        }
        if (j >= e)
            return false;
        const qsizetype first = next(i, e);
        if (first >= j || !wordIs(src_, toks_[size_t(first)], QLatin1StringView("SELECT")))
            return false;
        members.push_back({i, j});
        qsizetype k = next(j, e);
        if (k < e && wordIs(src_, toks_[size_t(k)], QLatin1StringView("UNION"))) {
            qsizetype m = next(k, e);
            if (m < e && wordIs(src_, toks_[size_t(m)], QLatin1StringView("ALL")))
                m = next(m, e);
            else
                allAll = false;
            i = m;
            continue;
        }
        tail = k;
        break;
    }
    if (members.size() < 2) {
        // One parenthesised SELECT and nothing after it: the SELECT itself
        // (a union query built for a number of bases may have one member).
        if (tail < e)
            return false;
        // Written without the parentheses, since SQLite does not accept a parenthesised SELECT as
        // a statement.
        emitRange(members[0].open + 1, members[0].close, out, nullptr);
        return true;
    }
    for (size_t m = 0; m < members.size(); ++m) {
        QString body;
        Shape shape;
        // Each member goes to its own string so that the Shape offsets count from its start. The
        // parameters still go to the common list and are numbered through all members.
        emitRange(members[m].open + 1, members[m].close, body, &shape);
        // Adds the member's number and the row's position within the member, so that the final
        // sort can keep members and rows in order. "SELECT a FROM t ORDER BY a" as first member
        // begins "SELECT 1 AS __jet_m, row_number() OVER (ORDER BY a) AS __jet_r, a". With a plain
        // UNION these columns would make equal rows differ and duplicates would survive.
        if (allAll && shape.selectListPos >= 0) {
            const QString order = shape.orderTermsBegin >= 0
                                      ? QStringLiteral("ORDER BY ") +
                                            body.mid(shape.orderTermsBegin,
                                                     shape.orderTermsEnd - shape.orderTermsBegin)
                                                .trimmed()
                                      : QString();
            body.insert(shape.selectListPos,
                        QStringLiteral(" %1 AS __jet_m, row_number() OVER (%2) AS __jet_r,")
                            .arg(m + 1)
                            .arg(order));
        }
        if (m > 0)
            out += allAll ? QLatin1String(" UNION ALL ") : QLatin1String(" UNION ");
        // The wrapping SELECT makes ORDER BY and LIMIT legal inside a member. Its "*" passes the
        // two added columns on, so they lead the result's columns and the reader has to reckon
        // with them.
        out += QStringLiteral("SELECT * FROM (") + body + QLatin1Char(')');
    }
    QString rest;
    Shape tailShape;
    if (tail < e)
        emitRange(tail, e, rest, &tailShape);
    if (allAll) {
        if (tailShape.orderTermsBegin >= 0) {
            // The statement's own terms lead and the added columns settle ties: "ORDER BY a"
            // becomes "ORDER BY a, __jet_m, __jet_r".
            rest.insert(tailShape.orderTermsEnd, QLatin1String(", __jet_m, __jet_r"));
            out += QLatin1Char(' ') + rest.trimmed();
        } else {
            if (!rest.trimmed().isEmpty())
                out += QLatin1Char(' ') + rest.trimmed();
            out += QLatin1String(" ORDER BY __jet_m, __jet_r");
        }
    } else if (!rest.trimmed().isEmpty()) {
        out += QLatin1Char(' ') + rest.trimmed();
    }
    return true;
}

// Trims the statement, plans, emits and collects the results. The order matters: findLikeSites()
// and planConversions() fill the tables that emitRange() reads, and finishLikeSites() needs the
// finished text.
Translation Translator::run() {
    toks_ = lex(src_);
    // A trailing ";" and blanks end the statement; nothing may follow.
    qsizetype end = qsizetype(toks_.size());
    // A ";" inside a text, a name or a path is part of that token, so this finds none but real
    // statement ends.
    for (qsizetype i = 0; i < end; ++i) {
        if (punctIs(src_, toks_[size_t(i)], ';')) {
            for (qsizetype j = i + 1; j < end; ++j)
                if (toks_[size_t(j)].kind != Kind::Space)
                    syntax(QStringLiteral("only one statement at a time"));
            end = i;
            break;
        }
    }
    while (end > 0 && toks_[size_t(end - 1)].kind == Kind::Space)
        --end;
    qsizetype first = 0;
    while (first < end && toks_[size_t(first)].kind == Kind::Space)
        ++first;
    if (first >= end)
        syntax(QStringLiteral("the statement is empty"));

    QString& out = tr_.sql;
    out.reserve(src_.size() + 64);
    tr_.parameters.reserve(8);
    // A site refers to its pattern by parameter index, and Keep mode has no parameters, so the
    // search is made in Bind mode only.
    if (mode_ == LiteralMode::Bind && !src_.contains(QChar(1)))
        findLikeSites(first, end);
    // Tried first because it decides from the tokens alone; planConversions() concerns writes,
    // which never have this form.
    if (tryUnion(first, end, out)) {
        tr_.isSelect = true;
        finishLikeSites();
        return tr_;
    }
    planConversions(first, end);
    Shape shape;
    emitRange(first, end, out, &shape);
    finishLikeSites();
    // The first word alone decides whether the statement writes.
    const Token& head = toks_[size_t(first)];
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "REPLACE"})
        if (wordIs(src_, head, QLatin1StringView(w)))
            tr_.writes = true;
    tr_.isSelect = shape.firstIsSelect;
    // singleTable is set for a plain SELECT from one table without alias, join, grouping or
    // DISTINCT, and not for a table in an attached file. In other cases it and selectListPos keep
    // their defaults.
    if (shape.firstIsSelect && shape.simple && shape.fromTokens == 1 &&
        !shape.fromTable.isEmpty()) {
        tr_.singleTable = shape.fromTable;
        // LIKE marks stand in conditions behind the start of the SELECT list, so taking them out
        // has not moved this offset.
        tr_.selectListPos = int(shape.selectListPos);
    }
    return tr_;
}

} // namespace

// n counts from 1 in the order of Translation::attachments, so its first entry is "jetdb1".
// Whoever attaches the files must use the same names, because the translated text refers to them.
QString attachmentAlias(int n) {
    return QStringLiteral("jetdb") + QString::number(n);
}

// Each call uses a fresh Translator, so no numbering or attachment carries over to the next
// statement. A statement that cannot be understood throws a JetError of kind Syntax.
Translation translateJetSql(QStringView jetSql, LiteralMode mode) {
    return Translator(jetSql, mode).run();
}

} // namespace cadrelle::jet
