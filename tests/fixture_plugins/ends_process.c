/* A library that ends the process, as a helper library of a plug-in may when
 * it gives up. */
#include <stdlib.h>

void ends_process(int status) { exit(status); }
