#include "platform/jet/JetSql.h"

#include "platform/jet/JetError.h"
#include "platform/jet/SchemaSql.h"
#include "platform/text/OleDate.h"

#include <QDate>
#include <QTime>

#include <optional>
#include <vector>

namespace cadrelle::jet {

namespace {

enum class Kind { Space, Word, Name, String, Number, Date, Param, External, Punct };

struct Token {
    Kind kind;
    qsizetype begin, end; // in the source
    QString value;        // Name, String, External: the content
    double number = 0;    // Date: OLE value
};

[[noreturn]] void syntax(const QString& why) {
    throw JetError(ErrorKind::Syntax, QStringLiteral("syntax error in SQL: %1").arg(why));
}

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

std::vector<Token> lex(QStringView s) {
    std::vector<Token> out;
    out.reserve(size_t(s.size() / 3 + 4));
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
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
            if (!parseJetDateLiteral(s.mid(i + 1, close - i - 1), &v))
                syntax(QStringLiteral("%1 is not a date").arg(s.mid(i, close - i + 1).toString()));
            i = close + 1;
            out.push_back({Kind::Date, start, i, {}, v});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            out.push_back({Kind::Number, start, i, {}, 0});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Kind::Word, start, i, {}, 0});
        } else if (c == QLatin1Char('?')) {
            ++i;
            out.push_back({Kind::Param, start, i, {}, 0});
        } else {
            ++i;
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

bool wordIs(QStringView src, const Token& t, QLatin1StringView w) {
    return t.kind == Kind::Word &&
           src.mid(t.begin, t.end - t.begin).compare(w, Qt::CaseInsensitive) == 0;
}

bool punctIs(QStringView src, const Token& t, char c) {
    return t.kind == Kind::Punct && t.end - t.begin == 1 && src[t.begin] == QLatin1Char(c);
}

// Where a range of tokens ends in the output, for the callers that reshape.
struct Shape {
    qsizetype selectListPos = -1;
    qsizetype orderTermsBegin = -1;
    qsizetype orderTermsEnd = -1;
    bool firstIsSelect = false;
    bool simple = true; // no DISTINCT, GROUP BY, UNION, join at the top
    QString fromTable;
    bool fromSeen = false;
    int fromTokens = 0; // significant tokens after FROM before WHERE/ORDER/end
};

class Translator {
  public:
    Translator(QStringView src, LiteralMode mode) : src_(src), mode_(mode) {}

    Translation run();

  private:
    qsizetype next(qsizetype i, qsizetype end) const {
        ++i;
        while (i < end && toks_[size_t(i)].kind == Kind::Space)
            ++i;
        return i;
    }
    void emitRange(qsizetype b, qsizetype e, QString& out, Shape* shape);
    void literal(QString& out, const QVariant& v, const QString& kept);
    bool tryUnion(qsizetype b, qsizetype e, QString& out);
    QString external(const Token& t);

    QStringView src_;
    LiteralMode mode_;
    std::vector<Token> toks_;
    Translation tr_;
};

void Translator::literal(QString& out, const QVariant& v, const QString& kept) {
    if (mode_ == LiteralMode::Keep) {
        out += kept;
        return;
    }
    tr_.parameters.append(v);
    out += QLatin1Char('?');
    out += QString::number(tr_.parameters.size());
}

QString Translator::external(const Token& t) {
    QString path;
    bool found = false;
    for (const QString& part : t.value.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            part.left(eq).trimmed().compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) {
            path = part.mid(eq + 1).trimmed();
            found = true;
        }
    }
    if (!found || path.isEmpty())
        syntax(QStringLiteral("[%1] names no database file").arg(t.value));
    qsizetype n = tr_.attachments.indexOf(path);
    if (n < 0) {
        tr_.attachments.append(path);
        n = tr_.attachments.size() - 1;
    }
    return detail::quoteIdentifier(attachmentAlias(int(n) + 1));
}

