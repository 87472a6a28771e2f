#pragma once
// Lists of pieces as the board's rules use them: ordered, compared by identity, and an entry
// whose piece has been destroyed reads as empty wherever the list is held. Walks skip such
// entries; the set operations keep them (all empty entries are one and the same).

#include <vector>

#include "engine/core/Ref.h"

namespace orbita {

class GamePiece;

using PieceRef = engine::Ref<GamePiece>;
using PieceList = std::vector<PieceRef>;

// The pieces of `a`, then those of `b` not yet listed; each once, in order of first appearance.
PieceList Union(const PieceList& a, const PieceList& b);
// into := into ∪ more.
void UnionInto(PieceList& into, const PieceList& more);
// The pieces of `a` that are in `b`, and those that are not; order of `a`, each once.
PieceList Intersection(const PieceList& a, const PieceList& b);
PieceList Difference(const PieceList& a, const PieceList& b);
bool Contains(const PieceList& list, const GamePiece* piece);

}  // namespace orbita
