/*
 * Combines piece lists by identity, keeping the order of first appearance and dropping repeats.
 * Each set operation walks its input in order and offers the raw pointer to a Seen, which tells
 * whether it is new; the reference itself goes into the result. Empty entries all read as the null
 * pointer, so at most one of them survives in a result.
 */
#include "game/board/PieceList.h"

#include <algorithm>
#include <unordered_set>

#include "game/board/GamePiece.h"

namespace orbita {

namespace {

// Identity sets: a plain scan for the short lists of one match, a hash set for board-wide ones.
class Seen {
public:
    // The choice is made once from the expected size: 32 entries still scan, 33 hash. A low
    // estimate costs speed, not correctness.
    explicit Seen(std::size_t expected) : m_hashed(expected > LINEAR_LIMIT) {}

    // True the first time a piece (or the empty entry) is offered.
    bool Insert(const GamePiece* piece) {
        if (m_hashed) return m_set.insert(piece).second;
        if (std::find(m_list.begin(), m_list.end(), piece) != m_list.end()) return false;
        m_list.push_back(piece);
        return true;
    }
    bool Has(const GamePiece* piece) const {
        if (m_hashed) return m_set.contains(piece);
        return std::find(m_list.begin(), m_list.end(), piece) != m_list.end();
    }

private:
    static constexpr std::size_t LINEAR_LIMIT = 32;
    bool m_hashed;
    std::vector<const GamePiece*> m_list;
    std::unordered_set<const GamePiece*> m_set;
};

Seen SeenOf(const PieceList& list) {
    Seen seen(list.size());
    for (const auto& p : list) seen.Insert(p.Get());
    return seen;
}

}  // namespace

PieceList Union(const PieceList& a, const PieceList& b) {
    PieceList out;
    out.reserve(a.size() + b.size());
    Seen seen(a.size() + b.size());
    for (const PieceList* list : {&a, &b}) {
        for (const auto& p : *list) {
            if (seen.Insert(p.Get())) out.push_back(p);
        }
    }
    return out;
}

// Union finishes a separate list before the assignment, so `into` and `more` may be the same list.
void UnionInto(PieceList& into, const PieceList& more) { into = Union(into, more); }

PieceList Intersection(const PieceList& a, const PieceList& b) {
    // All of `b` is indexed first, so each piece of `a` needs one lookup; `seen` then drops
    // repeats within `a`.
    const Seen inB = SeenOf(b);
    PieceList out;
    Seen seen(a.size());
    for (const auto& p : a) {
        if (inB.Has(p.Get()) && seen.Insert(p.Get())) out.push_back(p);
    }
    return out;
}

PieceList Difference(const PieceList& a, const PieceList& b) {
    const Seen inB = SeenOf(b);
    PieceList out;
    Seen seen(a.size());
    for (const auto& p : a) {
        if (!inB.Has(p.Get()) && seen.Insert(p.Get())) out.push_back(p);
    }
    return out;
}

bool Contains(const PieceList& list, const GamePiece* piece) {
    return std::any_of(list.begin(), list.end(), [piece](const PieceRef& p) { return p.Get() == piece; });
}

}  // namespace orbita