void Translator::emitRange(qsizetype b, qsizetype e, QString& out, Shape* shape) {
    struct Frame {
        int depth;
        QString limit;
    };
    std::vector<Frame> frames;
    std::vector<bool> orderContext(1, false);
    int depth = 0;
    bool firstWord = true;
    auto closeFrames = [&](int atDepth) {
        while (!frames.empty() && frames.back().depth >= atDepth) {
            if (!frames.back().limit.isEmpty()) {
                if (shape && frames.back().depth == 0 && shape->orderTermsBegin >= 0 &&
                    shape->orderTermsEnd < 0)
                    shape->orderTermsEnd = out.size();
                out += QStringLiteral(" LIMIT ") + frames.back().limit;
            }
            frames.pop_back();
        }
    };
    for (qsizetype i = b; i < e; ++i) {
        const Token& t = toks_[size_t(i)];
        const QStringView text = src_.mid(t.begin, t.end - t.begin);
        switch (t.kind) {
        case Kind::Space:
            out += text;
            break;
        case Kind::Name:
            out += detail::quoteIdentifier(t.value);
            if (shape && depth == 0 && shape->fromSeen) {
                if (++shape->fromTokens == 1)
                    shape->fromTable = t.value;
            }
            break;
        case Kind::External:
            out += external(t);
            if (shape && depth == 0 && shape->fromSeen)
                shape->simple = false;
            break;
        case Kind::String:
            literal(out, QVariant(t.value), detail::quoteString(t.value));
            break;
        case Kind::Date:
            literal(out, QVariant(t.number), QString::number(t.number, 'g', 17));
            break;
        case Kind::Number: {
            if (orderContext.back() || mode_ == LiteralMode::Keep) {
                out += text;
                break;
            }
            bool isInt = true;
            for (QChar c : text)
                if (!c.isDigit())
                    isInt = false;
            bool ok = false;
            const qlonglong asInt = isInt ? text.toLongLong(&ok) : 0;
            if (isInt && ok)
                literal(out, QVariant(asInt), text.toString());
            else
                literal(out, QVariant(text.toDouble()), text.toString());
            break;
        }
        case Kind::Param:
            if (mode_ == LiteralMode::Bind)
                syntax(QStringLiteral("a \"?\" parameter needs a prepared statement"));
            out += text;
            break;
        case Kind::Punct:
            if (text == QLatin1String("(")) {
                ++depth;
                orderContext.push_back(false);
            } else if (text == QLatin1String(")")) {
                closeFrames(depth);
                if (depth > 0) {
                    --depth;
                    orderContext.pop_back();
                }
            } else if (text == QLatin1String(",") && shape && depth == 0 && shape->fromSeen &&
                       shape->orderTermsBegin < 0) {
                shape->simple = false;
            }
            if (text == QLatin1String("&"))
                out += QLatin1String("||");
            else if (text == QLatin1String(";"))
                syntax(QStringLiteral("only one statement at a time"));
            else
                out += text;
            break;
        case Kind::Word: {
            if (firstWord) {
                firstWord = false;
                if (shape)
                    shape->firstIsSelect = wordIs(src_, t, QLatin1StringView("SELECT"));
            }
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
                        shape->fromSeen = false;
                    }
                    break;
                }
            }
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
            if (wordIs(src_, t, QLatin1StringView("UNION")))
                closeFrames(depth);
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
                    if (star < e && punctIs(src_, toks_[size_t(dot)], '.') &&
                        punctIs(src_, toks_[size_t(star)], '*'))
                        i = star;
                }
                break;
            }
            if (wordIs(src_, t, QLatin1StringView("SELECT"))) {
                out += text;
                frames.push_back({depth, {}});
                // SELECT [ALL|DISTINCT|DISTINCTROW] [TOP n]
                qsizetype j = next(i, e);
                if (j < e && (wordIs(src_, toks_[size_t(j)], QLatin1StringView("DISTINCT")) ||
                              wordIs(src_, toks_[size_t(j)], QLatin1StringView("DISTINCTROW")) ||
                              wordIs(src_, toks_[size_t(j)], QLatin1StringView("ALL")))) {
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
                    frames.back().limit = src_.mid(toks_[size_t(k)].begin,
                                                   toks_[size_t(k)].end - toks_[size_t(k)].begin)
                                              .toString();
                    i = k;
                }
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
    }
    closeFrames(0);
    if (shape && shape->orderTermsBegin >= 0 && shape->orderTermsEnd < 0)
        shape->orderTermsEnd = out.size();
}

