/* A library that runs a thread of its own, as an OpenMP runtime keeps its
 * workers: started on first use, it never ends, and it runs the library's
 * code every millisecond. */
#include <pthread.h>
#include <time.h>

static volatile int ticks;
static int started;

static void *tick(void *unused) {
  struct timespec pause = {0, 1000000};
  (void)unused;
  for (;;) {
    nanosleep(&pause, NULL);
    ++ticks;
  }
  return NULL;
}

void ticker_start(void) {
  pthread_t thread;
  if (started) return;
  started = 1;
  if (pthread_create(&thread, NULL, tick, NULL) == 0) pthread_detach(thread);
}

int ticker_ticks(void) { return ticks; }
