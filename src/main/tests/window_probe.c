// Loaded into the program by the start-up tests (LD_PRELOAD): writes every
// window title the program sets, one per line, to $ORVANE_PROBE_TITLES, and
// when the title equals $ORVANE_PROBE_CLOSE_ON_TITLE asks the window to
// close as the user's close button does.

#define _GNU_SOURCE
#include <SDL3/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

bool SDL_SetWindowTitle(SDL_Window* window, const char* title) {
  const char* titles = getenv("ORVANE_PROBE_TITLES");
  if (titles && *titles) {
    FILE* file = fopen(titles, "a");
    if (file) {
      fprintf(file, "%s\n", title);
      fclose(file);
    }
  }
  bool (*set_title)(SDL_Window*, const char*) =
      (bool (*)(SDL_Window*, const char*))dlsym(RTLD_NEXT, "SDL_SetWindowTitle");
  const bool result = set_title(window, title);
  const char* close_on = getenv("ORVANE_PROBE_CLOSE_ON_TITLE");
  if (close_on && strcmp(close_on, title) == 0) {
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
  }
  return result;
}
