/* The smallest CGI program: the floor that a request through Apache costs. */
#include <stdio.h>

int main(void) {
  fputs("Content-type: text/html\n\nok\n", stdout);
  return 0;
}
