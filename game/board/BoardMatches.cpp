// Board: runs of equal pieces from a cell, through a cell, for a list and for the whole board,
// and the small queries on match values.

#include <algorithm>
#include <cmath>

#include "engine/data/AssetLibrary.h"
#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/GamePiece.h"

namespace orbita {

namespace {

constexpr int DIRECTIONAL_LENGTH = 2;
constexpr int MATCH_LENGTH = 3;

int StepOf(float component) { return static_cast<int>(std::trunc(std::clamp(component, -1.0f, 1.0f))); }

}  // namespace

std::optional<PieceList> Board::FindMatches(int startX, int startY, engine::Vec2 searchDirection, int minLength) const {
    GamePiece* start = PieceAt(startX, startY);
    if (!start) return std::nullopt;
    PieceList list{start};
    const int dx = StepOf(searchDirection.x);
    const int dy = StepOf(searchDirection.y);
    // At most M - 2 steps: a run along the whole longer side is seen whole only from inside it.
    const int longest = std::max(m_allGamePieces.Width(), m_allGamePieces.Height());
    for (int i = 1; i < longest - 1; ++i) {
        GamePiece* p = PieceAt(startX + i * dx, startY + i * dy);
        if (!p || p->matchValue != start->matchValue || Contains(list, p) || p->matchValue == MatchValue::None) break;
        list.push_back(p);
    }
    if (static_cast<int>(list.size()) < minLength) return std::nullopt;
    return list;
}

std::optional<PieceList> Board::FindHorizontalMatches(int startX, int startY, int minLength) const {
    const PieceList right = FindMatches(startX, startY, {1, 0}, DIRECTIONAL_LENGTH).value_or(PieceList{});
    const PieceList left = FindMatches(startX, startY, {-1, 0}, DIRECTIONAL_LENGTH).value_or(PieceList{});
    PieceList combined = Union(right, left);
    if (static_cast<int>(combined.size()) < minLength) return std::nullopt;
    return combined;
}

std::optional<PieceList> Board::FindVerticalMatches(int startX, int startY, int minLength) const {
    const PieceList up = FindMatches(startX, startY, {0, 1}, DIRECTIONAL_LENGTH).value_or(PieceList{});
    const PieceList down = FindMatches(startX, startY, {0, -1}, DIRECTIONAL_LENGTH).value_or(PieceList{});
    PieceList combined = Union(up, down);
    if (static_cast<int>(combined.size()) < minLength) return std::nullopt;
    return combined;
}

PieceList Board::FindMatchesAt(int x, int y, int minLength) const {
    return Union(FindHorizontalMatches(x, y, minLength).value_or(PieceList{}),
                 FindVerticalMatches(x, y, minLength).value_or(PieceList{}));
}

PieceList Board::FindMatchesAt(const PieceList& gamePieces, int minLength) const {
    PieceList matches;
    for (const auto& p : gamePieces) {
        if (p) UnionInto(matches, FindMatchesAt(p->xIndex, p->yIndex, minLength));
    }
    return matches;
}

// The same walks as FindMatchesAt, on a snapshot of the grid: cell indices instead of lists of
// references, and identity marks instead of searches, so that no step allocates.
void Board::WalkCells(int x, int y, int dx, int dy, std::vector<int>& out) {
    const GridSnapshot& s = m_snapshot;
    const int start = s.Index(x, y);
    const MatchValue value = s.Value(start);
    out.clear();
    out.push_back(start);
    m_walkMarks.Begin(s.Size());
    m_walkMarks.Insert(s.Id(start));
    const int longest = std::max(s.Width(), s.Height());
    for (int i = 1; i < longest - 1; ++i) {
        const int cx = x + i * dx;
        const int cy = y + i * dy;
        if (!s.Contains(cx, cy)) break;
        const int c = s.Index(cx, cy);
        if (s.Id(c) == GridSnapshot::EMPTY || s.Value(c) != value || value == MatchValue::None) break;
        if (!m_walkMarks.Insert(s.Id(c))) break;
        out.push_back(c);
    }
}

void Board::LineCells(int x, int y, int dx, int dy, int minLength) {
    const GridSnapshot& s = m_snapshot;
    m_line.clear();
    WalkCells(x, y, dx, dy, m_forward);
    WalkCells(x, y, -dx, -dy, m_backward);
    m_lineMarks.Begin(s.Size());
    for (const std::vector<int>* side : {&m_forward, &m_backward}) {
        // A side with no equal neighbour is not a list of two, so it adds nothing.
        if (static_cast<int>(side->size()) < DIRECTIONAL_LENGTH) continue;
        for (int c : *side) {
            if (m_lineMarks.Insert(s.Id(c))) m_line.push_back(c);
        }
    }
    if (static_cast<int>(m_line.size()) < minLength) m_line.clear();
}

void Board::CellMatchCells(int x, int y, int minLength) {
    const GridSnapshot& s = m_snapshot;
    m_cellList.clear();
    m_cellMarks.Begin(s.Size());
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        LineCells(x, y, dx, dy, minLength);
        for (int c : m_line) {
            if (m_cellMarks.Insert(s.Id(c))) m_cellList.push_back(c);
        }
    }
}

