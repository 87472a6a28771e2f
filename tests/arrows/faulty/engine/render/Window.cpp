// SDL outside its backend.
#include <SDL.h>
