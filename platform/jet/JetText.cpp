#include "platform/jet/JetText.h"

#include "platform/jet/SchemaSql.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uiter.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <QCache>
#include <QChar>
#include <QHash>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// Which characters may stand in the fixed beginning of a LIKE pattern used
// as collation bounds (likePrefixBounds). LIKE compares characters one by
// one after case folding, so the facts are kept per fold class: a pattern
// character stands for every character with the same fold. A text the
// pattern matches is the beginning in some case variant followed by
// anything; the bounds hold it when
// - every variant of a character has the same primary weights (the
//   collation's letters) and as many secondary weights (accents), so that
//   the beginning spelled with the variant of the least secondary weights
//   orders before every variant (the lower bound) and the text's primary
//   weights begin with those of the beginning (the upper bound: U+FFFF
//   after it, whose primary weight is the highest);
// - no character of the beginning is read with what follows it in a way
//   that changes its weights (a contraction), nor is a combining mark;
// - its last character cannot take a following mark into its own
//   decomposition (canonical reordering).
class PrefixRules {
  public:
    static const PrefixRules& instance() {
        static std::once_flag once;
        static std::unique_ptr<PrefixRules> rules;
        std::call_once(once, [] { rules.reset(new PrefixRules); });
        return *rules;
    }
    // The character may be part of the beginning. Control characters split
    // the collation's runs, U+FFFE and U+FFFF are its lowest and highest
    // keys, other noncharacters mark its script boundaries, surrogates are
    // no characters.
    bool allowed(char32_t c) const {
        return c <= kLast && !isControl(c) && (c & 0xFFFE) != 0xFFFE &&
               !(c >= 0xFDD0 && c <= 0xFDEF) && !(c >= 0xD800 && c <= 0xDFFF) && !refused_[fold(c)];
    }
    // The character may end the beginning.
    bool mayEnd(char32_t c) const { return c <= kLast && !open_[fold(c)]; }
    // c, or its variant that orders first when that one orders before it
    // (the long s "ſ" gives "s").
    char32_t least(char32_t c) const {
        const auto it = least_.constFind(fold(c));
        return it == least_.constEnd() || compareText(text(c), text(*it)) == 0 ? c : *it;
    }

  private:
    static constexpr char32_t kLast = 0x10FFFF;
    using Weights = std::vector<std::pair<int32_t, int32_t>>; // primary, secondary

