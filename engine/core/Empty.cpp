// Lets a layer without sources of its own build as a library.
