/*
 * Tells the registry which core component classes exist and which of their members can be set by
 * name.
 */
#include "engine/core/CoreComponents.h"

#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SpriteRenderer.h"

namespace engine {

// The type names are what "type" entries in template data are looked up by, so changing a string
// here means changing the data too.
void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Add<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor);
    registry.Add<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
    registry.Add<BoxCollider2D>("BoxCollider2D").Field("size", &BoxCollider2D::size).Field("offset", &BoxCollider2D::offset);
}

}  // namespace engine
