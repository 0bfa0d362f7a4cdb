// Loaded into the program by scripts/bench_launcher_idle (LD_PRELOAD): counts
// the frames that the CPU Vulkan driver puts into the window and keeps the
// count, as decimal text, in the file $ORVANE_PROBE_FRAMES. That driver's
// X11 presentation without the Present extension (as under Xvfb) copies each
// presented image into the window with one or more PutImage requests, in
// rows from the top; the one that starts at row 0 begins a frame.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

// The parts of <xcb/xcb.h> that the request's signature names.
typedef struct xcb_connection_t xcb_connection_t;
typedef struct {
  unsigned int sequence;
} xcb_void_cookie_t;

typedef xcb_void_cookie_t (*PutImage)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t,
                                      int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);

static atomic_ulong frames;
static atomic_int counter_file = -1;

static int CounterFile(void) {
  int file = atomic_load(&counter_file);
  if (file >= 0) return file;
  const char* path = getenv("ORVANE_PROBE_FRAMES");
  if (!path || !*path) return -1;
  file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int expected = -1;
  if (file >= 0 && !atomic_compare_exchange_strong(&counter_file, &expected, file)) {
    close(file);
    file = expected;
  }
  return file;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* connection, uint8_t format, uint32_t drawable, uint32_t gc,
                                uint16_t width, uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad,
                                uint8_t depth, uint32_t data_len, const uint8_t* data) {
  static PutImage put_image;
  if (!put_image) put_image = (PutImage)dlsym(RTLD_NEXT, "xcb_put_image");
  if (dst_y == 0) {
    const unsigned long count = atomic_fetch_add(&frames, 1) + 1;
    const int file = CounterFile();
    if (file >= 0) {
      // Fixed width, so that each count overwrites the last one whole.
      char text[24];
      const int length = snprintf(text, sizeof(text), "%20lu\n", count);
      // A failed write leaves the older count, which the benchmark then reads.
      const ssize_t written = pwrite(file, text, (size_t)length, 0);
      (void)written;
    }
  }
  return put_image(connection, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
}
