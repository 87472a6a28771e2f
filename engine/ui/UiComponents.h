#pragma once
// Registers the UI components (rect transforms, canvas groups, graphics, texts, images,
// buttons) under their class names.

namespace engine {
class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);
}  // namespace engine
