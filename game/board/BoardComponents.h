#pragma once
// Registers the match board's components: the board, its tiles and pieces, the deadlock
// tester and the shuffler.

namespace engine {
class ComponentRegistry;
}

namespace orbita {
void RegisterBoardComponents(engine::ComponentRegistry& registry);
}