    PrefixRules() : refused_(kLast + 1, false), open_(kLast + 1, false) {
        UCollator* collator = sharedCollator();
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
        if (!collator || U_FAILURE(status)) {
            refused_.assign(kLast + 1, true); // no bounds at all
            return;
        }
        // The characters that have case variants, are marks or decompose:
        // every other character stands for itself and ends a beginning well.
        static const char16_t kNotPlain[] = u"[[:^ccc=0:][:NFD_QC=N:][:CWCF:]]";
        USet* notPlain = uset_openPattern(reinterpret_cast<const UChar*>(kNotPlain), -1, &status);
        if (U_FAILURE(status)) {
            refused_.assign(kLast + 1, true);
            return;
        }
        QHash<char32_t, std::vector<char32_t>> variants; // fold -> other characters
        for (int32_t i = 0, n = uset_getItemCount(notPlain); i < n; ++i) {
            UChar32 start = 0, end = 0;
            UErrorCode itemStatus = U_ZERO_ERROR;
            if (uset_getItem(notPlain, i, &start, &end, nullptr, 0, &itemStatus) != 0)
                continue; // a string, not a range
            for (UChar32 u = start; u <= end; ++u) {
                const char32_t c = char32_t(u), f = fold(c);
                if (f != c)
                    variants[f].push_back(c);
                if (u_getCombiningClass(u) != 0)
                    refused_[f] = true;
                if (!unorm2_hasBoundaryAfter(nfd, u))
                    open_[f] = true;
            }
        }
        uset_close(notPlain);
        for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
            const char32_t f = it.key();
            const Weights own = weightsOf(collator, f);
            const auto primaries = [](const Weights& w) {
                std::vector<int32_t> out;
                for (const auto& [p, s] : w)
                    if (p != 0)
                        out.push_back(p);
                return out;
            };
            const auto secondaries = [](const Weights& w) {
                size_t n = 0;
                for (const auto& [p, s] : w)
                    n += s != 0;
                return n;
            };
            bool uniform = !primaries(own).empty();
            char32_t first = f;
            for (char32_t c : it.value()) {
                const Weights w = weightsOf(collator, c);
                uniform =
                    uniform && primaries(w) == primaries(own) && secondaries(w) == secondaries(own);
                if (compareText(text(c), text(first)) < 0)
                    first = c;
            }
            if (!uniform)
                refused_[f] = true;
            else
                least_.insert(f, first);
        }
        // Contractions (and keys that depend on the character before): a
        // character read together with what precedes it may not stand in
        // the beginning, and one read with what follows it only when its
        // own weights come first whatever follows.
        USet* contractions = uset_openEmpty();
        ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
        if (U_FAILURE(status)) {
            refused_.assign(kLast + 1, true);
            uset_close(contractions);
            return;
        }
        const int32_t items = uset_getItemCount(contractions);
        std::vector<UChar> buffer(64);
        // The characters read with one before them, as long as that one may
        // stand in the beginning (known once every starter is judged).
        std::vector<std::vector<char32_t>> followers;
        for (int32_t i = 0; i < items; ++i) {
            UChar32 start = 0, end = 0;
            UErrorCode itemStatus = U_ZERO_ERROR;
            int32_t length = uset_getItem(contractions, i, &start, &end, buffer.data(),
                                          int32_t(buffer.size()), &itemStatus);
            if (itemStatus == U_BUFFER_OVERFLOW_ERROR) {
                buffer.resize(size_t(length) + 1);
                itemStatus = U_ZERO_ERROR;
                length = uset_getItem(contractions, i, &start, &end, buffer.data(),
                                      int32_t(buffer.size()), &itemStatus);
            }
            if (U_FAILURE(itemStatus) || length <= 0)
                continue; // a range of single characters
            const UChar* chars = buffer.data();
            const Weights whole = weightsOf(collator, chars, length);
            Weights apart;
            std::vector<char32_t> codes;
            for (int32_t k = 0; k < length;) {
                const int32_t from = k;
                UChar32 c = 0;
                U16_NEXT(chars, k, length, c);
                codes.push_back(char32_t(c));
                const Weights one = weightsOf(collator, chars + from, k - from);
                apart.insert(apart.end(), one.begin(), one.end());
            }
            if (whole == apart)
                continue; // the same weights as its characters one by one
            const Weights head = weightsOf(collator, codes[0]);
            if (whole.size() < head.size() || !std::equal(head.begin(), head.end(), whole.begin()))
                refused_[fold(codes[0])] = true;
            followers.push_back(std::move(codes));
        }
        uset_close(contractions);
        for (const std::vector<char32_t>& codes : followers)
            if (!refused_[fold(codes[0])])
                for (size_t k = 1; k < codes.size(); ++k)
                    refused_[fold(codes[k])] = true;
    }

    static QString text(char32_t c) {
        const char32_t one[1] = {c};
        return QString::fromUcs4(one, 1);
    }

    static Weights weightsOf(UCollator* collator, char32_t c) {
        const QString t = text(c);
        return weightsOf(collator, reinterpret_cast<const UChar*>(t.utf16()), int32_t(t.size()));
    }

    // The primary and secondary weights of a text's collation elements
    // (elements ignorable at both levels left out).
    static Weights weightsOf(UCollator* collator, const UChar* text, int32_t length) {
        Weights out;
        UErrorCode status = U_ZERO_ERROR;
        UCollationElements* it = ucol_openElements(collator, text, length, &status);
        if (U_FAILURE(status))
            return {{-1, -1}};
        for (int32_t e = ucol_next(it, &status); e != UCOL_NULLORDER && U_SUCCESS(status);
             e = ucol_next(it, &status)) {
            const int32_t p = ucol_primaryOrder(e), s = ucol_secondaryOrder(e);
            if (p != 0 || s != 0)
                out.emplace_back(p, s);
        }
        ucol_closeElements(it);
        if (U_FAILURE(status))
            return {{-1, -1}};
        return out;
    }

    std::vector<bool> refused_;
    std::vector<bool> open_;
    QHash<char32_t, char32_t> least_;
};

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

namespace {

std::optional<LikeBounds> computeLikePrefixBounds(QStringView pattern) {
    bool valid = true;
    jetLike(pattern, QStringView(), &valid);
    if (!valid)
        return std::nullopt;
    const PrefixRules& rules = PrefixRules::instance();
    const std::u32string pat = pattern.toString().toStdU32String();
    size_t n = 0;
    while (n < pat.size() && pat[n] != U'*' && pat[n] != U'?' && pat[n] != U'#' && pat[n] != U'[' &&
           rules.allowed(pat[n]))
        ++n;
    while (n > 0 && !rules.mayEnd(pat[n - 1]))
        --n;
    if (n == 0)
        return std::nullopt;
    LikeBounds b;
    std::u32string lower = pat.substr(0, n);
    b.upper = QString::fromStdU32String(lower);
    for (char32_t& c : lower)
        c = rules.least(c);
    b.lower = QString::fromStdU32String(lower);
    // U+FFFF orders after every other character; a text of at most 255
    // characters cannot hold 256 of them after the beginning.
    b.upper += QString(256, QChar(0xFFFF));
    return b;
}

} // namespace

std::optional<LikeBounds> likePrefixBounds(QStringView pattern) {
    // A search runs the same patterns again (one per base, one per key).
    thread_local QCache<QString, std::optional<LikeBounds>> known(64);
    const QString key = pattern.toString();
    if (const std::optional<LikeBounds>* b = known.object(key))
        return *b;
    auto* b = new std::optional<LikeBounds>(computeLikePrefixBounds(pattern));
    const std::optional<LikeBounds> result = *b;
    known.insert(key, b);
    return result;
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
