#include "platform/jet/JetText.h"

#include "platform/jet/SchemaSql.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <QChar>

#include <memory>
#include <string>

namespace cadrelle::jet {

namespace {

// Root collation at secondary strength: base letters and accents count,
// case does not.
UCollator* newCollator() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
}

struct CollatorDeleter {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* sharedCollator() {
    thread_local std::unique_ptr<UCollator, CollatorDeleter> c(newCollator());
    return c.get();
}

int sign(UCollationResult r) {
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// Control characters (C0, DEL, C1) are completely ignorable to ICU, so
// "A" and "A\x01" would be one key: they count here. A text is read as
// runs of other characters separated by control characters; runs compare
// by ICU, control characters by code point, and a text that ends where the
// other goes on with a control character is the smaller. Texts without
// control characters (nearly all) go to ICU whole.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// UTF-8: the next control character at or after i (its index, or n), and
// its length in bytes (C1 controls take two).
int nextControl(const unsigned char* s, int i, int n, int* length) {
    for (; i < n; ++i) {
        if (s[i] < 0x20 || s[i] == 0x7F) {
            *length = 1;
            return i;
        }
        if (s[i] == 0xC2 && i + 1 < n && s[i + 1] >= 0x80 && s[i + 1] <= 0x9F) {
            *length = 2;
            return i;
        }
    }
    *length = 0;
    return n;
}

char32_t controlAt(const unsigned char* s, int i, int length) {
    return length == 1 ? s[i] : s[i + 1];
}

int collateUtf8(void* arg, int na, const void* a, int nb, const void* b) {
    auto* collator = static_cast<UCollator*>(arg);
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    int ia = 0, ib = 0;
    for (;;) {
        int la = 0, lb = 0;
        const int ea = nextControl(pa, ia, na, &la);
        const int eb = nextControl(pb, ib, nb, &lb);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r =
            ucol_strcollUTF8(collator, reinterpret_cast<const char*>(pa + ia), ea - ia,
                             reinterpret_cast<const char*>(pb + ib), eb - ib, &status);
        if (U_FAILURE(status)) {
            const int n = std::min(na, nb);
            const int c = std::memcmp(a, b, static_cast<size_t>(n));
            return c != 0 ? c : (na < nb ? -1 : (na > nb ? 1 : 0));
        }
        if (r != UCOL_EQUAL)
            return sign(r);
        const bool moreA = ea < na, moreB = eb < nb;
        if (!moreA || !moreB)
            return moreA == moreB ? 0 : (moreA ? 1 : -1);
        const char32_t ca = controlAt(pa, ea, la), cb = controlAt(pb, eb, lb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ia = ea + la;
        ib = eb + lb;
    }
}

void destroyCollator(void* arg) {
    ucol_close(static_cast<UCollator*>(arg));
}

char32_t fold(char32_t c) {
    return QChar::toCaseFolded(c);
}

// One "[...]" class starting after "[" at p; returns the index after "]",
// or -1 when the class is not closed.
qsizetype matchClass(const std::u32string& pat, qsizetype p, char32_t c, bool* matched) {
    bool negate = false;
    if (p < qsizetype(pat.size()) && pat[size_t(p)] == U'!') {
        negate = true;
        ++p;
    }
    bool hit = false;
    bool first = true;
    const char32_t fc = fold(c);
    while (p < qsizetype(pat.size())) {
        const char32_t x = pat[size_t(p)];
        if (x == U']' && !first) {
            *matched = hit != negate;
            return p + 1;
        }
        first = false;
        if (p + 2 < qsizetype(pat.size()) && pat[size_t(p) + 1] == U'-' &&
            pat[size_t(p) + 2] != U']') {
            const char32_t lo = fold(x), hi = fold(pat[size_t(p) + 2]);
            if (fc >= lo && fc <= hi)
                hit = true;
            p += 3;
            continue;
        }
        if (fold(x) == fc)
            hit = true;
        ++p;
    }
    return -1;
}

// Whether one pattern element at p matches c; sets next to the index
// after the element. Returns false with *valid false on a broken class.
bool matchOne(const std::u32string& pat, qsizetype p, char32_t c, qsizetype* next, bool* valid) {
    const char32_t x = pat[size_t(p)];
    if (x == U'?') {
        *next = p + 1;
        return true;
    }
    if (x == U'#') {
        *next = p + 1;
        return c >= U'0' && c <= U'9';
    }
    if (x == U'[') {
        bool matched = false;
        const qsizetype after = matchClass(pat, p + 1, c, &matched);
        if (after < 0) {
            *valid = false;
            *next = qsizetype(pat.size());
            return false;
        }
        *next = after;
        return matched;
    }
    *next = p + 1;
    return fold(x) == fold(c);
}

bool validPattern(const std::u32string& pat) {
    for (size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] != U'[')
            continue;
        size_t j = i + 1;
        if (j < pat.size() && pat[j] == U'!')
            ++j;
        if (j < pat.size() && pat[j] == U']')
            ++j; // "]" first in a class is a plain character
        while (j < pat.size() && pat[j] != U']')
            ++j;
        if (j >= pat.size())
            return false;
        i = j;
    }
    return true;
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2) {
        sqlite3_result_error(ctx, "LIKE takes no ESCAPE clause here", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // Null
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int np = sqlite3_value_bytes(argv[0]);
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int nt = sqlite3_value_bytes(argv[1]);
    bool valid = true;
    const bool r = jetLike(QString::fromUtf8(p, np), QString::fromUtf8(t, nt), &valid);
    if (!valid) {
        sqlite3_result_error(ctx, "invalid LIKE pattern: a \"[\" without its \"]\"", -1);
        return;
    }
    sqlite3_result_int(ctx, r ? 1 : 0);
}

} // namespace

int compareText(QStringView a, QStringView b) {
    UCollator* c = sharedCollator();
    if (!c)
        return a.compare(b, Qt::CaseInsensitive);
    // The same order as the collation of the files (control characters
    // count, see collateUtf8).
    qsizetype ia = 0, ib = 0;
    auto nextControlAt = [](QStringView s, qsizetype i) {
        while (i < s.size() && !isControl(s[i].unicode()))
            ++i;
        return i;
    };
    for (;;) {
        const qsizetype ea = nextControlAt(a, ia), eb = nextControlAt(b, ib);
        const int r = sign(ucol_strcoll(c, reinterpret_cast<const UChar*>(a.utf16() + ia),
                                        int(ea - ia), reinterpret_cast<const UChar*>(b.utf16() + ib),
                                        int(eb - ib)));
        if (r != 0)
            return r;
        const bool moreA = ea < a.size(), moreB = eb < b.size();
        if (!moreA || !moreB)
            return moreA == moreB ? 0 : (moreA ? 1 : -1);
        if (a[ea] != b[eb])
            return a[ea] < b[eb] ? -1 : 1;
        ia = ea + 1;
        ib = eb + 1;
    }
}

bool jetLike(QStringView pattern, QStringView text, bool* valid) {
    const std::u32string pat = pattern.toString().toStdU32String();
    const std::u32string str = text.toString().toStdU32String();
    if (valid)
        *valid = true;
    if (!validPattern(pat)) {
        if (valid)
            *valid = false;
        return false;
    }
    // Classic matching with one backtrack point at the last "*".
    qsizetype p = 0, s = 0;
    qsizetype starP = -1, starS = 0;
    const qsizetype np = qsizetype(pat.size()), ns = qsizetype(str.size());
    bool ok = true;
    while (s < ns) {
        if (p < np && pat[size_t(p)] == U'*') {
            starP = ++p;
            starS = s;
            continue;
        }
        qsizetype next = 0;
        if (p < np && matchOne(pat, p, str[size_t(s)], &next, &ok)) {
            p = next;
            ++s;
            continue;
        }
        if (starP < 0)
            return false;
        p = starP;
        s = ++starS;
    }
    while (p < np && pat[size_t(p)] == U'*')
        ++p;
    return p == np;
}

namespace detail {

int registerTextFunctions(sqlite3* db) {
    UCollator* c = newCollator();
    if (!c)
        return SQLITE_ERROR;
    int rc =
        sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, c, collateUtf8, destroyCollator);
    if (rc != SQLITE_OK)
        return rc;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    rc = sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
}

} // namespace detail
} // namespace cadrelle::jet