// A cell's list is empty unless it holds a piece with a neighbour of its kind in its row or
// column: each side of a run starts with that neighbour, and a None piece extends nothing.
bool Board::MayStartRun(int x, int y) const {
    const GridSnapshot& s = m_snapshot;
    const int cell = s.Index(x, y);
    const MatchValue value = s.Value(cell);
    if (s.IsEmpty(cell) || value == MatchValue::None) return false;
    const auto same = [&](int cx, int cy) { return s.Contains(cx, cy) && s.Value(s.Index(cx, cy)) == value; };
    return same(x + 1, y) || same(x - 1, y) || same(x, y + 1) || same(x, y - 1);
}

// Whether the cell's horizontal or vertical run reaches MATCH_LENGTH, from the kinds alone;
// exact while no piece is held by two cells, since a walk then never meets a piece twice.
bool Board::CellHasRun(int x, int y) const {
    const GridSnapshot& s = m_snapshot;
    const MatchValue value = s.Value(s.Index(x, y));
    const int steps = std::max(s.Width(), s.Height()) - 2;
    const auto reach = [&](int dx, int dy) {
        int n = 0;
        while (n < steps && n < MATCH_LENGTH - 1) {
            const int cx = x + (n + 1) * dx;
            const int cy = y + (n + 1) * dy;
            if (!s.Contains(cx, cy) || s.Value(s.Index(cx, cy)) != value) break;
            ++n;
        }
        return n;
    };
    return reach(1, 0) + reach(-1, 0) >= MATCH_LENGTH - 1 || reach(0, 1) + reach(0, -1) >= MATCH_LENGTH - 1;
}

const PieceList& Board::FindAllMatches() {
    const GridSnapshot& s = CurrentCells();
    m_allMatches.clear();
    // Most boards the cascade and the fill leave hold no match at all: one pass over the kinds
    // says so. Where pieces are held twice a walk cannot stop at a piece it met before from the
    // kinds alone, so that case takes the walks below whatever the kinds say.
    if (!s.HasDuplicates() && !HasAnyRun(s)) return m_allMatches;
    m_resultMarks.Begin(s.Size());
    for (int x = 0; x < s.Width(); ++x) {
        for (int y = 0; y < s.Height(); ++y) {
            if (!MayStartRun(x, y) || (!s.HasDuplicates() && !CellHasRun(x, y))) continue;
            CellMatchCells(x, y, MATCH_LENGTH);
            for (int c : m_cellList) {
                if (m_resultMarks.Insert(s.Id(c))) m_allMatches.push_back(m_allGamePieces[c]);
            }
        }
    }
    return m_allMatches;
}