// ( SELECT ... ) UNION [ALL] ( SELECT ... ) ... [ORDER BY ...]
bool Translator::tryUnion(qsizetype b, qsizetype e, QString& out) {
    struct Member {
        qsizetype open, close;
    };
    std::vector<Member> members;
    bool allAll = true;
    qsizetype i = b;
    while (i < e && toks_[size_t(i)].kind == Kind::Space)
        ++i;
    qsizetype tail = e;
    for (;;) {
        if (i >= e || !punctIs(src_, toks_[size_t(i)], '('))
            return false;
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
    if (members.size() < 2)
        return false;
    for (size_t m = 0; m < members.size(); ++m) {
        QString body;
        Shape shape;
        emitRange(members[m].open + 1, members[m].close, body, &shape);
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
        out += QStringLiteral("SELECT * FROM (") + body + QLatin1Char(')');
    }
    QString rest;
    Shape tailShape;
    if (tail < e)
        emitRange(tail, e, rest, &tailShape);
    if (allAll) {
        if (tailShape.orderTermsBegin >= 0) {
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

Translation Translator::run() {
    toks_ = lex(src_);
    // A trailing ";" and blanks end the statement; nothing may follow.
    qsizetype end = qsizetype(toks_.size());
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
    if (tryUnion(first, end, out)) {
        tr_.isSelect = true;
        return tr_;
    }
    Shape shape;
    emitRange(first, end, out, &shape);
    const Token& head = toks_[size_t(first)];
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "REPLACE"})
        if (wordIs(src_, head, QLatin1StringView(w)))
            tr_.writes = true;
    tr_.isSelect = shape.firstIsSelect;
    if (shape.firstIsSelect && shape.simple && shape.fromTokens == 1 &&
        !shape.fromTable.isEmpty()) {
        tr_.singleTable = shape.fromTable;
        tr_.selectListPos = int(shape.selectListPos);
    }
    return tr_;
}

bool readInt(QStringView s, int* out) {
    if (s.isEmpty() || s.size() > 4)
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    *out = s.toInt();
    return true;
}

} // namespace

QString attachmentAlias(int n) {
    return QStringLiteral("jetdb%1").arg(n);
}

bool parseJetDateLiteral(QStringView inside, double* ole) {
    const QList<QStringView> parts = inside.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    std::optional<QDate> date;
    std::optional<QTime> time;
    int meridiem = 0; // 1 AM, 2 PM
    for (QStringView p : parts) {
        if (!p.compare(QLatin1String("AM"), Qt::CaseInsensitive)) {
            meridiem = 1;
        } else if (!p.compare(QLatin1String("PM"), Qt::CaseInsensitive)) {
            meridiem = 2;
        } else if (p.contains(QLatin1Char(':'))) {
            if (time)
                return false;
            const QList<QStringView> f = p.split(QLatin1Char(':'));
            int h = 0, m = 0, s = 0;
            if (f.size() < 2 || f.size() > 3 || !readInt(f[0], &h) || !readInt(f[1], &m) ||
                (f.size() == 3 && !readInt(f[2], &s)))
                return false;
            if (h > 23 || m > 59 || s > 59)
                return false;
            time = QTime(h, m, s);
        } else {
            if (date)
                return false;
            const QChar sep = p.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-');
            const QList<QStringView> f = p.split(sep);
            int a = 0, b = 0, c = 0;
            if (f.size() != 3 || !readInt(f[0], &a) || !readInt(f[1], &b) || !readInt(f[2], &c))
                return false;
            QDate d;
            if (f[0].size() == 4)
                d = QDate(a, b, c); // yyyy/mm/dd
            else {
                int y = c;
                if (f[2].size() <= 2)
                    y += c < 30 ? 2000 : 1900; // the engine's two-digit window
                d = QDate(y, a, b);            // m/d/yyyy, as the engine reads it
            }
            if (!d.isValid())
                return false;
            date = d;
        }
    }
    if (meridiem) {
        if (!time || time->hour() < 1 || time->hour() > 12)
            return false;
        int h = time->hour() % 12 + (meridiem == 2 ? 12 : 0);
        time = QTime(h, time->minute(), time->second());
    }
    if (!date && !time)
        return false;
    if (date && time)
        *ole = text::toOleDateTime(*date, *time);
    else if (date)
        *ole = text::toOleDate(*date);
    else
        *ole = text::toOleTime(*time);
    return true;
}

Translation translateJetSql(QStringView jetSql, LiteralMode mode) {
    return Translator(jetSql, mode).run();
}

} // namespace cadrelle::jet
