/*
 * Tests a file name against a wildcard mask in two steps: Compile turns the mask into a list of
 * elements with letters upper-cased, and MatchesFileMask walks that list along the upper-cased
 * name, using MatchesOne for each single-character element. A mask that fails to compile matches
 * no name.
 */
#include "explorer/listview/file_mask.h"

#include <vector>

namespace kv::explorer {

namespace {

// One mask element: a literal character, any one character, a set, or a run of any.
struct Element {
    enum Kind { Literal, AnyOne, Set, AnyRun } kind = Literal;
    QChar literal;
    bool negated = false;
    std::vector<std::pair<QChar, QChar>> ranges;
};

bool Compile(const QString& mask, std::vector<Element>& out) {
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        Element e;
        if (c == QLatin1Char('*')) {
            e.kind = Element::AnyRun;
            // Runs of "*" collapse into one element, so "**" backtracks exactly as "*" does.
            if (!out.empty() && out.back().kind == Element::AnyRun) continue;
        } else if (c == QLatin1Char('?')) {
            e.kind = Element::AnyOne;
        } else if (c == QLatin1Char('[')) {
            e.kind = Element::Set;
            ++i;
            if (i < mask.size() && mask[i] == QLatin1Char('!')) {
                e.negated = true;
                ++i;
            }
            bool closed = false;
            while (i < mask.size()) {
                // A "]" right after "[" or "[!" closes the set at once, so "[]" matches no
                // character and "[!]" matches every one.
                if (mask[i] == QLatin1Char(']')) {
                    closed = true;
                    break;
                }
                QChar low = mask[i].toUpper();
                QChar high = low;
                // A "-" makes a range only between two characters, so "[a-]" holds "A" and "-" as
                // single characters; a range written high to low, such as "[z-a]", holds nothing.
                if (i + 2 < mask.size() && mask[i + 1] == QLatin1Char('-') && mask[i + 2] != QLatin1Char(']')) {
                    high = mask[i + 2].toUpper();
                    i += 2;
                }
                e.ranges.emplace_back(low, high);
                ++i;
            }
            if (!closed) return false;  // an unterminated set matches nothing
        } else {
            e.literal = c.toUpper();
        }
        out.push_back(std::move(e));
    }
    return true;
}

bool MatchesOne(const Element& e, QChar c) {
    switch (e.kind) {
    case Element::Literal: return e.literal == c;
    case Element::AnyOne: return true;
    case Element::Set: {
        bool in = false;
        for (const auto& [low, high] : e.ranges)
            if (c >= low && c <= high) in = true;
        // Flips the result for "[!...]": with "[!A-C]" the character "D" lies outside every range,
        // so it matches.
        return in != e.negated;
    }
    case Element::AnyRun: return true;
    }
    return false;
}

}  // namespace

bool MatchesFileMask(const QString& mask, const QString& fileName) {
    const QString effective = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    std::vector<Element> elements;
    if (!Compile(effective, elements)) return false;
    const QString name = fileName.toUpper();
    // Greedy matching with one backtrack point for the last "*" (linear in practice).
    size_t e = 0;
    qsizetype n = 0;
    size_t starElement = size_t(-1);
    qsizetype starName = 0;
    while (n < name.size()) {
        if (e < elements.size() && elements[e].kind == Element::AnyRun) {
            starElement = e++;
            starName = n;
        } else if (e < elements.size() && MatchesOne(elements[e], name[n])) {
            ++e;
            ++n;
        } else if (starElement != size_t(-1)) {
            e = starElement + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (e < elements.size() && elements[e].kind == Element::AnyRun) ++e;
    return e == elements.size();
}

}  // namespace kv::explorer