// Three equal kinds in a row or a column anywhere, None and empty cells excepted. Without pieces
// held twice this is exactly whether some cell's list is not empty: a walk from inside a run
// sees it whole.
bool Board::HasAnyRun(const GridSnapshot& s) {
    const int w = s.Width();
    const int h = s.Height();
    if (std::max(w, h) < MATCH_LENGTH) return false;
    const std::uint8_t* v = s.Values();
    constexpr auto NONE = static_cast<std::uint8_t>(MatchValue::None);
    static_assert(static_cast<int>(MatchValue::None) + 1 == MATCH_VALUE_COUNT && GridSnapshot::EMPTY_VALUE > NONE,
                  "None and the empty mark are the two values above every kind");
    bool found = false;
    // Columns are contiguous; rows step by the height. Branch-free within a column.
    for (int x = 0; x < w && !found; ++x) {
        const std::uint8_t* col = v + static_cast<std::ptrdiff_t>(x) * h;
        const std::uint8_t* right = x + 2 < w ? col + h : nullptr;
        bool any = false;
        for (int y = 0; y + 2 < h; ++y) {
            const std::uint8_t a = col[y];
            any |= (a == col[y + 1]) & (a == col[y + 2]) & (a < NONE);
        }
        if (right) {
            const std::uint8_t* right2 = right + h;
            for (int y = 0; y < h; ++y) {
                const std::uint8_t a = col[y];
                any |= (a == right[y]) & (a == right2[y]) & (a < NONE);
            }
        }
        found = any;
    }
    return found;
}

MatchValue Board::FindMatchValue(const PieceList& gamePieces) {
    for (const auto& p : gamePieces) {
        if (p) return p->matchValue;
    }
    return MatchValue::None;
}

engine::TemplateRef Board::FindGamePieceByMatchValue(const std::vector<engine::TemplateRef>& templates,
                                                     MatchValue matchValue) {
    if (matchValue == MatchValue::None) return {};
    for (const auto& t : templates) {
        if (!t) continue;
        if (const auto value = TemplateMatchValue(t); value && *value == matchValue) return t;
    }
    return {};
}

std::optional<MatchValue> Board::TemplateMatchValue(const engine::TemplateRef& pieceTemplate) {
    if (auto it = m_templateValues.find(pieceTemplate.name); it != m_templateValues.end()) return it->second;
    std::optional<MatchValue> value;
    if (const nlohmann::json* piece = GetEngine().TemplateComponentData(pieceTemplate.name, "GamePiece")) {
        value = MatchValue::A;  // the code default
        if (piece->contains("matchValue") && (*piece)["matchValue"].is_string()) {
            if (auto named = FromName<MatchValue>((*piece)["matchValue"].get<std::string>())) value = *named;
        }
    }
    m_templateValues.emplace(pieceTemplate.name, value);
    return value;
}

PieceList Board::FindAllMatchValue(MatchValue mValue) const {
    PieceList found;
    for (int x = 0; x < m_allGamePieces.Width(); ++x) {
        for (int y = 0; y < m_allGamePieces.Height(); ++y) {
            GamePiece* p = PieceAt(x, y);
            if (p && p->matchValue == mValue) found.push_back(p);
        }
    }
    return found;
}

bool Board::IsCornerMatch(const PieceList& gamePieces) {
    const GamePiece* anchor = nullptr;
    bool horizontal = false;
    bool vertical = false;
    for (const auto& p : gamePieces) {
        if (!p) continue;
        if (!anchor) {
            anchor = p.Get();
            continue;
        }
        if (p->yIndex == anchor->yIndex && p->xIndex != anchor->xIndex) horizontal = true;
        if (p->xIndex == anchor->xIndex && p->yIndex != anchor->yIndex) vertical = true;
    }
    return horizontal && vertical;
}

}  // namespace orbita
